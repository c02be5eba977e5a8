#pragma once
// Which display the programs draw on: the X server named by DISPLAY, or Qt's
// offscreen platform when there is none, so every program also runs headless.

namespace platform {

enum class DisplayKind { X11, Offscreen };

// Call before the Qt application object is made: picks the platform (an
// explicit QT_QPA_PLATFORM wins), logs the choice once and returns it.
DisplayKind chooseDisplay();
// What chooseDisplay chose (Offscreen before it ran).
DisplayKind chosenDisplay();

}  // namespace platform
