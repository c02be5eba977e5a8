#include "host/panel/kit/radio_button.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace panel {
namespace {
constexpr int kRingPen = 3;
}

// The ring's box runs from (0, 2) to (height - 4, height - 2), right and bottom outside.
QRect radioRingRect(int height) { return QRect(0, 2, height - 4, height - 4); }

QRect radioDotRect(int height) {
    const int a = (height - 4) / 4;
    return QRect(a, a + 2, height - 2 * a - 4, height - 2 * a - 4);
}

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) { SetDisplayDragImage(this); }

void TRadioButton::SetColor(int32_t color) {
    color_ = color;
    update();
}

void TRadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With a parent, the parent's own painting shows behind the button.
    if (!parentWidget()) painter.fillRect(rect(), qColorFromTColor(color_));
    // The pen stays inside the ring's bounds, so the ring covers them exactly.
    const QRect ring = radioRingRect(height());
    const qreal half = kRingPen / 2.0;
    painter.setPen(QPen(qColorFromTColor(kRadioRingColor), kRingPen));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawEllipse(QRectF(ring.left() + half, ring.top() + half, ring.width() - kRingPen,
                               ring.height() - kRingPen));
    if (isChecked()) {
        const QRect dot = radioDotRect(height());
        painter.setPen(QPen(qColorFromTColor(kRadioDotColor), 1));
        painter.setBrush(qColorFromTColor(kRadioDotColor));
        painter.drawEllipse(dot.adjusted(0, 0, -1, -1));  // a 1-pixel pen covers the last row and column
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    painter.drawText(QPoint(height() + 2, (height() - metrics.height()) / 2 + metrics.ascent()), text());
}

bool TRadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace panel
