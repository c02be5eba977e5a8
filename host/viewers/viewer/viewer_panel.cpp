/*
 * Turns Qt's widget events into the calls a viewer works with. Mouse, wheel and key input is
 * repacked and handed to virtual handlers that a derived class overrides, while focus, visibility,
 * paint and copy-data events go to optional callbacks in panelEvents_. The middle button takes
 * both routes, handler first. The button remembered in pressed_ links a press to its release, so
 * that a click can be recognised.
 */
#include "host/viewers/viewer/viewer_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "host/viewers/viewer/viewer_colors.h"
#include "platform/messages.h"

namespace viewers {

namespace {

MouseInfo mouseOf(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return {e->button(), e->buttons(), e->modifiers(), {p.x(), p.y()}, 0};
}

// An unset callback is skipped, since calling an empty std::function throws.
void fire(const NotifyEvent& event, QWidget* sender) {
    if (event) event(sender);
}

}  // namespace

TViewerPanel::TViewerPanel(QWidget* parent) : QWidget(parent) {
    // Players draw into this window and docked windows are reparented into
    // it, so it must be a window of its own with a real id.
    setAttribute(Qt::WA_NativeWindow);
    setAutoFillBackground(true);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

void TViewerPanel::setPanelColor(int32_t colorRef) {
    color_ = colorRef;
    QPalette p = palette();
    p.setColor(QPalette::Window, colorOf(colorRef));
    setPalette(p);
    update();
}

void TViewerPanel::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button();
    const MouseInfo m = mouseOf(e);
    handleMouseDown(m);
    if (m.button == Qt::MiddleButton && panelEvents_.OnMouseWheelDown_fm) {
        bool handled = false;
        panelEvents_.OnMouseWheelDown_fm(this, m.shift, handled, m.at);
    }
}

void TViewerPanel::mouseReleaseEvent(QMouseEvent* e) {
    const MouseInfo m = mouseOf(e);
    // A click is a left press and release on the same window, reported before the release.
    const bool click = pressed_ == Qt::LeftButton && m.button == Qt::LeftButton &&
                       rect().contains(e->position().toPoint());
    // The press is used up here, so a further release without a new press is no click.
    pressed_ = Qt::NoButton;
    if (click) handleClick();
    handleMouseUp(m);
    if (m.button == Qt::MiddleButton && panelEvents_.OnMouseWheelUp_fm) {
        bool handled = false;
        panelEvents_.OnMouseWheelUp_fm(this, m.shift, handled, m.at);
    }
}

void TViewerPanel::mouseMoveEvent(QMouseEvent* e) { handleMouseMove(mouseOf(e)); }

// Qt sends this in place of the second press, so pressed_ has to be set here too. A left double
// click therefore arrives as down, click, up, double click, click, up.
void TViewerPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    pressed_ = e->button();
    if (e->button() == Qt::LeftButton) handleDblClick();
    else handleMouseDown(mouseOf(e));
}

void TViewerPanel::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    // The delta is in eighths of a degree: one notch of a common wheel gives 120, or -120 when
    // turned towards the user.
    handleWheel({Qt::NoButton, e->buttons(), e->modifiers(), {p.x(), p.y()}, e->angleDelta().y()});
}

// The first argument of handleKey tells the phase: 0 key down, 1 character, 2 key up. Typing a
// small "a" gives (0, 65) and then (1, 97); a key without text, such as Shift, gives only the
// first call.
void TViewerPanel::keyPressEvent(QKeyEvent* e) {
    handleKey(0, e->key(), e->modifiers());
    // A character goes as itself: the key code does not tell "a" from "A".
    if (!e->text().isEmpty()) handleKey(1, e->text().at(0).unicode(), e->modifiers());
}

void TViewerPanel::keyReleaseEvent(QKeyEvent* e) { handleKey(2, e->key(), e->modifiers()); }

void TViewerPanel::enterEvent(QEnterEvent* e) {
    fire(panelEvents_.OnMouseEnter_fm, this);
    QWidget::enterEvent(e);
}

void TViewerPanel::leaveEvent(QEvent* e) {
    fire(panelEvents_.OnMouseLeave_fm, this);
    QWidget::leaveEvent(e);
}

void TViewerPanel::focusInEvent(QFocusEvent* e) {
    fire(panelEvents_.OnSetFocus_fm, this);
    QWidget::focusInEvent(e);
}

void TViewerPanel::showEvent(QShowEvent* e) {
    fire(panelEvents_.OnShow_fm, this);
    QWidget::showEvent(e);
}

void TViewerPanel::hideEvent(QHideEvent* e) {
    fire(panelEvents_.OnHide_fm, this);
    QWidget::hideEvent(e);
}

void TViewerPanel::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    fire(panelEvents_.OnPaint_fm, this);
}

bool TViewerPanel::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(platform::kCopyDataMessage)) {
        // A handler's failure must not reach the event loop.
        try {
            if (panelEvents_.OnWMCopyDataEvent_fm)
                panelEvents_.OnWMCopyDataEvent_fm(this, static_cast<const platform::CopyDataEvent&>(*e));
        } catch (...) {
        }
        // The message counts as handled even when no callback is set or the callback threw.
        return true;
    }
    return QWidget::event(e);
}

}  // namespace viewers
