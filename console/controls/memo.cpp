#include "console/controls/memo.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"

namespace console {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    background_.show(true);
    panel::SetDisplayDragImage(this);
}

void TMemo::SetParentBackground(bool on) {
    background_.set(on, hasFocus());
}

void TMemo::applyBackground(bool on) {
    viewport()->setAutoFillBackground(!on);
    setAutoFillBackground(!on);
    viewport()->update();
}

void TMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    DoDraw(painter);
    if (OnPaint_fm) OnPaint_fm(*this, painter);
}

void TMemo::DoDraw(QPainter& painter) {
    const QFontMetrics metrics(font());
    const int lineHeight = std::max(1, metrics.height());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QStringList lines = toPlainText().split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i * lineHeight <= height(); ++i)
        painter.drawText(QRect(0, static_cast<int>(i) * lineHeight, viewport()->width(), lineHeight),
                         Qt::AlignLeft | Qt::TextSingleLine, lines[i]);
}

void TMemo::enterEvent(QEnterEvent* event) {
    QPlainTextEdit::enterEvent(event);
    if (OnMouseEnter_fm) OnMouseEnter_fm(*this);
}

void TMemo::leaveEvent(QEvent* event) {
    QPlainTextEdit::leaveEvent(event);
    if (OnMouseLeave_fm) OnMouseLeave_fm(*this);
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    background_.focusIn();
    if (OnEnter_fm) OnEnter_fm(*this);
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    background_.focusOut();
    if (OnExit_fm) OnExit_fm(*this);
}

}  // namespace console
