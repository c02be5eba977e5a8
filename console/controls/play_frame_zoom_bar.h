#pragma once
// The live preview's zoom slider: a percentage label, then a track with a
// knob. The main window sets its range to fit .. 100 percent whenever the host
// or the preview size changes and zooms in OnPositionChange. Main thread only.
#include <QPoint>

#include <cstdint>
#include <functional>

#include "host/panel/kit/panel.h"

class QMouseEvent;

namespace panel {
class TImage;
class TLabel;
}  // namespace panel

namespace console {

// Whole pixels and percent by the nearest integer, halves to even, as the
// zoom bar takes them everywhere.
int32_t zoomKnobLeft(int32_t position, int32_t min, int32_t max, int32_t travel, int32_t trackLeft);
int32_t zoomPositionAt(int32_t knobLeft, int32_t trackLeft, int32_t travel, int32_t min, int32_t max);
int32_t zoomPercent(int32_t position, int32_t max);

class TTrackCtrlBar_PlayFrameZoom : public panel::TPanel {
public:
    using PositionEvent = std::function<void(TTrackCtrlBar_PlayFrameZoom& Sender, int32_t Value_n32i)>;

    explicit TTrackCtrlBar_PlayFrameZoom(QWidget* Owner_ti = nullptr);
    ~TTrackCtrlBar_PlayFrameZoom() override;

    int32_t Min_n32p() const { return Min_n32m; }
    void SetMin_n32p(int32_t value);
    int32_t Max_n32p() const { return Max_n32m; }
    void SetMax_n32p(int32_t value);
    int32_t Position_n32p() const { return Position_n32m; }
    void SetPosition_n32p(int32_t value);
    bool LockPositionEvent_b8p() const { return LockPositionEvent_b8m; }
    void SetLockPositionEvent_b8p(bool on) { LockPositionEvent_b8m = on; }
    PositionEvent OnPositionChange;

    int32_t ValidTrackWidth_n32p() const { return ValidTrackWidth_n32m; }
    panel::TLabel& ZoomRateLabel() { return *ZoomRate_Label_tm; }
    panel::TImage& TrackBG() { return *Track_BG_Image_tm; }
    panel::TImage& TrackFG() { return *Track_FG_Image_tm; }
    panel::TImage& SlidePat() { return *SlidePat_Image_tm; }

private:
    int32_t trackLeft() const;
    void toStart();
    void placeKnob(int32_t knobLeft);
    void showPercent();
    void userMove(int32_t knobLeft);
    void collapse();
    void bindMouse();

    panel::TLabel* ZoomRate_Label_tm;
    panel::TImage* Track_BG_Image_tm;
    panel::TImage* Track_FG_Image_tm;
    panel::TImage* SlidePat_Image_tm;
    int32_t ValidTrackWidth_n32m = 0;
    int32_t LeftOffset_SlidePat_n32m = 10;
    bool LockPositionEvent_b8m = false;
    int32_t Min_n32m = 0;
    int32_t Max_n32m = 100;
    int32_t Position_n32m = 0;
    QPoint MousePoint_rm;
};

}  // namespace console
