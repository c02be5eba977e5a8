/*
 * Ties the play, speed, track and sound controls of a player strip to one state and one speed.
 * Clicks go through SetState and SetSpeed_f32p, the same calls a host uses, which update the
 * pictures first and then tell the host through its callbacks. Transparent-to-logic hit areas lie
 * over the buttons and repeat their actions, so layoutStrip has to move them along with the
 * buttons. The speed is kept on one of the fixed steps, which the slower and faster clicks walk
 * one at a time.
 */
#include "players/media/playctrl/media_play_controler.h"

#include <QPainter>

#include <algorithm>
#include <iterator>

namespace playctrl {
namespace {

constexpr int32_t kInitialWidth = 400;
constexpr int32_t kRowGap = 8;
constexpr int32_t kButtonGap = 32;
constexpr int32_t kHintGap = 4;

struct SpeedHint {
    float speed;
    const char* picture;
};
// Speeds are compared exactly with these values, which a float holds without rounding. A speed
// without a row here leaves the previous picture in place.
constexpr SpeedHint kSpeedHints[] = {
    {0.25f, "SpeedHint_14"}, {0.5f, "SpeedHint_12"}, {1.0f, "SpeedHint_1"}, {2.0f, "SpeedHint_2"}, {4.0f, "SpeedHint_4"},
};

}  // namespace

// Rounds up to the next step and relies on kSpeedSteps being in ascending order: with 1 and 2 as
// neighbours, 1.3 becomes 2. Anything above the last step becomes the last step.
float speedStep(float speed) {
    for (float step : kSpeedSteps)
        if (speed <= step) return step;
    return kSpeedSteps[std::size(kSpeedSteps) - 1];
}

TMediaPlayControler::TMediaPlayControler(QWidget* parent)
    : QWidget(parent),
      SpeedHint_Image_tm(new TImage(this)),
      Play_Image_tm(new TImage(this)),
      Slow_Image_tm(new TImage(this)),
      Fast_Image_tm(new TImage(this)),
      TrackCtrlBar_tm(std::make_unique<TTrackCtrlBar>(this)),
      SoundControler_tm(std::make_unique<TSoundControler>(this)),
      Play_BG_Image_tm(new TImage(this)),
      Slow_BG_Image_tm(new TImage(this)),
      Fast_BG_Image_tm(new TImage(this)),
      Sound_BG_Image_tm(new TImage(this)) {
    // Set up before the layout, which works from the pictures' widths and heights.
    for (auto* p : {SpeedHint_Image_tm, Play_Image_tm, Slow_Image_tm, Fast_Image_tm}) p->SetAutoSize_b8p(true);
    SpeedHint_Image_tm->LoadFromResourceName("SpeedHint_1");
    wireButton(Play_Image_tm, "Play_1", "Play_2", [this] { clickPlay(); });
    wireButton(Slow_Image_tm, "Slow_1", "Slow_2", [this] { clickSlower(); });
    wireButton(Fast_Image_tm, "Fast_1", "Fast_2", [this] { clickFaster(); });
    // The hit areas lie over the buttons and act for them.
    Play_BG_Image_tm->OnClick = [this] { clickPlay(); };
    Slow_BG_Image_tm->OnClick = [this] { clickSlower(); };
    Fast_BG_Image_tm->OnClick = [this] { clickFaster(); };
    Sound_BG_Image_tm->OnClick = [this] { SoundControler_tm->Sound_OnClick(); };
    Sound_BG_Image_tm->OnMouseEnter = [this] { SoundControler_tm->Sound_OnMouseEnter(); };
    Sound_BG_Image_tm->OnMouseLeave = [this] { SoundControler_tm->Sound_OnMouseLeave(); };
    TrackCtrlBar_tm->SetLeft_n32p(0);
    TrackCtrlBar_tm->SetTop_n32p(0);
    TrackCtrlBar_tm->SetWidth_n32p(kInitialWidth);
    // The height is the track bar, a gap, the play picture and a gap: a bar of 20 and a picture of
    // 32 give 20 + 8 + 32 + 8 = 68.
    resize(kInitialWidth, TrackCtrlBar_tm->Height_n32p() + kRowGap + Play_Image_tm->height() + kRowGap);
    // Called directly because Qt holds back the resize event of a widget that is not shown yet.
    layoutStrip();
}

TMediaPlayControler::~TMediaPlayControler() = default;

void TMediaPlayControler::wireButton(TImage* picture, const QString& normal, const QString& hovered,
                                     std::function<void()> click) {
    picture->LoadFromResourceName(normal);
    picture->setHoverResourceName(hovered);
    picture->OnClick = std::move(click);
}

void TMediaPlayControler::SetState(int32_t state) {
    // An unchanged state is dropped too, so repeating a call raises no event. The range test needs
    // kStopped to be the lowest state and kPaused the highest.
    if (state == State_e32m || state < kStopped || state > kPaused) return;
    const int32_t old = State_e32m;
    State_e32m = state;
    if (state == kStopped) {
        // Set directly, since SetSpeed_f32p refuses to act while stopped; OnSpeedChange_fp is
        // therefore not called for this return to 1.
        Speed_f32m = 1;
        TrackCtrlBar_tm->SetMax_n64p(TrackCtrlBar_tm->Min_n64p());
        SoundControler_tm->SetSound_b8p(false);
    }
    showPlayPicture();
    showSpeedHint();
    // LockPlayEvent_b8m holds back only the callback; the state and pictures have changed already,
    // and a handler sees the new state.
    if (!LockPlayEvent_b8m && OnPlayChange_fp) OnPlayChange_fp(old, state);
}

// Ignored while stopped. The value is moved to a step before it is compared, so two requests that
// land on the same step raise one event at most.
void TMediaPlayControler::SetSpeed_f32p(float speed) {
    if (State_e32m == kStopped) return;
    const float step = speedStep(speed);
    const bool changed = step != Speed_f32m;
    Speed_f32m = step;
    showSpeedHint();
    if (changed && OnSpeedChange_fp) OnSpeedChange_fp(step);
}

// Both stopped and paused lead to playing; a click does not stop.
void TMediaPlayControler::clickPlay() { SetState(State_e32m == kPlaying ? kPaused : kPlaying); }

void TMediaPlayControler::clickSlower() {
    // Exact search works because Speed_f32m is either 1 or a value taken from kSpeedSteps. At the
    // slowest step, or if the value is not found, the click does nothing.
    const auto at = std::find(std::begin(kSpeedSteps), std::end(kSpeedSteps), Speed_f32m);
    if (at == std::begin(kSpeedSteps) || at == std::end(kSpeedSteps)) return;
    SetSpeed_f32p(*(at - 1));
}

void TMediaPlayControler::clickFaster() {
    const auto at = std::find(std::begin(kSpeedSteps), std::end(kSpeedSteps), Speed_f32m);
    // The test for not found comes first, as at + 1 would otherwise step past the end of the
    // array.
    if (at == std::end(kSpeedSteps) || at + 1 == std::end(kSpeedSteps)) return;
    SetSpeed_f32p(*(at + 1));
}

// The button shows what a click will do, not the current state: the pause picture while playing.
void TMediaPlayControler::showPlayPicture() {
    const bool playing = State_e32m == kPlaying;
    Play_Image_tm->LoadFromResourceName(playing ? "Pause_1" : "Play_1");
    Play_Image_tm->setHoverResourceName(playing ? "Pause_2" : "Play_2");
}

void TMediaPlayControler::showSpeedHint() {
    for (const auto& hint : kSpeedHints)
        if (hint.speed == Speed_f32m) SpeedHint_Image_tm->LoadFromResourceName(hint.picture);
}

void TMediaPlayControler::SetAlphaBlendValue_u8p(uint8_t alpha) {
    fill_.setAlpha(alpha);
    update();
}

// Replaces the opacity as well, so SetAlphaBlendValue_u8p has to be called after this one to keep
// its value.
void TMediaPlayControler::setFillColor(QColor color) {
    fill_ = color;
    update();
}

void TMediaPlayControler::layoutStrip() {
    TrackCtrlBar_tm->SetLeft_n32p(0);
    TrackCtrlBar_tm->SetTop_n32p(0);
    TrackCtrlBar_tm->SetWidth_n32p(width());
    TrackCtrlBar_tm->SetVisible_b8p(true);
    // The total width of the button row, used to centre it. With pictures of 32, 24, 30 and 24 and
    // a sound part of 80, row is 262; in a strip of 400 the play button starts at 69 and the slow
    // button at 69 + 32 + 32 = 133. A strip narrower than the row gives a negative start, cutting
    // it at both ends.
    const int32_t row = Play_Image_tm->width() + kButtonGap + Slow_Image_tm->width() + kHintGap +
                        SpeedHint_Image_tm->width() + kHintGap + Fast_Image_tm->width() + kButtonGap +
                        SoundControler_tm->Width_n32p();
    const int32_t y = TrackCtrlBar_tm->Height_n32p() + kRowGap;
    Play_Image_tm->move((width() - row) / 2, y);
    // QRect::right() is the last column inside the rectangle, hence the + 1 before each gap.
    Slow_Image_tm->move(Play_Image_tm->geometry().right() + 1 + kButtonGap, y);
    SpeedHint_Image_tm->move(Slow_Image_tm->geometry().right() + 1 + kHintGap, y + 1);
    Fast_Image_tm->move(SpeedHint_Image_tm->geometry().right() + 1 + kHintGap, y);
    SoundControler_tm->SetLeft_n32p(Fast_Image_tm->geometry().right() + 1 + kButtonGap);
    SoundControler_tm->SetTop_n32p(y);
    // Copied after the buttons have moved; earlier, the areas would catch clicks at the old
    // places.
    Play_BG_Image_tm->setGeometry(Play_Image_tm->geometry());
    Slow_BG_Image_tm->setGeometry(Slow_Image_tm->geometry());
    Fast_BG_Image_tm->setGeometry(Fast_Image_tm->geometry());
    Sound_BG_Image_tm->setGeometry(SoundControler_tm->Sound_tm->geometry());
    // Raised above their siblings so that the mouse reaches them and not the buttons below.
    for (auto* area : {Play_BG_Image_tm, Slow_BG_Image_tm, Fast_BG_Image_tm, Sound_BG_Image_tm}) area->raise();
}

void TMediaPlayControler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
}

void TMediaPlayControler::resizeEvent(QResizeEvent*) {
    layoutStrip();
    // Called after the layout, so a handler finds the controls at their new positions.
    if (OnResize) OnResize();
}

void TMediaPlayControler::enterEvent(QEnterEvent*) {
    if (OnMouseEnter) OnMouseEnter();
}

}  // namespace playctrl
