/*
 * Draws a panel and turns raw mouse events into optional callbacks. The setters only store a value
 * and call update(), so several changes in a row end in one later paintEvent, which reads the
 * fields afresh and lays down face, border and caption in that order. The mouse overrides forward
 * to the std::function members when these are set; a click is put together from a press flag and
 * the place of the release.
 */
#include "host/panel/panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "host/panel/tcolor.h"

namespace panel {

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    if (parent == nullptr)
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_NativeWindow);
    // The parent need not turn native for it: a native child inside a plain
    // widget is fine, and the background decides for itself.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAutoFillBackground(false);
    // An explicit hide keeps Qt from showing the panel along with its parent; it waits for its own
    // show.
    hide();
}

void TPanel::SetParent(QWidget* parent) {
    setParent(parent);
}

void TPanel::SetBoundsRect(const common::TRect& r) {
    // A rectangle whose right edge lies left of its left edge gives an empty panel, not a negative
    // size.
    setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

common::TRect TPanel::BoundsRect() const {
    return {x(), y(), x() + width(), y() + height()};
}

void TPanel::SetColor(int32_t color) {
    color_ = color;
    update();
}

void TPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TPanel::SetAlphaBlend_b8p(bool on) {
    alphaBlend_ = on;
    update();
}

void TPanel::SetAlphaBlendValue_u8p(uint8_t value) {
    alphaValue_ = value;
    update();
}

void TPanel::SetBorderWidth_n32p(int32_t width) {
    borderWidth_ = std::max(0, width);
    update();
}

void TPanel::SetBorderColor_n32p(int32_t color) {
    borderColor_ = color;
    update();
}

void TPanel::SetDrawBorder_b8p(bool on) {
    drawBorder_ = on;
    update();
}

void TPanel::SetOwnerDraw_b8p(bool on) {
    ownerDraw_ = on;
    update();
}

void TPanel::SetFilletRadius_X_n32m(int32_t radius) {
    filletX_ = std::max(0, radius);
    update();
}

void TPanel::SetFilletRadius_Y_n32m(int32_t radius) {
    filletY_ = std::max(0, radius);
    update();
}

bool TPanel::rounded() const {
    return ownerDraw_ && filletX_ > 0 && filletY_ > 0;
}

// A top-level panel is a layered window of its own; a child's opacity can only
// be painted, over what its parent drew.
qreal TPanel::paintOpacity() {
    const qreal opacity = alphaBlend_ ? alphaValue_ / 255.0 : 1.0;
    if (isWindow()) {
        // The window's opacity already covers all that is painted in it, so the painter gets 1.0;
        // handing back the same value would apply it twice.
        setWindowOpacity(opacity);
        return 1.0;
    }
    return opacity;
}

static QPainterPath outline(const QRectF& r, bool rounded, qreal rx, qreal ry) {
    QPainterPath path;
    if (rounded)
        path.addRoundedRect(r, rx, ry);
    else
        path.addRect(r);
    return path;
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(paintOpacity());
    painter.setRenderHint(QPainter::Antialiasing, rounded());
    painter.setPen(Qt::NoPen);
    const QRectF all = rect();
    const QPainterPath shape = outline(all, rounded(), filletX_, filletY_);
    painter.fillPath(shape, qColorFromTColor(color_));
    // Held to half of each side, so the inner outline can't turn inside out: width 8 on a 10 x 6
    // panel becomes min(8, 5, 3) = 3.
    const int32_t bw = std::min({borderWidth_, width() / 2, height() / 2});
    if (drawBorder_ && bw > 0) {
        const QRectF inner = all.adjusted(bw, bw, -bw, -bw);
        QPainterPath ring = shape;
        // The inner radii shrink by the border's width, so a radius of 10 with a border of 3
        // leaves 7 and the ring stays even round the corners.
        ring.addPath(outline(inner, rounded(), std::max(0, filletX_ - bw), std::max(0, filletY_ - bw)));
        // Points inside both outlines are crossed twice and count as outside, which leaves only
        // the ring to fill.
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, qColorFromTColor(borderColor_));
    }
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    if (OnMouseDown)
        OnMouseDown(*this, *event);
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        OnMouseMove(*this, *event);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Worked out before the flag is cleared and kept in a local, because OnMouseUp has to run
    // ahead of OnClick.
    const bool click = event->button() == Qt::LeftButton && leftPressed_ && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
    if (OnMouseUp)
        OnMouseUp(*this, *event);
    if (click && OnClick)
        OnClick(*this);
}

void TPanel::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TPanel::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TPanel::changeEvent(QEvent* event) {
    // Qt sends this change to children of a disabled parent too, and isEnabled() takes the parent
    // into account.
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    QWidget::changeEvent(event);
}

}  // namespace panel
