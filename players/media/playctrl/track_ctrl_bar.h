#pragma once
// The position bar: a knob whose centre marks the position between Min and
// Max on a bar, the part up to the knob filled. Dragging the knob or clicking
// the bar moves the position; OnPositionChange reports it.
#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "players/media/playctrl/t_image.h"

namespace playctrl {

class TTrackCtrlBar {
public:
    explicit TTrackCtrlBar(QWidget* parent);

    bool Visible_b8p() const { return Pat_tm->isVisibleTo(Pat_tm->parentWidget()); }
    void SetVisible_b8p(bool on);
    int32_t Left_n32p() const { return barLeft_ - knobWidth() / 2; }
    void SetLeft_n32p(int32_t v);
    int32_t Top_n32p() const { return top_; }
    void SetTop_n32p(int32_t v);
    int32_t Width_n32p() const { return barWidth_ + knobWidth(); }
    void SetWidth_n32p(int32_t v);
    int32_t Height_n32p() const { return Pat_tm->height(); }

    int64_t Min_n64p() const { return Min_n64m; }
    void SetMin_n64p(int64_t v);
    int64_t Max_n64p() const { return Max_n64m; }
    void SetMax_n64p(int64_t v);
    int64_t Position_n64p() const { return Position_n64m; }
    void SetPosition_n64p(int64_t v);
    bool LockPositionEvent_b8p() const { return LockPositionEvent_b8m; }
    void SetLockPositionEvent_b8p(bool on) { LockPositionEvent_b8m = on; }

    std::function<void(int64_t)> OnPositionChange;
    TImage::MouseHandler OnMouseDown_Pap;
    TImage::MouseHandler OnMouseUp_Pap;

    // The parts, for layout and tests.
    TImage* Pat_tm;
    TImage* Bar_Back_tm;
    TImage* Bar_Front_tm;

private:
    int32_t knobWidth() const { return Pat_tm->width(); }
    int32_t knobCentre() const { return Pat_tm->x() + knobWidth() / 2; }
    void place();
    void placeKnobAtCentre(double centre);
    void positionFromKnob();
    void dragTo(QPointF screen);
    void clickAt(QPointF screen);

    int64_t Min_n64m = 0;
    int64_t Max_n64m = 0;
    int64_t Position_n64m = 0;
    bool LockPositionEvent_b8m = false;
    QPointF MousePoint_rm;
    int32_t barLeft_ = 0;
    int32_t barWidth_ = 0;
    int32_t top_ = 0;
};

}  // namespace playctrl
