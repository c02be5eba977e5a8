#include "console/multi/controllers/page_cover.h"

#include <QMouseEvent>

#include "console/controls/button.h"

namespace console {

constexpr int kLockWidth = 40;
constexpr int kLockHeight = 30;
constexpr int kLockMargin = 6;

TPageCover::TPageCover(QWidget* tile) : QWidget(tile) {
    // Paints nothing: the controls under it stay visible, only the mouse stops here.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TPageCover::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(*event);
}
void TPageCover::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(*event);
}
void TPageCover::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) OnMouseUp(*event);
}

TPageLock::TPageLock(QWidget* tile) : tile_(tile) {
    CoverPanel_Panel_tm = new TPageCover(tile);
    CoverPanel_Panel_tm->show();
    Edit_Button_tm = new TButton(tile);
    Edit_Button_tm->setProperty("Tag", 255);
    Edit_Button_tm->resize(kLockWidth, kLockHeight);
    Edit_Button_tm->SetICONImage_PNGResName_s16p(QStringLiteral("WEB_Edit"));
    Edit_Button_tm->show();
    QObject::connect(Edit_Button_tm, &QPushButton::clicked, [this] { Toggle(); });
}

void TPageLock::SetEditing_b8p(bool editing) {
    Editing_b8m = editing;
    Edit_Button_tm->SetICONImage_PNGResName_s16p(editing ? QStringLiteral("WEB_UnEdit") : QStringLiteral("WEB_Edit"));
    layOut();
}

void TPageLock::layOut() {
    Edit_Button_tm->move(tile_->width() - kLockWidth - kLockMargin, kLockMargin);
    CoverPanel_Panel_tm->setGeometry(Editing_b8m ? Edit_Button_tm->geometry() : tile_->rect());
    CoverPanel_Panel_tm->raise();
    Edit_Button_tm->raise();
}

}  // namespace console
