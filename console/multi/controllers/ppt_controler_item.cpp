#include "console/multi/controllers/ppt_controler_item.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QMouseEvent>

#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/multi/controllers/controler_commands.h"
#include "console/multi/controllers/page_cover.h"
#include "host/panel/kit/image.h"

namespace console {
namespace {
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 30;
// The program's own fill or selection of the list: its change sends nothing.
constexpr int32_t kBeingSet = -1;
}  // namespace

QStringList decodeSlideTitles(const QString& text) {
    QStringList titles = text.split(QStringLiteral("\r\n"));
    titles.removeLast();  // after the last CR LF, or the whole text without one
    return titles;
}

TPPTControlerItem::TPPTControlerItem(QWidget* parent) : TControlerItem(QStringLiteral("ItemBG"), parent) {
    PageView_Image_tm = new panel::TImage(this);
    PageView_Image_tm->SetStretch(true);
    setThumbnail(PageView_Image_tm);
    PageView_Image_tm->OnMouseUp = [this](panel::TImage& image, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton && image.rect().contains(e.position().toPoint()))
            PictureClick(e.modifiers());
    };
    SlideList_ComboBox_tm = new TComboBox(this);
    SlideList_ComboBox_tm->setFont(QFont(QStringLiteral("Tahoma"), 12));
    SlideList_ComboBox_tm->setMaxVisibleItems(4);
    SlideList_ComboBox_tm->setStyleSheet(QStringLiteral("color: white; background-color: #002454"));
    SlideList_ComboBox_tm->setProperty("Tag", 0);
    QObject::connect(SlideList_ComboBox_tm, &QComboBox::currentIndexChanged, [this](int index) {
        if (SlideList_ComboBox_tm->property("Tag").toInt() == kBeingSet) return;
        if (SlideList_ComboBox_tm->view() && SlideList_ComboBox_tm->view()->isVisible()) return;
        SlideChosen(index);
    });
    PreviousSlide_Button_tm = new TButton(this);
    PreviousSlide_Button_tm->SetICONImage_PNGResName_s16p(QStringLiteral("WEB_UpArrow"));
    NextSlide_Button_tm = new TButton(this);
    NextSlide_Button_tm->SetICONImage_PNGResName_s16p(QStringLiteral("WEB_DownArrow"));
    for (TButton* b : {PreviousSlide_Button_tm, NextSlide_Button_tm}) b->resize(kButtonWidth, kButtonHeight);
    QObject::connect(PreviousSlide_Button_tm, &QPushButton::clicked, [this] { PreviousClick(); });
    QObject::connect(NextSlide_Button_tm, &QPushButton::clicked, [this] { NextClick(); });
    lock_ = std::make_unique<TPageLock>(this);
    forwardCoverMouse(*lock_, *this);
    resize(kWidth, kHeight);
}

TPPTControlerItem::~TPPTControlerItem() = default;

void TPPTControlerItem::DecodeSlides(const QString& SlideList_s16i, uint16_t CurrentIndex_u16i) {
    SlideList_ComboBox_tm->setProperty("Tag", kBeingSet);
    SlideList_ComboBox_tm->clear();
    SlideList_ComboBox_tm->addItems(decodeSlideTitles(SlideList_s16i));
    SlideList_ComboBox_tm->setProperty("Tag", 0);
    SetCurrentSlide(CurrentIndex_u16i);
}

void TPPTControlerItem::SetCurrentSlide(int32_t Slide_n32i) {
    if (Slide_n32i < 0 || Slide_n32i >= SlideList_ComboBox_tm->count()) return;
    SlideList_ComboBox_tm->setProperty("Tag", kBeingSet);
    SlideList_ComboBox_tm->setCurrentIndex(Slide_n32i);
    SlideList_ComboBox_tm->setProperty("Tag", 0);
}

QStringList TPPTControlerItem::SlideTitles() const {
    QStringList titles;
    for (int i = 0; i < SlideList_ComboBox_tm->count(); ++i) titles << SlideList_ComboBox_tm->itemText(i);
    return titles;
}

int32_t TPPTControlerItem::CurrentSlide() const { return SlideList_ComboBox_tm->currentIndex(); }

void TPPTControlerItem::fire(uint16_t subType, int16_t value, bool fromButton) {
    if (OnSlideCommand) OnSlideCommand(*this, subType, value, fromButton);
}

void TPPTControlerItem::PreviousClick() { fire(kSlidePrevious, 0, true); }
void TPPTControlerItem::NextClick() { fire(kSlideNext, 0, true); }

void TPPTControlerItem::PictureClick(Qt::KeyboardModifiers modifiers) {
    fire(modifiers & Qt::ShiftModifier ? kSlidePrevious : kSlideNext, 0, false);
}

void TPPTControlerItem::SlideChosen(int32_t index) {
    if (index < 0 || index > INT16_MAX) return;
    fire(kSlideGoTo, int16_t(index), false);
}

void TPPTControlerItem::resetState() {
    if (lock_ && lock_->Editing_b8p()) lock_->SetEditing_b8p(false);
    SlideList_ComboBox_tm->setProperty("Tag", kBeingSet);
    SlideList_ComboBox_tm->clear();
    SlideList_ComboBox_tm->setProperty("Tag", 0);
}

void TPPTControlerItem::clearOwnerHandlers() { OnSlideCommand = nullptr; }

void TPPTControlerItem::layOut() {
    const int w = width();
    const int h = height();
    PageView_Image_tm->setGeometry(12, 44, std::max(0, w - 24), std::max(0, h - 12 - 44));
    PreviousSlide_Button_tm->move(12, 7);
    NextSlide_Button_tm->move(12 + kButtonWidth + 6, 7);
    const int listLeft = NextSlide_Button_tm->x() + kButtonWidth + 8;
    SlideList_ComboBox_tm->setGeometry(listLeft, 7, std::max(0, w - 46 - 8 - listLeft), 30);
    if (lock_) lock_->layOut();
}

}  // namespace console
