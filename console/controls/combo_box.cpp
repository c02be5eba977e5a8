#include "console/controls/combo_box.h"

#include <QMouseEvent>
#include <QPainter>

#include "console/controls/skin.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace console {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setFrame(false);
    background_.show(true);
    panel::SetDisplayDragImage(this);
}

void TComboBox::SetParentBackground(bool on) {
    background_.set(on, hasFocus());
}

void TComboBox::SetBorderColor_n32p(int32_t color) {
    BorderColor_n32m = color;
    update();
}

void TComboBox::SetDrawBorder_b8p(bool on) {
    DrawBorder_b8m = on;
    update();
}

QString TComboBox::ArrowPictureName() const {
    const int state = mouseDowned_ ? 3 : mouseEntered_ ? 2 : 1;
    return QStringLiteral("EditArrow_Down_%1").arg(state);
}

void TComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool onParent = background_.shown() && parentWidget();
    if (!onParent) painter.fillRect(rect(), palette().color(QPalette::Base));
    const int h = height();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QRect textBox(2, 0, std::max(0, width() - h - 4), h);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
    const QImage arrow = skinPicture(ArrowPictureName());
    if (!arrow.isNull())
        painter.drawImage(width() - h + (h - arrow.width()) / 2, (h - arrow.height()) / 2, arrow);
    if (DrawBorder_b8m) {
        painter.setPen(panel::qColorFromTColor(BorderColor_n32m));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawRect(QRect(width() - h, 0, h, h).adjusted(0, 0, -1, -1));
    }
}

void TComboBox::mousePressEvent(QMouseEvent* event) {
    mouseDowned_ = true;
    update();
    if (OnMouseDown_fm) OnMouseDown_fm(*this, *event);
    QComboBox::mousePressEvent(event);
}

void TComboBox::mouseReleaseEvent(QMouseEvent* event) {
    mouseDowned_ = false;
    update();
    if (OnMouseUp_fm) OnMouseUp_fm(*this, *event);
    QComboBox::mouseReleaseEvent(event);
}

void TComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    mouseEntered_ = true;
    update();
    if (OnMouseEnter_fm) OnMouseEnter_fm(*this);
}

void TComboBox::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    mouseEntered_ = false;
    update();
    if (OnMouseLeave_fm) OnMouseLeave_fm(*this);
}

void TComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    background_.focusIn();
    if (OnEnter_fm) OnEnter_fm(*this);
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    background_.focusOut();
    if (OnExit_fm) OnExit_fm(*this);
}

}  // namespace console
