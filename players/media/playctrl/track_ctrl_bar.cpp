/*
 * Maps a value between a minimum and a maximum to pixels on a bar, and mouse movement back to a
 * value. The setters store their input and call place(), which lays out all three images from the
 * stored position. The mouse goes the other way: dragTo and clickAt move the knob, then
 * positionFromKnob derives the position from where its centre landed. barLeft_ and barWidth_
 * describe the span the knob's centre can travel, one knob width less than the outer box callers
 * set, so the knob stays inside that box at both ends.
 */
#include "players/media/playctrl/track_ctrl_bar.h"

#include <algorithm>
#include <cmath>

namespace playctrl {

TTrackCtrlBar::TTrackCtrlBar(QWidget* parent)
    : Pat_tm(new TImage(parent)), Bar_Back_tm(new TImage(parent)), Bar_Front_tm(new TImage(parent)) {
    Pat_tm->SetAutoSize_b8p(true);
    Pat_tm->LoadFromResourceName("ScrollPat_1");
    Pat_tm->setHoverResourceName("ScrollPat_2");
    for (auto* bar : {Bar_Back_tm, Bar_Front_tm}) {
        bar->setStretched(true);
        bar->LoadFromResourceName(bar == Bar_Back_tm ? "ScrollBar_1" : "ScrollBar_2");
    }
    Pat_tm->OnMouseDown = [this](Qt::MouseButton b, Qt::MouseButtons held, QPointF screen) {
        if (b == Qt::LeftButton) MousePoint_rm = screen;
        if (OnMouseDown_Pap) OnMouseDown_Pap(b, held, screen);
    };
    Pat_tm->OnMouseMove = [this](Qt::MouseButton, Qt::MouseButtons held, QPointF screen) {
        if ((held & Qt::LeftButton) && !(held & Qt::RightButton)) dragTo(screen);
    };
    Pat_tm->OnMouseUp = [this](Qt::MouseButton b, Qt::MouseButtons held, QPointF screen) {
        if (OnMouseUp_Pap) OnMouseUp_Pap(b, held, screen);
    };
    for (auto* bar : {Bar_Back_tm, Bar_Front_tm}) {
        bar->OnMouseDown = [this](Qt::MouseButton b, Qt::MouseButtons, QPointF screen) {
            if (b == Qt::LeftButton) clickAt(screen);
        };
        // The release runs the same jump as the press, so the position ends where the button is
        // let go; clickAt ignores a release outside the bar.
        bar->OnMouseUp = bar->OnMouseDown;
    }
    place();
}

void TTrackCtrlBar::SetVisible_b8p(bool on) {
    for (auto* p : {Bar_Back_tm, Bar_Front_tm, Pat_tm}) p->setVisible(on);
}

void TTrackCtrlBar::SetLeft_n32p(int32_t v) {
    // With a knob 20 wide, a left of 100 stores 110; at the minimum place() puts the knob's left
    // edge back at 100.
    barLeft_ = v + knobWidth() / 2;
    place();
}

void TTrackCtrlBar::SetTop_n32p(int32_t v) {
    top_ = v;
    place();
}

void TTrackCtrlBar::SetWidth_n32p(int32_t v) {
    barWidth_ = std::max(v, knobWidth()) - knobWidth();
    place();
}

void TTrackCtrlBar::SetMin_n64p(int64_t v) {
    if (v == Min_n64m) return;
    Min_n64m = v;
    // Keeps Min <= Max, which std::clamp in SetPosition_n64p requires.
    if (Max_n64m < v) Max_n64m = v;
    Position_n64m = Min_n64m;
    place();
}

void TTrackCtrlBar::SetMax_n64p(int64_t v) {
    if (v == Max_n64m) return;
    Max_n64m = v;
    // A maximum at or below the minimum empties the range to 0..0, so a minimum of 100 is lost
    // when the maximum is set to 50.
    if (Min_n64m >= Max_n64m) Min_n64m = Max_n64m = 0;
    Position_n64m = Min_n64m;
    place();
}

void TTrackCtrlBar::SetPosition_n64p(int64_t v) {
    if (v == Position_n64m) return;
    if (Min_n64m == Max_n64m) {
        Position_n64m = Min_n64m;
        place();
        return;
    }
    const int64_t clamped = std::clamp(v, Min_n64m, Max_n64m);
    // Catches values that clamp back to the current one: at position 100 of 0..100, setting 150
    // moves nothing and reports nothing.
    if (clamped == Position_n64m) return;
    Position_n64m = clamped;
    place();
    if (!LockPositionEvent_b8m && OnPositionChange) OnPositionChange(Position_n64m);
}

// Knob, bar and filled part from the position; the bars centred on the knob.
void TTrackCtrlBar::place() {
    const int32_t p = knobWidth();
    int32_t offset = 0;
    if (Max_n64m != Min_n64m && barWidth_ > 0) {
        const long double share = static_cast<long double>(Position_n64m - Min_n64m) /
                                  static_cast<long double>(Max_n64m - Min_n64m);
        // For position 50 in 0..200 on a bar 280 wide, the share is 0.25 and the offset 70.
        offset = static_cast<int32_t>(std::trunc(barWidth_ * share));
    }
    Pat_tm->move(barLeft_ + offset - p / 2, top_);
    const int32_t barHeight = std::max(1, Bar_Back_tm->pictureSize().height());
    const int32_t barTop = top_ + (Pat_tm->height() - barHeight) / 2;
    Bar_Back_tm->setGeometry(barLeft_, barTop, barWidth_, barHeight);
    Bar_Front_tm->setGeometry(barLeft_, barTop, std::max(0, offset), barHeight);
    Bar_Back_tm->lower();
    Pat_tm->raise();
}

void TTrackCtrlBar::placeKnobAtCentre(double centre) {
    centre = std::clamp(centre, static_cast<double>(barLeft_), static_cast<double>(barLeft_ + barWidth_));
    Pat_tm->move(static_cast<int32_t>(centre) - knobWidth() / 2, top_);
}

// The position the knob now marks; nothing to compute on a bar of no width.
void TTrackCtrlBar::positionFromKnob() {
    // Inverse of place(): a knob centre 70 pixels into a bar of 280 gives a share of 0.25, which
    // is position 50 in 0..200.
    const int32_t filled = std::max(0, knobCentre() - barLeft_);
    Bar_Front_tm->resize(filled, Bar_Front_tm->height());
    if (barWidth_ <= 0 || Max_n64m == Min_n64m) {
        Position_n64m = Min_n64m;
        return;
    }
    const long double share = static_cast<long double>(filled) / barWidth_;
    Position_n64m = static_cast<int64_t>(std::trunc(share * static_cast<long double>(Max_n64m - Min_n64m))) + Min_n64m;
}

void TTrackCtrlBar::dragTo(QPointF screen) {
    const double dx = screen.x() - MousePoint_rm.x();
    // Moved on at every event, so dx is the step since the last one, not the distance from the
    // press.
    MousePoint_rm = screen;
    if (Min_n64m == Max_n64m) {
        Position_n64m = Min_n64m;
        return;
    }
    placeKnobAtCentre(knobCentre() + dx);
    positionFromKnob();
    Pat_tm->raise();
    if (!LockPositionEvent_b8m && OnPositionChange) OnPositionChange(Position_n64m);
}

void TTrackCtrlBar::clickAt(QPointF screen) {
    QWidget* parent = Bar_Back_tm->parentWidget();
    // The bar's geometry is in its parent's coordinates, so the screen point is converted to those
    // before the comparison.
    const QPointF local = parent->mapFromGlobal(screen);
    const QRect bar = Bar_Back_tm->geometry();
    if (local.x() < bar.left() || local.x() > bar.left() + bar.width() || local.y() < bar.top() ||
        local.y() > bar.top() + bar.height())
        return;
    placeKnobAtCentre(local.x());
    positionFromKnob();
    Pat_tm->raise();
    // A click always reports, whatever the lock says.
    if (OnPositionChange) OnPositionChange(Position_n64m);
}

}  // namespace playctrl
