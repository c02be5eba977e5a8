#pragma once
// The desktop's key presses and releases as they happen, whatever window has
// the focus. Only observed: no key is grabbed, swallowed or delayed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class KeyObserver {
public:
    // Called on the observer's own thread, with the key as a virtual key.
    using Handler = std::function<void(uint8_t virtualKey, bool down)>;
    // Watches the display DISPLAY names; nullptr without one, or without the
    // raw key events of XInput 2 there. Keys without a virtual key are left out.
    static std::unique_ptr<KeyObserver> open(Handler handler);
    ~KeyObserver();
    KeyObserver(const KeyObserver&) = delete;
    KeyObserver& operator=(const KeyObserver&) = delete;

    struct State;

private:
    explicit KeyObserver(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The virtual key of an X keysym: keysymOfVirtualKey's table read backwards,
// the side-specific codes (left and right SHIFT and CTRL) before the generic.
std::optional<uint8_t> virtualKeyOfKeysym(uint32_t keysym);

}  // namespace platform
