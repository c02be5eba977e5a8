// A viewer's mouse and keys drive the wall editor: each event goes to the
// collection's handler bound to it. (Under remote control of a shared desktop
// the contents take them instead.)
#include "host/viewers/geometry/background.h"
#include "host/viewers/viewer/window_viewer.h"

namespace viewers {

namespace {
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
        if (events_.OnMouseWheelUp_fm) events_.OnMouseWheelUp_fm(s, shift, handled, at);
    };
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
    if (m.buttons.testFlag(Qt::LeftButton) && m.buttons.testFlag(Qt::RightButton)) {
        MouseBothKeyDowned_b8m = true;
        return;
    }
    fire(events_.OnMouseDown_fm, this, m);
}

void TWindowViewer::handleMouseUp(const MouseInfo& m) {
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
    if (MouseDblClicking_b8m) return;
    fire(events_.OnMouseMove_fm, this, m);
}

void TWindowViewer::handleWheel(const MouseInfo& m) { fire(events_.OnMouseWheel_fm, this, m); }

void TWindowViewer::handleKey(int event, int key, Qt::KeyboardModifiers shift) {
    const auto& handler = event == 0 ? events_.OnKeyDown_fm : event == 1 ? events_.OnKeyPress_fm : events_.OnKeyUp_fm;
    if (handler) handler(this, key, shift);
}

}  // namespace viewers
