#pragma once
// One tile of a source list on the operator panel: a picture on the left, a
// name and an information line beside it, an optional check box in the upper
// right corner and an optional play-time box in the lower right one. Clicks
// on the picture and labels are clicks on the tile. A worker that fills the
// picture asks for the draw step (OnDrawImage), which runs once on the main
// thread; it may do so from its own thread while it holds the tile.
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <mutex>

#include "host/panel/tiles/view_tile.h"

class QSpinBox;
class TLanguageManager;
class QMouseEvent;
class QWheelEvent;

namespace panel {

class TCheckBox;
class TImage;
class TLabel;

class TObjectViewItem : public TViewTile {
public:
    using DrawEvent = std::function<void(TObjectViewItem& Sender)>;
    using CheckedEvent = std::function<void(TObjectViewItem& Sender, bool Checked)>;

    TObjectViewItem(QWidget* Owner_ti, double Imageratio_f64i, int32_t Width_n32i, int32_t Height_n32i);
    ~TObjectViewItem() override;

    bool CheckBoxes_b8p() const;
    void SetCheckBoxes_b8p(bool on);
    bool Checked_b8p() const;
    void SetChecked_b8p(bool on);
    uint64_t ID_u64p() const { return ID_u64m; }
    void SetID_u64p(uint64_t id) { ID_u64m = id; }
    // The full name; the label shows its file-name part.
    const QString& Name_s16p() const { return Name_s16m; }
    void SetName_s16p(const QString& name);
    QString Info_s16p() const;
    void SetInfo_s16p(const QString& info);
    TImage* Image_tp() const { return Image_tm; }
    TLabel* Name_tp() const { return Name_tm; }
    TLabel* Info_tp() const { return Info_tm; }
    int32_t NameFontSize_n32p() const;
    void SetNameFontSize_n32p(int32_t size);
    uint32_t PlayTime_u32p() const;
    void SetPlayTime_u32p(uint32_t seconds);
    double Imageratio_f64p() const { return Imageratio_f64m; }
    uint32_t FreeTime_u32p() const { return FreeTime_u32m; }
    void SetFreeTime_u32p(uint32_t t) { FreeTime_u32m = t; }

    // Stores the handler and has it run once at the next main-thread turn.
    // Safe from a worker that holds a reference to the tile.
    void SetOnDrawImage(DrawEvent handler);
    QString NameKey() const override { return Name_s16m; }
    void ShowPlayTime();
    void HidePlayTime();
    // The play-time caption again, from language item 896 (none: the number alone).
    void ShowObjectCaption(const TLanguageManager* language = nullptr);

    DrawEvent OnResize, OnEnter_PlayTimer, OnExit_PlayTimer;
    CheckedEvent OnChecked;


protected:
    void resizeEvent(QResizeEvent* event) override;
    // The check box's enter, leave and wheel count as the tile's; the
    // play-time box reports its focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void drawStep();

    TImage* Image_tm;
    TLabel* Name_tm;
    TLabel* Info_tm;
    TCheckBox* CheckBox_tm;
    TLabel* PlayTime_Label_tm;
    QSpinBox* PlayTime_NumberBox_tm;
    uint64_t ID_u64m = 0;
    QString Name_s16m;
    const double Imageratio_f64m;
    uint32_t FreeTime_u32m = 0;
    std::mutex drawMutex_;  // guards OnDrawImage_ (workers set it)
    DrawEvent OnDrawImage_;
};

}  // namespace panel
