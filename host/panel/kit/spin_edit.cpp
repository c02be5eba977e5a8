#include "host/panel/kit/spin_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"

namespace panel {

TSpinEditButton::TSpinEditButton(QWidget* parent) : QWidget(parent) {
    Timer_tm.setInterval(kRepeatMs);
    connect(&Timer_tm, &QTimer::timeout, this, [this] { step(); });
}

void TSpinEditButton::SetColor(int32_t color) {
    color_ = color;
    update();
}

void TSpinEditButton::SetColor_Border(int32_t color) {
    Color_Border_n32m = color;
    update();
}

void TSpinEditButton::SetColor_Button(int32_t color) {
    Color_Botton_n32m = color;
    update();
}

void TSpinEditButton::step() {
    const NotifyEvent& event = pressed_ == EHalf::Lower ? OnDownClick : OnUpClick;
    if (event) event(*this);
}

void TSpinEditButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = event->position().y() > height() / 2 ? EHalf::Lower : EHalf::Upper;
    Timer_tm.start();
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TSpinEditButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Timer_tm.isActive()) return;
    Timer_tm.stop();
    // The release on the button is its click: one more step, as for a short press.
    if (rect().contains(event->position().toPoint())) step();
}

void TSpinEditButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), qColorFromTColor(color_));
    painter.setPen(qColorFromTColor(Color_Border_n32m));
    painter.setBrush(qColorFromTColor(Color_Botton_n32m));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 1, (h + 1) / 2 - 1)));
    painter.drawRect(QRect(QPoint(0, (h + 1) / 2 + 1), QPoint(w - 1, h - 1)));
    painter.drawLine(0, 0, 0, h - 1);  // the edge towards the edit
    painter.setPen(QPen(qColorFromTColor(kKitChevronColor), 1));
    const int x0 = (w - 12) / 2, q = ((h / 2) - 7) / 2;
    const int up = q + 6;
    const QPoint upChevron[] = {{x0, up}, {x0 + 6, up - 6}, {x0 + 13, up + 1}};
    const QPoint upBack[] = {{x0 + 12, up + 1}, {x0 + 6, up - 5}, {x0 - 1, up + 2}};
    const int down = q + h / 2 + 1;
    const QPoint downChevron[] = {{x0, down}, {x0 + 6, down + 6}, {x0 + 13, down - 1}};
    const QPoint downBack[] = {{x0 + 12, down - 1}, {x0 + 6, down + 5}, {x0 - 1, down - 2}};
    painter.drawPolyline(upChevron, 3);
    painter.drawPolyline(upBack, 3);
    painter.drawPolyline(downChevron, 3);
    painter.drawPolyline(downBack, 3);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent), SpinButton_tm(new TSpinEditButton(this)) {
    setFrame(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    Beep = [] { QApplication::beep(); };
    SpinButton_tm->SetColor_Border(Color_Border_n32m);
    SpinButton_tm->OnUpClick = [this](TSpinEditButton&) { stepBy(+1); };
    SpinButton_tm->OnDownClick = [this](TSpinEditButton&) { stepBy(-1); };
    SpinButton_tm->OnMouseDown = [this](QWidget& sender, QMouseEvent& event) {
        if (OnMouseDown) OnMouseDown(sender, event);
    };
    SpinButton_tm->resize(kButtonWidth, height());
    placeButton();
    SetDisplayDragImage(this);
}

void TSpinEdit::stepBy(int direction) {
    if (isReadOnly()) {
        if (Beep) Beep();
        return;
    }
    setValue(value() + direction * singleStep());  // the base keeps it within its range
}

void TSpinEdit::SetColor_Border(int32_t color) {
    Color_Border_n32m = color;
    update();
}

void TSpinEdit::SetSpinButtonWidth_n32p(int width) {
    SpinButton_tm->resize(width, height());
    placeButton();
}

void TSpinEdit::placeButton() {
    const int w = SpinButton_tm->width();
    SpinButton_tm->setGeometry(width() - w, 0, w, height());
    lineEdit()->setTextMargins(0, 0, w, 0);
    SpinButton_tm->raise();
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QSpinBox::resizeEvent(event);
    placeButton();
}

void TSpinEdit::mousePressEvent(QMouseEvent* event) {
    QSpinBox::mousePressEvent(event);
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TSpinEdit::paintEvent(QPaintEvent* event) {
    QSpinBox::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(qColorFromTColor(Color_Border_n32m));
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace panel
