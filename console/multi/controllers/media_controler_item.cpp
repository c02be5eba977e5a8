/*
 * Builds and runs the tile of one media player: thumbnail, name, play and speed buttons, track bar
 * and sound control. Button clicks and the owner's pushed values go through the same setters,
 * which store the value, redraw the tile and then raise the owner's event, so an owner applying a
 * push has to mute its handlers itself. The play state gates the rest: speed and sound writes are
 * dropped while the tile is stopped. Events of the track bar and sound control pass straight on to
 * the owner's handlers.
 */
#include "console/multi/controllers/media_controler_item.h"

#include <QFont>
#include <QMouseEvent>

#include <array>
#include <cmath>

#include "console/controls/skin.h"
#include "console/controls/sound_controler.h"
#include "console/controls/track_ctrl_bar.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"

namespace console {
namespace {

// Must stay in ascending order: the search takes the first step not below the speed, and the slow
// and fast buttons move by one index.
constexpr std::array<RSpeedStep, 5> kSpeeds{{
    {0.25f, "SpeedHint_14"},
    {0.5f, "SpeedHint_12"},
    {1.0f, "SpeedHint_1"},
    {2.0f, "SpeedHint_2"},
    {4.0f, "SpeedHint_4"},
}};
constexpr int kButtonSize = 32;
constexpr int kStepButtonSize = 24;
constexpr int kHintWidth = 120;
constexpr int kHintHeight = 36;

// Rounds up to a step: 0.3 gives 0.5 and 1.5 gives 2.0. Anything at or below 0.25 gives the first
// step, anything above 4.0 the last. NaN fails each comparison and would come out as 4.0, so
// callers must sort it out first.
size_t stepIndex(float speed) {
    for (size_t i = 0; i < kSpeeds.size(); ++i)
        if (speed <= kSpeeds[i].speed) return i;
    return kSpeeds.size() - 1;
}

QString fileNamePart(const QString& name) {
    // Both separators count, whatever the platform. Without one, lastIndexOf gives -1 and the cut
    // starts at 0, which keeps the whole name.
    const int cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    return name.mid(cut + 1);
}

}  // namespace

RSpeedStep snapSpeed(float speed) { return kSpeeds[stepIndex(speed)]; }

// A speed between steps is rounded up before the move, so 1.5 counts as 2.0 and gives 1.0. The
// lowest step gives itself.
float slowerSpeed(float speed) {
    const size_t i = stepIndex(speed);
    return kSpeeds[i == 0 ? 0 : i - 1].speed;
}

// Rounds up first as well: 1.5 counts as 2.0 and gives 4.0. The highest step gives itself.
float fasterSpeed(float speed) {
    const size_t i = stepIndex(speed);
    return kSpeeds[std::min(i + 1, kSpeeds.size() - 1)].speed;
}

TMediaPlayControlerItem::TMediaPlayControlerItem(QWidget* parent)
    : TControlerItem(QStringLiteral("VideoCtrl_Item"), parent),
      TrackCtrlBar_tm(std::make_unique<TTrackCtrlBar_64>()),
      SoundControler_tm(std::make_unique<TSoundControler>()) {
    TitlePlay_Panel_tm = new panel::TPanel(this);
    TitlePlay_Panel_tm->SetColor(0);
    TitlePlay_Panel_tm->CutCorner_X_n32p = 5;
    TitlePlay_Panel_tm->CutCorner_Y_n32p = 5;
    TitlePlay_Panel_tm->SetCutCorner_b8p(true);
    TitlePlay_Panel_tm->show();
    TitleImage_Image_tm = new panel::TImage(TitlePlay_Panel_tm);
    TitleImage_Image_tm->SetStretch(true);
    setThumbnail(TitleImage_Image_tm);
    Name_Label_tm = new panel::TLabel(this);
    Name_Label_tm->SetTransparent(true);
    Name_Label_tm->setFont(QFont(QStringLiteral("Tahoma"), 10));
    Name_Label_tm->setStyleSheet(QStringLiteral("color: white"));
    Name_Label_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SpeedHint_Image_tm = new panel::TImage(this);
    SpeedHint_Image_tm->resize(kHintWidth, kHintHeight);
    SpeedHint_Image_tm->SetStretch(true);
    passMouseThrough({TitlePlay_Panel_tm, TitleImage_Image_tm, Name_Label_tm, SpeedHint_Image_tm});
    Play_Image_tm = new panel::TImage(this);
    Play_Image_tm->resize(kButtonSize, kButtonSize);
    // The step buttons are made after the hint picture because Qt stacks later siblings on top,
    // and layOut places both within the hint's bounds.
    Slow_Image_tm = new panel::TImage(this);
    Slow_Image_tm->resize(kStepButtonSize, kStepButtonSize);
    Fast_Image_tm = new panel::TImage(this);
    Fast_Image_tm->resize(kStepButtonSize, kStepButtonSize);
    for (panel::TImage* button : {Play_Image_tm, Slow_Image_tm, Fast_Image_tm}) button->SetStretch(true);
    bindButton(Play_Image_tm, QString(), [this] { PlayClick(); });
    bindButton(Slow_Image_tm, QStringLiteral("Player_Slow"), [this] { SlowClick(); });
    bindButton(Fast_Image_tm, QStringLiteral("Player_Fast"), [this] { FastClick(); });
    TrackCtrlBar_tm->SetParent(this);
    SoundControler_tm->SetParent(this);
    bindBarEvents();
    // Comes last, as it writes to the bars, the play button and the hint made above.
    resetState();
}

TMediaPlayControlerItem::~TMediaPlayControlerItem() = default;

// Bound once for the tile's life. The owner's handlers are looked up at each event, so they can be
// set, replaced or cleared at any time without binding again.
void TMediaPlayControlerItem::bindBarEvents() {
    TrackCtrlBar_tm->OnPositionChange = [this](TTrackCtrlBar_64&, int64_t position) {
        if (OnPositionChange) OnPositionChange(*this, position);
    };
    SoundControler_tm->OnSoundChange = [this](TSoundControler&, bool on) {
        if (OnSoundChange) OnSoundChange(*this, on);
    };
    SoundControler_tm->OnVolumeChange = [this](TSoundControler&, int32_t volume) {
        if (OnVolumeChange) OnVolumeChange(*this, volume);
    };
}

// A button shows _1 normally, _2 under the pointer and after a release, _3
// while pressed; the play button's base follows the state.
void TMediaPlayControlerItem::bindButton(panel::TImage* button, const QString& base, std::function<void()> click) {
    const auto face = [this, button, base](int n) {
        // The play button ignores base; its picture is worked out at each change of face, so a
        // hover after a state change shows the right symbol.
        if (button == Play_Image_tm) showPlayButton(n);
        else loadSkin(*button, base + QStringLiteral("_%1").arg(n));
    };
    face(1);
    button->OnMouseEnter = [face](panel::TImage&) { face(2); };
    button->OnMouseLeave = [face](panel::TImage&) { face(1); };
    button->OnMouseDown = [face](panel::TImage&, QMouseEvent& e) {
        // Other mouse buttons leave the face as it is, though a release of any button returns it
        // to _2.
        if (e.button() == Qt::LeftButton) face(3);
    };
    button->OnMouseUp = [face](panel::TImage&, QMouseEvent&) { face(2); };
    button->OnClick = [click](panel::TImage&) { click(); };
}

QString TMediaPlayControlerItem::PlayPictureBase() const {
    return State_e32m == kStatePlaying ? QStringLiteral("Player_Pause") : QStringLiteral("Player_Play");
}

void TMediaPlayControlerItem::showPlayButton(int face) {
    playFace_ = face;
    loadSkin(*Play_Image_tm, PlayPictureBase() + QStringLiteral("_%1").arg(face));
}

void TMediaPlayControlerItem::showSpeedHint(const char* name) {
    speedHint_ = QString::fromLatin1(name);
    loadSkin(*SpeedHint_Image_tm, speedHint_);
}

void TMediaPlayControlerItem::resetState() {
    // Written directly rather than through SetPlayState, so a reset raises no play event.
    State_e32m = kStateStopped;
    Speed_f32m = 1.0f;
    LockPlayEvent_b8p = false;
    TrackCtrlBar_tm->SetMax_n64p(0);
    TrackCtrlBar_tm->SetMin_n64p(0);
    SoundControler_tm->SetSound_b8p(false);
    // The volume control tells every write; nothing listens during a reset.
    auto volumeEvent = std::move(SoundControler_tm->OnVolumeChange);
    // A moved-from std::function is valid but its content is unspecified, so it is emptied
    // explicitly before the write below.
    SoundControler_tm->OnVolumeChange = nullptr;
    SoundControler_tm->SetVolume_u8p(0);
    SoundControler_tm->OnVolumeChange = std::move(volumeEvent);
    showPlayButton(1);
    showSpeedHint("SpeedHint_1");
}

// The handlers from bindBarEvents stay in place; they find these empty and do nothing.
void TMediaPlayControlerItem::clearOwnerHandlers() {
    OnPlayChange = nullptr;
    OnSpeedChange = nullptr;
    OnPositionChange = nullptr;
    OnSoundChange = nullptr;
    OnVolumeChange = nullptr;
}

void TMediaPlayControlerItem::SetPlayState(int32_t state) {
    if (state == State_e32m) return;
    const int32_t old = State_e32m;
    State_e32m = state;
    // A state outside the stopped to paused range is stored, but neither redraws the tile nor
    // raises an event.
    if (state < kStateStopped || state > kStatePaused) return;
    if (state == kStateStopped) {
        // Stopping puts the speed back to 1.0 without a speed event, and closes the range by
        // drawing its maximum down to the minimum. The volume is kept.
        Speed_f32m = 1.0f;
        TrackCtrlBar_tm->SetMax_n64p(TrackCtrlBar_tm->Min_n64p());
        SoundControler_tm->SetSound_b8p(false);
        showSpeedHint("SpeedHint_1");
    }
    showPlayButton(1);
    // Raised last, so a handler that reads the tile sees the new state. LockPlayEvent_b8p mutes
    // this event only.
    if (!LockPlayEvent_b8p && OnPlayChange) OnPlayChange(*this, old, state);
}

void TMediaPlayControlerItem::SetSpeed_f32p(float speed) {
    // A speed that is no number says nothing about the player.
    if (State_e32m == kStateStopped || std::isnan(speed)) return;
    const RSpeedStep step = snapSpeed(speed);
    // The hint is redrawn even if the step stays the same; the event below needs a real change and
    // reports the step, not the speed asked for. At 2.0, a call with 1.5 redraws the hint and
    // tells no one.
    showSpeedHint(step.hint);
    if (step.speed == Speed_f32m) return;
    Speed_f32m = step.speed;
    if (OnSpeedChange) OnSpeedChange(*this, step.speed);
}

void TMediaPlayControlerItem::PlayClick() {
    // Both stopped and paused lead to playing. The tile changes at once, without waiting for the
    // player to confirm.
    SetPlayState(State_e32m == kStatePlaying ? kStatePaused : kStatePlaying);
}

void TMediaPlayControlerItem::SlowClick() {
    // At the end of the scale the click ends here, and while stopped SetSpeed_f32p drops it.
    if (Speed_f32m <= kSpeeds.front().speed) return;
    SetSpeed_f32p(slowerSpeed(Speed_f32m));
}

void TMediaPlayControlerItem::FastClick() {
    if (Speed_f32m >= kSpeeds.back().speed) return;
    SetSpeed_f32p(fasterSpeed(Speed_f32m));
}

bool TMediaPlayControlerItem::Sound_b8p() const { return SoundControler_tm->Sound_b8p(); }

void TMediaPlayControlerItem::SetSound_b8p(bool on) {
    // Sound can change only while playing or paused, so a caller that sets both must set the state
    // first.
    if (State_e32m != kStatePlaying && State_e32m != kStatePaused) return;
    if (on != SoundControler_tm->Sound_b8p()) SoundControler_tm->SetSound_b8p(on);
}

uint8_t TMediaPlayControlerItem::Volume_u8p() const { return SoundControler_tm->Volume_u8p(); }
// Unlike the sound switch, the volume is passed on in any state, even when it is unchanged.
void TMediaPlayControlerItem::SetVolume_u8p(uint8_t volume) { SoundControler_tm->SetVolume_u8p(volume); }

void TMediaPlayControlerItem::SetName_s16p(const QString& name) {
    // The full name is kept for the owner; the label shows only the file part.
    Name_s16m = name;
    Name_Label_tm->setText(fileNamePart(name));
}

int64_t TMediaPlayControlerItem::Min_n64p() const { return TrackCtrlBar_tm->Min_n64p(); }
void TMediaPlayControlerItem::SetMin_n64p(int64_t v) { TrackCtrlBar_tm->SetMin_n64p(v); }
int64_t TMediaPlayControlerItem::Max_n64p() const { return TrackCtrlBar_tm->Max_n64p(); }
void TMediaPlayControlerItem::SetMax_n64p(int64_t v) { TrackCtrlBar_tm->SetMax_n64p(v); }
int64_t TMediaPlayControlerItem::Position_n64p() const { return TrackCtrlBar_tm->Position_n64p(); }
void TMediaPlayControlerItem::SetPosition_n64p(int64_t v) { TrackCtrlBar_tm->SetPosition_n64p(v); }

void TMediaPlayControlerItem::layOut() {
    const int w = width();
    const int h = height();
    const int frameHeight = std::max(0, h - 16);
    // The frame is 16:9, multiplied before dividing so that integer division loses less than a
    // pixel. A tile 103 high has a frame of 87 by 1392 / 9 = 154, whose right edge is at 162.
    const int frameWidth = frameHeight * 16 / 9;
    TitlePlay_Panel_tm->setGeometry(8, 8, frameWidth, frameHeight);
    TitleImage_Image_tm->setGeometry(0, 0, frameWidth, frameHeight);
    const int frameRight = 8 + frameWidth;
    // The label's bottom meets the frame's: with a height of 103 it spans 79 to 95. Widths are
    // held at 0 or more for tiles too narrow for their parts.
    Name_Label_tm->setGeometry(frameRight + 12, 8 + frameHeight - 16, std::max(0, w - 12 - frameRight - 12), 16);
    TrackCtrlBar_tm->SetLeft(frameRight);
    TrackCtrlBar_tm->SetTop(4);
    TrackCtrlBar_tm->SetWidth(std::max(0, w - 4 - frameRight));
    const int playTop = TrackCtrlBar_tm->Height() + 14;
    Play_Image_tm->move(frameRight + 16, playTop);
    const int hintLeft = Play_Image_tm->x() + Play_Image_tm->width() + 16;
    // Two pixels up centres the 36 high hint on the 32 high play button, and stepTop then puts the
    // 24 high step buttons on the same middle line.
    SpeedHint_Image_tm->move(hintLeft, playTop - 2);
    const int stepTop = SpeedHint_Image_tm->y() + (kHintHeight - kStepButtonSize) / 2;
    Slow_Image_tm->move(hintLeft + 15, stepTop);
    Fast_Image_tm->move(hintLeft + kHintWidth - 13 - kStepButtonSize, stepTop);
    // In a tile 600 by 103 the hint starts at 162 + 16 + 32 + 16 = 226, so the volume starts at
    // 370 and is 220 wide.
    const int volumeLeft = hintLeft + kHintWidth + 24;
    SoundControler_tm->SetLeft_n32p(volumeLeft);
    SoundControler_tm->SetTop_n32p(playTop);
    SoundControler_tm->SetWidth_n32p(std::max(0, w - 10 - volumeLeft));
}

}  // namespace console
