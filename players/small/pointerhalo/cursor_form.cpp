/*
 * Shows one halo picture at a time in a window cut to that picture's drawn pixels. showPicture
 * makes the picture, fixes the window to its size, cuts the shape and asks for a repaint, which
 * paintEvent answers from the kept image. placeAt and keepOnTop move and raise the window without
 * touching the picture.
 */
#include "players/small/pointerhalo/cursor_form.h"

#include <QPainter>

#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/window_shape.h"

namespace pointerhalo {
namespace {

const platform::Log gLog("pointerhalo");

}  // namespace

TCursorForm::TCursorForm()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::Tool) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("pointerhalo"));
    winId();  // the shape goes on the native window
}

void TCursorForm::showPicture(EHaloShape shape, uint32_t cursorSize) {
    // Asking again for the same shape and size does no work; shown_ is empty at first, so the
    // first call gets through.
    if (shown_ && *shown_ == std::pair{shape, cursorSize}) return;
    shown_ = {shape, cursorSize};
    picture_ = haloPicture(shape, cursorSize);
    setFixedSize(picture_.size());
    cutToPicture();
    update();
}

void TCursorForm::placeAt(HaloPoint at) {
    if (pos() != QPoint(at.x, at.y)) move(at.x, at.y);
}

void TCursorForm::keepOnTop() { raise(); }

void TCursorForm::cutToPicture() {
    const auto rects = drawnRects(picture_);
    if (!platform::setWindowShape(platform::nativeWindowIdOf(this), rects))
        gLog.warnEvery(std::chrono::seconds(30), "the pointer's window cannot be shaped: it shows square");
}

void TCursorForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace pointerhalo
