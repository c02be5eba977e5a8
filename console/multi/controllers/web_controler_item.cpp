/*
 * Builds the web player's tile and turns the mouse on its nine page buttons into press and release
 * events for the owner. A button's tag is its index in both kIcons and buttons_, and PageButton
 * and TagOf convert between the two. The lock is created last, so layOut allows for its absence.
 * For reuse of a tile, resetState locks it again and empties the address, while clearOwnerHandlers
 * separately drops the owner's callback.
 */
#include "console/multi/controllers/web_controler_item.h"

#include <QFont>
#include <QMouseEvent>

#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "console/multi/controllers/controler_commands.h"
#include "console/multi/controllers/page_cover.h"
#include "host/panel/kit/image.h"

namespace console {
namespace {

constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 14;
// The order is the tag order, and layOut relies on it too: tag 0 sits alone beside the address and
// tags 1 to 8 follow in pairs.
constexpr const char* kIcons[TWEBControlerItem::kPageButtons] = {
    "WEB_Refresh", "WEB_LeftArrow", "WEB_RightArrow", "WEB_UpArrow",  "WEB_DownArrow",
    "WEB_ZoomIn",  "WEB_ZoomOut",   "WEB_Lock",       "WEB_ScrollBar",
};

}  // namespace

TWEBControlerItem::TWEBControlerItem(QWidget* parent) : TControlerItem(QStringLiteral("WebCtrl_Item"), parent) {
    PageView_Image_tm = new panel::TImage(this);
    PageView_Image_tm->SetStretch(true);
    setThumbnail(PageView_Image_tm);
    passMouseThrough({PageView_Image_tm});
    URL_Edit_tc = new TEdit(this);
    URL_Edit_tc->setFont(QFont(QStringLiteral("Tahoma"), 12));
    URL_Edit_tc->setStyleSheet(QStringLiteral("color: white; background-color: #002454; border: none"));
    for (size_t tag = 0; tag < kPageButtons; ++tag) {
        auto* b = new TButton(this);
        b->resize(kButtonWidth, kButtonHeight);
        b->CutCorner_X_n32m = 8;
        b->CutCorner_Y_n32m = 8;
        b->SetICONImage_PNGResName_s16p(QString::fromLatin1(kIcons[tag]));
        // The button keeps the mouse from its press to its release, so a
        // release outside the tile still ends a scroll or a zoom.
        b->OnMouseDown = [this](TButton& button, QMouseEvent& e) {
            if (e.button() != Qt::LeftButton) return;
            // Set before the handler runs, so that the handler can already ask for the current
            // button.
            CurrentEventButton_tm = &button;
            if (OnPageButton) OnPageButton(*this, button, EPagePhase::Press);
        };
        b->OnMouseUp = [this](TButton& button, QMouseEvent& e) {
            if (e.button() != Qt::LeftButton) return;
            CurrentEventButton_tm = &button;
            if (OnPageButton) OnPageButton(*this, button, EPagePhase::Release);
            // Cleared only after the release handler, which may still need to know the button.
            CurrentEventButton_tm = nullptr;
        };
        buttons_[tag] = b;
    }
    lock_ = std::make_unique<TPageLock>(this);
    forwardCoverMouse(*lock_, *this);
    resize(kWidth, kHeight);
}

TWEBControlerItem::~TWEBControlerItem() = default;

QString TWEBControlerItem::URL_s16p() const { return URL_Edit_tc->text(); }

void TWEBControlerItem::SetURL_s16p(const QString& url) {
    // The stored address keeps what was last set here, while URL_s16p reads the edit, so the two
    // differ once the edit's text is changed.
    URL_s16m = url;
    URL_Edit_tc->setText(url);
}

TButton* TWEBControlerItem::PageButton(int32_t tag) const {
    // The sign is tested before the cast, as a negative tag would otherwise turn into a huge
    // index.
    return tag >= 0 && size_t(tag) < kPageButtons ? buttons_[size_t(tag)] : nullptr;
}

int32_t TWEBControlerItem::TagOf(const TButton& button) const {
    for (size_t tag = 0; tag < kPageButtons; ++tag)
        if (buttons_[tag] == &button) return int32_t(tag);
    return -1;
}

void TWEBControlerItem::resetState() {
    // A tile that goes back to the pool unlocked is locked first.
    if (lock_ && lock_->Editing_b8p()) lock_->SetEditing_b8p(false);
    CurrentEventButton_tm = nullptr;
    URL_s16m.clear();
    URL_Edit_tc->clear();
}

void TWEBControlerItem::clearOwnerHandlers() { OnPageButton = nullptr; }

void TWEBControlerItem::layOut() {
    const int w = width();
    const int h = height();
    // The 120 pixels are the left margin 12, a gap of 8, two button columns of 40 with 14 between
    // them, and 6 at the right. At 460 wide the thumbnail gets 340 and the columns start at 360
    // and 414.
    const int thumbWidth = std::max(0, w - 120);
    PageView_Image_tm->setGeometry(12, 42, thumbWidth, std::max(0, h - 12 - 42));
    URL_Edit_tc->setGeometry(12, 6, thumbWidth, 30);
    const int column0 = 12 + thumbWidth + 8;
    const int column1 = column0 + kButtonWidth + kButtonGap;
    buttons_[0]->move(column0, 6);
    for (size_t tag = 1; tag < kPageButtons; ++tag) {
        const int row = int(tag - 1) / 2;
        buttons_[tag]->move((tag - 1) % 2 == 0 ? column0 : column1, 42 + row * (kButtonHeight + kButtonGap));
    }
    if (lock_) lock_->layOut();
}

}  // namespace console
