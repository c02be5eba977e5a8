#pragma once
// The tile of one office player's slide show: the slide's thumbnail, the
// list of slide titles and the previous and next buttons behind the lock.
// The operator's choices fire OnSlideCommand; a slide the program selects
// fires nothing. Main thread only.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "console/multi/controllers/controler_item.h"

namespace console {

class TButton;
class TComboBox;
class TPageLock;

// The slide titles of a pushed text: each ended by CR LF; what follows the
// last such pair is no title.
QStringList decodeSlideTitles(const QString& text);

class TPPTControlerItem : public TControlerItem {
public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 230;
    // subType: 754, 755 or 756; value: the slide index for 756. fromButton:
    // a button's command (the list then fires its click), not the picture's.
    using SlideCommandEvent =
        std::function<void(TPPTControlerItem& Sender, uint16_t subType, int16_t value, bool fromButton)>;

    explicit TPPTControlerItem(QWidget* parent = nullptr);
    ~TPPTControlerItem() override;

    void DecodeSlides(const QString& SlideList_s16i, uint16_t CurrentIndex_u16i);
    void SetCurrentSlide(int32_t Slide_n32i);
    QStringList SlideTitles() const;
    int32_t CurrentSlide() const;

    // The operator's actions, as the controls do them.
    void PreviousClick();
    void NextClick();
    void PictureClick(Qt::KeyboardModifiers modifiers);
    void SlideChosen(int32_t index);

    TComboBox* SlideList_ComboBox_tp() const { return SlideList_ComboBox_tm; }
    TButton* NextSlide_Button_tp() const { return NextSlide_Button_tm; }
    TButton* PreviousSlide_Button_tp() const { return PreviousSlide_Button_tm; }
    panel::TImage* PageView_Image_tp() const { return PageView_Image_tm; }
    TPageLock& Lock() { return *lock_; }

    SlideCommandEvent OnSlideCommand;

protected:
    void resetState() override;
    void clearOwnerHandlers() override;
    void layOut() override;

private:
    void fire(uint16_t subType, int16_t value, bool fromButton);

    panel::TImage* PageView_Image_tm;
    TButton* NextSlide_Button_tm;
    TButton* PreviousSlide_Button_tm;
    TComboBox* SlideList_ComboBox_tm;
    std::unique_ptr<TPageLock> lock_;
};

}  // namespace console
