/*
 * Keeps a range, a position and three image widgets in step: an empty bar, a filled part and a
 * knob. A program write goes through setPosition, which clamps the value and lets placeKnob derive
 * the pixels from it. A mouse move or bar click goes through knobTo the other way, from pixels to
 * value. The geometry of the empty bar is the reference for both, so it has to be up to date
 * before either runs. The held flag links the two routes by blocking program writes during a drag.
 */
#include "console/controls/track_ctrl_bar.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "console/controls/track_geometry.h"
#include "console/controls/skin.h"

namespace console {

// The pieces are widgets, so a QApplication must exist first. They start without a parent and the
// bars without size, over the range 0..0. The mouse handlers are bound here once and stay bound
// when the parent changes.
template <class Self, class Value>
TrackCtrlBarCore<Self, Value>::TrackCtrlBarCore()
    : pat_(new panel::TImage), back_(new panel::TImage), front_(new panel::TImage) {
    pat_->SetAutoSize(true);
    loadSkin(*pat_, QStringLiteral("ScrollPat_1"));
    pat_->move(0, 0);
    back_->setGeometry(0, 0, 0, 0);
    front_->setGeometry(0, 0, 0, 0);
    bindMouse();
}

// A QPointer turns null when its widget is destroyed, and deleting null does nothing.
template <class Self, class Value>
TrackCtrlBarCore<Self, Value>::~TrackCtrlBarCore() {
    // A parent freed first has taken the pieces with it.
    delete pat_.data();
    delete back_.data();
    delete front_.data();
}

template <class Self, class Value>
QWidget* TrackCtrlBarCore<Self, Value>::Parent() const {
    return pat_->parentWidget();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetParent(QWidget* parent) {
    for (panel::TImage* piece : {back_.data(), front_.data(), pat_.data()}) {
        piece->setParent(parent);
        // Qt hides a widget when its parent changes, so the wanted state is applied again. Without
        // a parent this is skipped, as a shown widget would become a window of its own.
        if (parent) piece->setVisible(visible_);
    }
    if (!parent) {
        min_ = max_ = position_ = 0;
        LockPositionEvent_b8p = false;
        // Detaching in mid-drag would otherwise leave the flag set, and setPosition would go on
        // dropping writes.
        held_ = false;
        OnPositionChange = nullptr;
        pat_->move(0, 0);
    }
    restack();
}

template <class Self, class Value>
bool TrackCtrlBarCore<Self, Value>::Visible() const {
    return visible_;
}

// The bars go with the knob: a hidden bar without its knob would still show.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetVisible(bool visible) {
    visible_ = visible;
    // The wish is already stored, and SetParent applies it once there is a parent.
    if (!Parent()) return;
    for (panel::TImage* piece : {back_.data(), front_.data(), pat_.data()}) piece->setVisible(visible);
}

// The outer left lies half a knob before the bar, because the knob's centre may stand on the bar's
// very end. A bar at 40 with a 14 pixel knob gives 33.
template <class Self, class Value>
int32_t TrackCtrlBarCore<Self, Value>::Left() const {
    return barLeft() - halfKnob();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetLeft(int32_t left) {
    back_->move(left + halfKnob(), back_->y());
    front_->move(left + halfKnob(), front_->y());
    placeKnob();
}

template <class Self, class Value>
int32_t TrackCtrlBarCore<Self, Value>::Top() const {
    return pat_->y();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetTop(int32_t top) {
    pat_->move(pat_->x(), top);
    // Centres the bar on the knob's height: (14 - 6) / 2 puts a 6 pixel bar 4 below the top.
    back_->move(back_->x(), top + (pat_->height() - back_->height()) / 2);
    front_->move(front_->x(), top + (pat_->height() - front_->height()) / 2);
    restack();
}

template <class Self, class Value>
int32_t TrackCtrlBarCore<Self, Value>::Width() const {
    return barWidth() + pat_->width();
}

// The order matters: placeKnob and rebuildPictures read the new bar width, and SetTop comes last
// because new pictures can change the bar heights it centres by. A width below the knob's leaves a
// bar of 0. A changed width that leaves room for a bar also replaces a back picture loaded by name
// with the three-piece one.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetWidth(int32_t width) {
    if (width == Width()) return;
    back_->resize(std::max(width, pat_->width()) - pat_->width(), back_->height());
    placeKnob();
    if (barWidth() > 0) rebuildPictures();
    SetTop(Top());
}

template <class Self, class Value>
int32_t TrackCtrlBarCore<Self, Value>::Height() const {
    return pat_->height();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::SetImageResourceName_ScrollBar_Back_s16p(const QString& name) {
    backName_ = name;
    loadSkin(*back_, name);
}

// Changing the minimum sends the position back to it without an event, even if the old position
// still fits: 700 in 0..1000 becomes 100 after setMin(100). Set the range before the position.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::setMin(Value v) {
    if (v == min_) return;
    min_ = v;
    if (max_ < v) max_ = v;
    position_ = min_;
    toLeftEnd();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::setMax(Value v) {
    if (v == max_) return;
    max_ = v;
    // A maximum at or below the minimum empties the range to 0..0, which the rest of the class
    // recognises by min_ == max_.
    if (min_ >= max_) min_ = max_ = 0;
    position_ = min_;
    toLeftEnd();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::setPosition(Value v) {
    if (held_ || v == position_) return;
    // std::clamp would give the same value here; the branch goes to the left end and returns
    // without an event.
    if (min_ == max_) {
        position_ = min_;
        toLeftEnd();
        return;
    }
    const Value clamped = std::clamp(v, min_, max_);
    // Compared again after clamping, so writing 5000 while already at a maximum of 1000 stays
    // silent.
    if (clamped == position_) return;
    position_ = clamped;
    placeKnob();
    if (Parent() && !LockPositionEvent_b8p) fire();
}

// Derives knob and filled width from position_, the range and the bar's geometry, so call it after
// those are set. Position 500 in 0..1000 on a 200 pixel bar at 40 gives centre 140, knob left 133
// and 100 pixels filled.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::placeKnob() {
    const int32_t centre = barLeft() + knobCentreOffset(position_, min_, max_, barWidth());
    pat_->move(centre - halfKnob(), pat_->y());
    setFilled(centre - barLeft());
    restack();
}

// The filled part keeps its width here until the next position or width change.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::toLeftEnd() {
    pat_->move(barLeft() - halfKnob(), pat_->y());
    restack();
}

// Each raise puts its piece above the ones before, so the order of these calls leaves the knob on
// top, where it gets the mouse.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::restack() {
    back_->raise();
    front_->raise();
    pat_->raise();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::rebuildPictures() {
    const auto build = [this](panel::TImage& bar, const char* kind) {
        const QString prefix = QStringLiteral("ScrollBar_%1_").arg(QLatin1String(kind));
        const QImage picture = threePieceBar(skinPicture(prefix + "Head"), skinPicture(prefix + "Middle"),
                                             skinPicture(prefix + "Tail"), barWidth());
        // Only the height follows the picture. The width stays, because front_ is as wide as its
        // filled part while both pictures span the whole bar.
        if (bar.SetPicture(picture)) bar.resize(bar.width(), picture.height());
    };
    build(*back_, "Back");
    build(*front_, "Front");
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::setFilled(int32_t width) {
    front_->resize(std::max(0, width), front_->height());
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::knobTo(int32_t knobLeft) {
    if (min_ == max_) {
        position_ = min_;  // an empty range only re-applies its minimum
        return;
    }
    // A dx of 0 uses the drag helper just to keep the knob's centre on the bar.
    pat_->move(draggedKnobLeft(knobLeft, 0, barLeft(), barWidth(), pat_->width()), pat_->y());
    const int32_t filled = std::max(0, pat_->x() + halfKnob() - barLeft());
    setFilled(filled);
    restack();
    // The result lies between min_ and max_, so narrowing it to Value loses nothing.
    position_ = static_cast<Value>(valueAtOffset(filled, barWidth(), min_, max_));
    // The old value is not compared, so a drag fires on each accepted move, even one that leaves
    // the value the same.
    if (!LockPositionEvent_b8p) fire();
}

template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::bindMouse() {
    pat_->OnMouseDown = [this](panel::TImage&, QMouseEvent& event) {
        if (event.button() != Qt::LeftButton) return;
        held_ = true;
        // Global coordinates, because the knob moves under the cursor and a point local to it
        // would shift with it.
        mousePoint_ = event.globalPosition().toPoint();
    };
    pat_->OnMouseMove = [this](panel::TImage&, QMouseEvent& event) {
        // With the right button also down the move is skipped and mousePoint_ stays, so the next
        // accepted move covers the whole distance since.
        if (!held_ || !(event.buttons() & Qt::LeftButton) || (event.buttons() & Qt::RightButton)) return;
        const QPoint now = event.globalPosition().toPoint();
        const int32_t dx = now.x() - mousePoint_.x();
        mousePoint_ = now;
        knobTo(pat_->x() + dx);
    };
    pat_->OnMouseUp = [this](panel::TImage&, QMouseEvent& event) {
        if (event.button() == Qt::LeftButton) held_ = false;
    };
    pat_->OnMouseEnter = [](panel::TImage& knob) { loadSkin(knob, QStringLiteral("ScrollPat_2")); };
    pat_->OnMouseLeave = [](panel::TImage& knob) { loadSkin(knob, QStringLiteral("ScrollPat_1")); };
    const auto released = [this](panel::TImage&, QMouseEvent& event) { barReleased(event); };
    back_->OnMouseUp = released;
    front_->OnMouseUp = released;
}

// Both bars start at the same left, so a point in either is in the empty bar's terms.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::barReleased(QMouseEvent& event) {
    // The clicked x becomes the knob's centre: 150 on a bar at 40 asks for knob left 183. A
    // release off the empty bar, such as after sliding away, is ignored.
    const QPoint at = event.position().toPoint();
    if (!back_->rect().contains(at)) return;
    knobTo(barLeft() + at.x() - halfKnob());
}

// The cast holds because Self is the class deriving from this template, so the handler receives
// the concrete control.
template <class Self, class Value>
void TrackCtrlBarCore<Self, Value>::fire() {
    if (OnPositionChange) OnPositionChange(static_cast<Self&>(*this), position_);
}

// The member bodies live in this file, so a further control type needs its own instantiation here
// and an extern line in the header.
template class TrackCtrlBarCore<TTrackCtrlBar_64, int64_t>;
template class TrackCtrlBarCore<TTrackCtrlBar, int32_t>;

}  // namespace console
