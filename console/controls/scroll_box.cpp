#include "console/controls/scroll_box.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"

namespace console {

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    SetParentBackground(true);
    panel::SetDisplayDragImage(this);
}

void TScrollBox::SetParentBackground(bool on) {
    ParentBackground_b8m = on;
    setAutoFillBackground(!on);
    viewport()->setAutoFillBackground(!on);
    update();
}

// Only the owner's own background is painted, never its children: the box
// is one of them, and painting it from inside its own paint would recurse.
QImage TScrollBox::backgroundOf(QWidget* owner, QPoint offset) const {
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (!owner || width() <= 0 || height() <= 0) return out;
    const QRect behind = QRect(offset, size()).intersected(owner->rect());
    if (behind.isEmpty()) return out;
    owner->render(&out, behind.topLeft() - offset, QRegion(behind), QWidget::DrawWindowBackground);
    return out;
}

void TScrollBox::DoDraw(QPainter& painter) {
    QWidget* parent = parentWidget();
    if (!parent || !parent->parentWidget() || !parent->autoFillBackground()) return;
    current_ = backgroundOf(parent, pos());
    painter.drawImage(0, 0, current_);
}

void TScrollBox::SaveBackground() {
    QWidget* owner = parentWidget();
    if (!owner || !owner->parentWidget()) return;
    QPoint offset = pos();
    while (owner->parentWidget() && !owner->autoFillBackground()) {
        offset += owner->pos();
        owner = owner->parentWidget();
    }
    saved_ = backgroundOf(owner, offset);
}

void TScrollBox::RedrawBackground(const QRect& Rect_ri) {
    if (saved_.isNull()) return;
    QPainter painter(viewport());
    painter.drawImage(Rect_ri.topLeft(), saved_);
}

void TScrollBox::paintEvent(QPaintEvent* event) {
    QScrollArea::paintEvent(event);
    QPainter painter(viewport());
    DoDraw(painter);
    if (OnPaint_fm) OnPaint_fm(*this, painter);
}

void TScrollBox::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (OnShow_fm) OnShow_fm(*this);
}

void TScrollBox::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    if (OnHide_fm) OnHide_fm(*this);
}

}  // namespace console
