#include "console/controls/view_item_base.h"

#include <QFileInfo>

#include "console/controls/control_geometry.h"
#include "console/controls/skin.h"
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

TViewItemBase::TViewItemBase(QWidget* parent) : TListItemPanel(parent) {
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
    passMouseThrough({bg_, facePanel_, face_, label_});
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
}

void TViewItemBase::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    layout();
    fireResize();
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

void TViewItemBase::showHoverFace(bool hovered) { showBackground(hovered ? kHovered : QString()); }

void TViewItemBase::SetSelected_b8p(bool selected) {
    Selected_b8m = selected;
    showBackground(selected ? kSelected : QString());
    if (OnSelectItem_fm) OnSelectItem_fm(parentWidget(), *this, selected);
}

}  // namespace console
