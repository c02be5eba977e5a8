/*
 * Shows the local time and sleeps between seconds. A single-shot timer calls tick, which restarts
 * it for the next second and compares the time with the text on show. A new text, like a new
 * width, colour or opacity, goes through changed, which reshapes the window and asks for a
 * repaint. Shape and painting use the same rectangles from faceRects, so they agree.
 */
#include "players/small/digitalclock/clock_window.h"

#include <QPainter>
#include <QTime>

namespace ledclock {

QColor colourOfBgr(uint32_t bgr) {
    // The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

TClockWindow::TClockWindow(uint8_t opacity) : blend_(helper::prepareOverlayWindow(*this)), opacity_(opacity) {
    setFixedSize(faceSize(geometry_));
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    // text_ is still empty, so this first tick sets the time and also starts the timer.
    tick();
}

bool TClockWindow::setLineWidth(int width) {
    if (width < kMinLineWidth || width > kMaxLineWidth) return false;
    lineWidth_ = width;
    changed();
    return true;
}

void TClockWindow::setColour(QColor colour) {
    colour_ = colour;
    changed();
}

void TClockWindow::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    changed();
}

void TClockWindow::tick() {
    const QTime now = QTime::currentTime();
    const std::string text = now.toString("HH:mm:ss").toStdString();
    if (text != text_) {
        text_ = text;
        changed();
    }
    // Woken just past the next second, so the face never lags a whole second.
    timer_.start(1000 - now.msec() + 5);
}

void TClockWindow::changed() {
    helper::shapeOverlayWindow(*this, blend_, faceRects(text_, lineWidth_, geometry_));
    update();
}

void TClockWindow::showEvent(QShowEvent*) { changed(); }

void TClockWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces the pixels with their alpha instead of blending over what was there, so
    // the background's opacity comes out as set.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Without a compositor the background is painted opaque, as per-pixel alpha is used just in
    // that mode.
    p.fillRect(rect(), QColor(0, 0, 0, blend_ == helper::EBlend::Compositor ? opacity_ : 255));
    for (const QRect& r : faceRects(text_, lineWidth_, geometry_)) p.fillRect(r, colour_);
}

}  // namespace ledclock
