#include "host/panel/kit/check_box.h"

#include <QPainter>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/kit_picture.h"
#include "host/panel/kit/tcolor.h"

namespace panel {
namespace {

// Without the program's pictures: a framed square, ticked when checked.
void drawPlainBox(QPainter& painter, const QRect& r, bool checked) {
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (checked) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(r.left() + r.width() / 4, r.center().y(), r.center().x(), r.bottom() - r.height() / 4);
        painter.drawLine(r.center().x(), r.bottom() - r.height() / 4, r.right() - r.width() / 5, r.top() + r.height() / 5);
    }
    painter.restore();
}

}  // namespace

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {
    // toggled comes for clicks and for code alike, as the change it reports.
    connect(this, &QCheckBox::toggled, this, [this](bool) { changed(); });
    SetDisplayDragImage(this);
}

void TCheckBox::SetKind_u8p(uint8_t kind) {
    kind_ = kind;
    update();
}

void TCheckBox::SetRightJustify(bool on) {
    rightJustify_ = on;
    update();
}

void TCheckBox::SetColor(int32_t color) {
    color_ = color;
    update();
}

void TCheckBox::changed() {
    if (OnClick) OnClick(*this);
    if (isChecked() == Checked_b8m || !OnChecked) return;
    const bool reported = isChecked();
    bool value = reported;
    OnChecked(*this, value);
    if (value != reported) {
        Checked_b8m = value;
        setChecked(value);  // comes back here, finds the states equal and ends
    }
    Checked_b8m = value;
}

void TCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    if (kind_ == 1) paintKind1(painter);
    else paintKind0(painter);
}

void TCheckBox::paintKind0(QPainter& painter) {
    // Transparent: the parent's own painting stays behind the box.
    if (!transparent_) painter.fillRect(rect(), qColorFromTColor(color_));
    const QRect box(0, 0, height(), height());
    const QPixmap picture = kitPicture(isChecked() ? QStringLiteral("CheckOK") : QStringLiteral("CheckNO"));
    if (picture.isNull()) drawPlainBox(painter, box, isChecked());
    else painter.drawPixmap(box, picture);
    const int textHeight = painter.fontMetrics().height();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(height() + 2, (height() - textHeight) / 2 + painter.fontMetrics().ascent()), text());
}

void TCheckBox::paintKind1(QPainter& painter) {
    painter.fillRect(rect(), qColorFromTColor(color_));
    QPixmap picture =
        kitPicture(isChecked() ? QStringLiteral("CheckBox_Checker_2") : QStringLiteral("CheckBox_Checker_1"));
    const QSize size = picture.isNull() ? QSize(height() * 2 / 3, height() * 2 / 3) : picture.size();
    const int x = rightJustify_ ? 3 : width() - size.width() - 3;
    const QRect box(QPoint(x, (height() - size.height()) / 2), size);
    if (picture.isNull()) drawPlainBox(painter, box, isChecked());
    else painter.drawPixmap(box.topLeft(), picture);
    if (text().isEmpty()) return;
    const QRect clip = rightJustify_ ? rect() : QRect(0, 0, width() - size.width() - 5, height());
    const int left = rightJustify_ ? size.width() + 5 : 2;
    const int textHeight = painter.fontMetrics().height();
    painter.setClipRect(clip);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(left, (height() - textHeight) / 2 + painter.fontMetrics().ascent()), text());
}

void TCheckBox::enterEvent(QEnterEvent* event) {
    MouseToErase_b8m = true;
    QCheckBox::enterEvent(event);
}

void TCheckBox::leaveEvent(QEvent* event) {
    MouseToErase_b8m = true;
    QCheckBox::leaveEvent(event);
}

bool TCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace panel
