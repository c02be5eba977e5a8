#include "console/controls/edit.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace console {
namespace {
// Latin and CJK together, so that a Chinese text fits the same band.
const QString kLineSample = QStringLiteral("H\u56FD");
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    background_.show(true);
    panel::SetDisplayDragImage(this);
}

void TEdit::SetParentBackground(bool on) {
    background_.set(on, hasFocus());
}

bool TEdit::onParentBackground() const { return background_.shown() && parentWidget(); }

void TEdit::SetBorderColor_n32p(int32_t color) {
    BorderColor_n32m = color;
    update();
}

void TEdit::SetDrawBorder_b8p(bool on) {
    DrawBorder_b8m = on;
    update();
}

int32_t TEdit::LineHeight() const { return QFontMetrics(font()).boundingRect(kLineSample).height(); }

LineBand TEdit::TextBand() const {
    const QMargins m = textMargins();
    return {m.top(), height() - m.bottom()};
}

void TEdit::centre() {
    const int32_t line = LineHeight();
    if (line == layoutTextHeight_ && rect() == layoutRect_) return;
    const LineBand band = centredLineBand(height(), line);
    // Text margins are the line edit's formatting rectangle.
    setTextMargins(0, band.top, 0, height() - band.bottom);
    layoutRect_ = rect();
    layoutTextHeight_ = line;
    ++centrings_;
}

void TEdit::paintEvent(QPaintEvent* event) {
    if (onParentBackground()) {
        QPainter painter(this);
        DoDraw(painter);
        if (OnPaint_fm) OnPaint_fm(*this, painter);
        return;
    }
    centre();
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    paintBorder(painter);
    if (OnPaint_fm) OnPaint_fm(*this, painter);
}

void TEdit::DoDraw(QPainter& painter) {
    if (!text().isEmpty()) {
        painter.save();
        painter.setClipRect(rect());
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Text));
        const QFontMetrics metrics(font());
        const int y = (height() - metrics.height()) / 2;
        painter.drawText(QRect(1, y, width(), metrics.height()), Qt::AlignLeft | Qt::TextSingleLine, displayText());
        painter.restore();
    }
    paintBorder(painter);
}

void TEdit::paintBorder(QPainter& painter) {
    if (!DrawBorder_b8m) return;
    painter.save();
    painter.setPen(panel::qColorFromTColor(BorderColor_n32m));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

void TEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    MouseEnter_b8m = true;
    if (OnMouseEnter_fm) OnMouseEnter_fm(*this);
}

void TEdit::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    MouseEnter_b8m = false;
    if (OnMouseLeave_fm) OnMouseLeave_fm(*this);
}

// Typing goes to the edit's own drawing: off the parent's background while
// focused.
void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    background_.focusIn();
    if (OnEnter_fm) OnEnter_fm(*this);
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    background_.focusOut();
    if (OnExit_fm) OnExit_fm(*this);
}

}  // namespace console
