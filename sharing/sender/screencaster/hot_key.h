#pragma once
// The share hot key's decision: which press or release of a key asks the wall
// to show this desktop. Only the configured key and the CTRL and SHIFT keys
// count; nothing of any other key is kept.
#include <cstdint>

#include "sharing/sender/system_basic_info.h"

namespace screencaster {

constexpr uint16_t kNoHotKey = 65535;
constexpr uint16_t kVkLeftShift = 160, kVkRightShift = 161, kVkLeftControl = 162, kVkRightControl = 163;

// Which modifiers are held, as the presses and releases seen so far say.
struct THotKeyState {
    bool CTRL_Press_b8m = false;
    bool SHIFT_Press_b8m = false;
};

// One key event (a virtual key, down or up) against the settings as they are
// now; true when it sends the share request.
bool DoKeyboardEvent(THotKeyState& state, const sender::RLocalConfigInfo& settings, uint16_t virtualKey, bool down);

}  // namespace screencaster
