#include "console/controls/png_button.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "console/controls/skin.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"

namespace console {

QImage overlaidPicture(const QImage& base, const QImage& overlay, int32_t offsetTop) {
    if (base.isNull() || overlay.isNull()) return base;
    QImage out = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    const int64_t top = (int64_t{base.height()} - overlay.height()) / 2 + offsetTop;
    if (top > base.height() || top < -int64_t{overlay.height()}) return out;  // wholly off the base
    painter.drawImage((base.width() - overlay.width()) / 2, static_cast<int>(top), overlay);
    return out;
}

TPNGButton::TPNGButton(QWidget* parent) : panel::TPanel(parent) {
    image_ = new panel::TImage(this);
    image_->SetStretch(true);
    label_ = new panel::TLabel(this);
    label_->SetTransparent(true);
    label_->setAlignment(Qt::AlignCenter);
    label_->raise();

    OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) { if (OnMouseDown_fm) OnMouseDown_fm(*this, e); };
    OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) { if (OnMouseUp_fm) OnMouseUp_fm(*this, e); };
    OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) { if (OnMouseMove_fm) OnMouseMove_fm(*this, e); };
    OnClick = [this](panel::TPanel&) { if (OnClick_fm) OnClick_fm(*this); };
    OnMouseEnter = [this](panel::TPanel&) { entered(); };
    OnMouseLeave = [this](panel::TPanel&) { left(); };
    // The picture and the caption let the mouse through: the button sees it
    // in its own coordinates, and moving over the caption is no leave.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPNGButton::SetResourceName_s16p(const QString& name) {
    ResourceName_s16m = name;
    redraw();
}

void TPNGButton::SetOverlyingResourceName_s16p(const QString& name) {
    OverlyingResourceName_s16m = name;
    redraw();
}

void TPNGButton::redraw() {
    if (ResourceName_s16m.isEmpty()) {
        image_->clear();
    } else {
        const QImage base = skinPicture(ResourceName_s16m);
        const QImage overlay = OverlyingResourceName_s16m.isEmpty() ? QImage() : skinPicture(OverlyingResourceName_s16m);
        // A name that does not load keeps what is shown.
        if (!base.isNull()) image_->SetPicture(overlaidPicture(base, overlay, OverlyOffset_Top_n32m));
    }
    label_->update();
}

void TPNGButton::entered() {
    if (entered_) return;
    entered_ = true;
    if (OnMouseEnter_fm) OnMouseEnter_fm(*this);
}

void TPNGButton::left() {
    if (!entered_ || rect().contains(mapFromGlobal(QCursor::pos()))) return;
    entered_ = false;
    if (OnMouseLeave_fm) OnMouseLeave_fm(*this);
}

void TPNGButton::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    image_->setGeometry(rect());
    label_->setGeometry(rect());
    if (OnResize_fm) OnResize_fm(*this);
}

void TPNGButton::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick_fm) OnDblClick_fm(*this);
}

}  // namespace console
