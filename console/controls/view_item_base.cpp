#include "console/controls/view_item_base.h"

#include <QCursor>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWheelEvent>

#include "console/controls/control_geometry.h"
#include "console/controls/skin.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"

namespace console {
namespace {
const QString kHovered = QStringLiteral("Left_VideoItem_2");
const QString kSelected = QStringLiteral("Left_VideoItem_3");

QFont tahoma(int points) {
    QFont f(QStringLiteral("Tahoma"), points);
    return f;
}
}  // namespace

TViewItemBase::TViewItemBase(QWidget* parent) : panel::TPanel(parent) {
    registerSkinPictures();
    setFont(tahoma(9));
    bg_ = new panel::TImage(this);
    bg_->SetStretch(true);
    facePanel_ = new panel::TPanel(this);
    facePanel_->SetColor(0x00FFFFFF);
    facePanel_->show();
    face_ = new panel::TImage(facePanel_);
    face_->setAlignment(Qt::AlignCenter);
    label_ = new panel::TLabel(this);
    label_->setFont(tahoma(11));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label_->palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::Button));
    label_->setPalette(p);
    // Their mouse input is the tile's, in the tile's coordinates; only the
    // tile's own enter and leave count.
    for (QWidget* part : std::initializer_list<QWidget*>{bg_, facePanel_, face_, label_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) {
        mouseDowning_ = true;
        if (OnMouseDown_fm) OnMouseDown_fm(*this, e);
    };
    OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) {
        mouseDowning_ = false;
        if (OnMouseUp_fm) OnMouseUp_fm(*this, e);
    };
    OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        // A finger moving over the list without pressing is no move.
        const bool touchHover = e.device() && e.device()->type() == QInputDevice::DeviceType::TouchScreen &&
                                !mouseDowning_;
        if (!touchHover && OnMouseMove_fm) OnMouseMove_fm(*this, e);
    };
    OnClick = [this](panel::TPanel&) { if (OnClick_fm) OnClick_fm(*this); };
    OnMouseEnter = [this](panel::TPanel&) { entered(); };
    OnMouseLeave = [this](panel::TPanel&) { left(); };
    layout();
}

void TViewItemBase::SetParent(QWidget* parent) {
    panel::TPanel::SetParent(parent);
    label_->setWordWrap(true);
    label_->SetTransparent(true);
    bg_->clear();
}

void TViewItemBase::layout() {
    const QRect face = tileFaceRect(height());
    facePanel_->setGeometry(face);
    face_->setGeometry(QRect(QPoint(0, 0), face.size()));
    label_->setGeometry(tileLabelRect(face, width()));
    bg_->setGeometry(rect());
    if (OnResize_fm) OnResize_fm(*this);
}

void TViewItemBase::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    layout();
}

void TViewItemBase::SetName_s16p(const QString& name) {
    Name_s16m = name;
    // Names come from the host's Windows paths; split on either separator.
    QString shown = name;
    shown.replace(u'\\', u'/');
    label_->setText(QFileInfo(shown).fileName());
}

void TViewItemBase::showBackground(const QString& name) {
    if (name.isEmpty()) {
        bg_->clear();
        return;
    }
    const QImage picture = skinPicture(name);
    if (!picture.isNull()) bg_->SetPicture(picture);
}

void TViewItemBase::SetSelected_b8p(bool selected) {
    Selected_b8m = selected;
    showBackground(selected ? kSelected : QString());
    if (OnSelectItem_fm) OnSelectItem_fm(parentWidget(), *this, selected);
}

void TViewItemBase::entered() {
    if (mouseEntered_) return;
    mouseEntered_ = true;
    if (!Selected_b8m) showBackground(kHovered);
    if (OnMouseEnter_fm) OnMouseEnter_fm(*this);
}

void TViewItemBase::left() {
    if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
    mouseEntered_ = false;
    if (!Selected_b8m) showBackground(QString());
    if (OnMouseLeave_fm) OnMouseLeave_fm(*this);
}

void TViewItemBase::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick_fm) OnDblClick_fm(*this);
}

void TViewItemBase::wheelEvent(QWheelEvent* event) {
    if (OnMouseWheel_fm) OnMouseWheel_fm(*this, *event);
}

void TViewItemBase::BeginDrag() {
    if (auto* starter = panel::dragStarter()) starter->StartDrag(this, false);
}

void TViewItemBase::EndDrag(bool dropped) {
    if (auto* starter = panel::dragStarter()) starter->Finished();
    if (OnEndDrag_fm) OnEndDrag_fm(*this, dropped);
}

}  // namespace console
