#pragma once
// Remote input for the wall PC's own desktop: pointer moves, buttons, the
// wheel and keys as a console operator gives them, executed as if they came
// from the PC's own mouse and keyboard. Keys arrive as the consoles' virtual
// key codes (the Windows numbering, which the consoles send). Without a
// display, or without the server's test extension, every call does nothing,
// says so once in the log and returns false.
#include <cstdint>
#include <optional>

namespace platform {

enum class PointerButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

bool injectPointerMove(int x, int y);
bool injectPointerButton(PointerButton button, bool down);
// Wheel delta as the consoles count it: 120 per notch, positive away from the user.
bool injectWheel(int delta);
bool injectVirtualKey(uint8_t virtualKey, bool down);
// One character typed (pressed and released), whatever the keyboard layout.
bool injectCharacter(char16_t character);

// The X keysym of a virtual key code; nullopt for a code without one.
std::optional<uint32_t> keysymOfVirtualKey(uint8_t virtualKey);
// The virtual key code of a Qt key (Qt::Key), for the consoles that send
// their keys; nullopt for a key the codes do not name.
std::optional<uint8_t> virtualKeyOfQtKey(int qtKey);

}  // namespace platform
