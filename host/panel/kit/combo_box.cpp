#include "host/panel/kit/combo_box.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace panel {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) { SetDisplayDragImage(this); }

void TComboBox::SetColor(int32_t color) {
    color_ = color;
    update();
}

void TComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const int w = width(), h = height();
    const QColor frame = qColorFromTColor(kKitFrameColor);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(frame);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.setPen(qColorFromTColor(color_));
    painter.drawRect(1, 1, w - 3, h - 3);
    const int l = w - 1 - h;
    painter.fillRect(QRect(QPoint(l, 0), QPoint(w - 1, h - 1)), frame);
    const int b = (h + 1) / 6, c = h / 5;
    painter.setPen(QPen(qColorFromTColor(kKitChevronColor), 1));
    for (int dy = 1; dy <= 2; ++dy) {
        const QPoint chevron[] = {{l + 2 * b + 1, 2 * c + dy}, {l + 3 * b + 1, 3 * c + dy - 1}, {l + 4 * b + 2, 2 * c + dy - 1}};
        painter.drawPolyline(chevron, 3);
    }
}

}  // namespace panel
