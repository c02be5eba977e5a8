#include "sharing/sender/screencaster/hot_key.h"

namespace screencaster {
namespace {

bool isControl(uint16_t key) { return key == kVkLeftControl || key == kVkRightControl; }
bool isShift(uint16_t key) { return key == kVkLeftShift || key == kVkRightShift; }

}  // namespace

bool DoKeyboardEvent(THotKeyState& state, const sender::RLocalConfigInfo& settings, uint16_t virtualKey, bool down) {
    if (down) {
        if (isControl(virtualKey)) state.CTRL_Press_b8m = true;
        if (isShift(virtualKey)) state.SHIFT_Press_b8m = true;
        return false;
    }
    const bool needCtrl = settings.ShortCut_CTRL_b8 != 0;
    const bool needShift = settings.ShortCut_SHIFT_b8 != 0;
    const bool modifiersHeld = (!needCtrl || state.CTRL_Press_b8m) && (!needShift || state.SHIFT_Press_b8m);
    bool send = false;
    if (settings.ShortCut_Key_u16 != kNoHotKey) {
        send = virtualKey == settings.ShortCut_Key_u16 && modifiersHeld;
    } else {
        // Without a key the modifiers alone are the hot key; with none of
        // them either there is no hot key at all.
        send = (needCtrl || needShift) && modifiersHeld;
    }
    if (isControl(virtualKey)) state.CTRL_Press_b8m = false;
    if (isShift(virtualKey)) state.SHIFT_Press_b8m = false;
    return send;
}

}  // namespace screencaster
