// A viewer's mouse and keys drive the wall editor: each event goes to the
// collection's handler bound to it. Under remote control of a shared desktop
// (its content editing) the content takes them instead, for the sharing PC.
#include <algorithm>

#include "host/viewers/geometry/background.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/input_injection.h"
#include "platform/qt_shift_state.h"

namespace viewers {

namespace {
constexpr uint8_t kRemoteLeft = 0, kRemoteRight = 1, kRemoteMiddle = 2;
// The shift value a character carries to the sharing PC.
constexpr uint16_t kRemoteCharacterShift = 512;

uint8_t remoteButton(Qt::MouseButton b) {
    return b == Qt::RightButton ? kRemoteRight : b == Qt::MiddleButton ? kRemoteMiddle : kRemoteLeft;
}

uint16_t remoteShift(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) { return platform::shiftStateOfQt(keys, buttons); }

// The sharing PC takes virtual key codes; a key without one goes as its
// low byte.
uint16_t remoteKeyCode(int key) {
    return platform::virtualKeyOfQtKey(key).value_or(static_cast<uint8_t>(key & 0xFF));
}

void fire(const NotifyEvent& event, QWidget* sender) {
    if (event) event(sender);
}
void fire(const MouseEvent& event, QWidget* sender, const MouseInfo& m) {
    if (event) event(sender, m);
}
}  // namespace

void TWindowViewer::bindPanelEvents() {
    auto& p = panelEvents();
    p.OnMouseEnter_fm = [this](QWidget*) {
        if (MouseEntered_b8m) return;
        MouseEntered_b8m = true;
        if (content_) content_->pointerEntered();
        fire(events_.OnMouseEnter_fm, this);
    };
    p.OnMouseLeave_fm = [this](QWidget*) {
        if (!MouseEntered_b8m || underMouse()) return;
        MouseEntered_b8m = false;
        fire(events_.OnMouseLeave_fm, this);
    };
    p.OnMouseWheelDown_fm = [this](QWidget* s, Qt::KeyboardModifiers shift, bool& handled, TPoint at) {
        if (events_.OnMouseWheelDown_fm) events_.OnMouseWheelDown_fm(s, shift, handled, at);
    };
    p.OnMouseWheelUp_fm = [this](QWidget* s, Qt::KeyboardModifiers shift, bool& handled, TPoint at) {
        // A middle release is an up: a down here would leave the sharing PC's
        // middle button held.
        if (SharerEditing_b8p()) return sendRemoteMouse(2, kRemoteMiddle, remoteShift(shift, {}), 0, at);
        if (events_.OnMouseWheelUp_fm) events_.OnMouseWheelUp_fm(s, shift, handled, at);
    };
}

void TWindowViewer::sendRemoteMouse(int32_t event, uint8_t button, uint16_t shift, int32_t wheelDelta, TPoint at) {
    RemoteMouse m;
    m.event = event;
    m.button = button;
    m.shift = shift;
    m.wheelDelta = wheelDelta;
    m.x = at.X;
    m.y = at.Y;
    m.width = static_cast<uint16_t>(std::clamp(width(), 0, 0xFFFF));
    m.height = static_cast<uint16_t>(std::clamp(height(), 0, 0xFFFF));
    content_->remoteMouse(m);
}

void TWindowViewer::handleClick() {
    if (MouseDblClicking_b8m) return;
    fire(events_.OnClick_fm, this);
}

void TWindowViewer::handleDblClick() {
    MouseDblClicking_b8m = true;
    fire(events_.OnDblClick_fm, this);
}

void TWindowViewer::handleMouseDown(const MouseInfo& m) {
    if (SharerEditing_b8p()) {
        setFocus();
        return sendRemoteMouse(0, remoteButton(m.button), remoteShift(m.shift, m.buttons), 0, m.at);
    }
    if (m.buttons.testFlag(Qt::LeftButton) && m.buttons.testFlag(Qt::RightButton)) {
        MouseBothKeyDowned_b8m = true;
        return;
    }
    fire(events_.OnMouseDown_fm, this, m);
}

void TWindowViewer::handleMouseUp(const MouseInfo& m) {
    if (SharerEditing_b8p()) return sendRemoteMouse(2, remoteButton(m.button), remoteShift(m.shift, m.buttons), 0, m.at);
    if (MouseDblClicking_b8m) {
        MouseDblClicking_b8m = false;
        return;
    }
    if (MouseBothKeyDowned_b8m && m.button == Qt::RightButton) {
        MouseBothKeyDowned_b8m = false;
        return;
    }
    if (m.button == Qt::RightButton && !LockDrag_b8m && context_.rightButtonReleased) {
        const TPoint screen = context_.background.widgetToScreen(this, m.at);
        context_.rightButtonReleased(*this, {screen.X + 2, screen.Y + 2});
    }
    fire(events_.OnMouseUp_fm, this, m);
}

void TWindowViewer::handleMouseMove(const MouseInfo& m) {
    if (SharerEditing_b8p()) {
        MouseMovingPoint_rm = m.at;
        return sendRemoteMouse(1, kRemoteMiddle, remoteShift(m.shift, m.buttons), 0, m.at);
    }
    if (MouseDblClicking_b8m) return;
    fire(events_.OnMouseMove_fm, this, m);
}

void TWindowViewer::handleWheel(const MouseInfo& m) {
    if (SharerEditing_b8p()) return sendRemoteMouse(3, kRemoteMiddle, remoteShift(m.shift, m.buttons), m.wheelDelta, m.at);
    fire(events_.OnMouseWheel_fm, this, m);
}

void TWindowViewer::handleKey(int event, int key, Qt::KeyboardModifiers shift) {
    if (SharerEditing_b8p()) {
        RemoteKey k;
        k.event = event;
        k.key = event == 1 ? static_cast<uint16_t>(key) : remoteKeyCode(key);
        k.shift = event == 1 ? kRemoteCharacterShift : remoteShift(shift, {});
        return content_->remoteKey(k);
    }
    const auto& handler = event == 0 ? events_.OnKeyDown_fm : event == 1 ? events_.OnKeyPress_fm : events_.OnKeyUp_fm;
    if (handler) handler(this, key, shift);
}

}  // namespace viewers
