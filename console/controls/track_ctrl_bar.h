#pragma once
// The console's skinned track bars: an empty bar, the filled part over it and
// a knob on top, placed on a parent the owner gives. TTrackCtrlBar_64 carries
// a player's position over a 64-bit range, TTrackCtrlBar opacities and speeds.
// A held knob ignores the program's own position writes, so a running drag is
// not pulled back by the player's progress reports. Main thread only.
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

#include "host/panel/kit/image.h"

class QMouseEvent;
class QWidget;

namespace console {

template <class Self, class Value>
class TrackCtrlBarCore {
public:
    using PositionEvent = std::function<void(Self& Sender, Value Value_i)>;

    TrackCtrlBarCore();
    ~TrackCtrlBarCore();
    TrackCtrlBarCore(const TrackCtrlBarCore&) = delete;
    TrackCtrlBarCore& operator=(const TrackCtrlBarCore&) = delete;

    QWidget* Parent() const;
    void SetParent(QWidget* parent);
    bool Visible() const;
    void SetVisible(bool visible);
    int32_t Left() const;
    void SetLeft(int32_t left);
    int32_t Top() const;
    void SetTop(int32_t top);
    int32_t Width() const;
    void SetWidth(int32_t width);
    int32_t Height() const;

    bool LockPositionEvent_b8p = false;
    QString ImageResourceName_ScrollBar_Back_s16p() const { return backName_; }
    void SetImageResourceName_ScrollBar_Back_s16p(const QString& name);

    PositionEvent OnPositionChange;
    int32_t Tag_n32c = 0;
    void* Data_pc = nullptr;

    // The pieces, for the owner's layout and for tests.
    panel::TImage& Pat() { return *pat_; }
    panel::TImage& BarBack() { return *back_; }
    panel::TImage& BarFront() { return *front_; }

protected:
    Value min() const { return min_; }
    Value max() const { return max_; }
    Value position() const { return position_; }
    void setMin(Value v);
    void setMax(Value v);
    void setPosition(Value v);

private:
    int32_t halfKnob() const { return pat_->width() / 2; }
    int32_t barLeft() const { return back_->x(); }
    int32_t barWidth() const { return back_->width(); }
    void placeKnob();
    void toLeftEnd();
    void restack();
    void rebuildPictures();
    void setFilled(int32_t width);
    void knobTo(int32_t knobLeft);  // a user's move: value and event follow
    void bindMouse();
    void barReleased(QMouseEvent& event);
    void fire();

    QPointer<panel::TImage> pat_;
    QPointer<panel::TImage> back_;
    QPointer<panel::TImage> front_;
    Value min_ = 0;
    Value max_ = 0;
    Value position_ = 0;
    QPoint mousePoint_;
    bool held_ = false;
    bool visible_ = true;  // a new control shows once it has a parent
    QString backName_ = QStringLiteral("ScrollBar_1");
};

class TTrackCtrlBar_64 : public TrackCtrlBarCore<TTrackCtrlBar_64, int64_t> {
public:
    using FIntValueChangeEvent_64 = PositionEvent;
    int64_t Min_n64p() const { return min(); }
    void SetMin_n64p(int64_t v) { setMin(v); }
    int64_t Max_n64p() const { return max(); }
    void SetMax_n64p(int64_t v) { setMax(v); }
    int64_t Position_n64p() const { return position(); }
    void SetPosition_n64p(int64_t v) { setPosition(v); }
};

class TTrackCtrlBar : public TrackCtrlBarCore<TTrackCtrlBar, int32_t> {
public:
    using FIntValueChangeEvent = PositionEvent;
    int32_t Min_n32p() const { return min(); }
    void SetMin_n32p(int32_t v) { setMin(v); }
    int32_t Max_n32p() const { return max(); }
    void SetMax_n32p(int32_t v) { setMax(v); }
    int32_t Position_n32p() const { return position(); }
    void SetPosition_n32p(int32_t v) { setPosition(v); }
};

extern template class TrackCtrlBarCore<TTrackCtrlBar_64, int64_t>;
extern template class TrackCtrlBarCore<TTrackCtrlBar, int32_t>;

}  // namespace console
