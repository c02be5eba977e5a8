/*
 * Plays one file in the viewer's window and keeps the control strip, the engine and the link in
 * step. Posted messages mostly change the controller; its callbacks, set in wireControler, pass
 * the change to the engine, and publishState copies the outcome into state_ for the link. A posted
 * seek goes another way: its target waits in state_ until Timer3 carries it out. The widgets,
 * timers and handlers here belong to the main thread. On the way out endLink comes first, so the
 * peers are told before playback stops.
 */
#include "players/media/clipdeck/clip_main_form.h"

#include <QCursor>
#include <QResizeEvent>

#include <bit>
#include <cstdlib>
#include <filesystem>

#include "common/base/window_messages.h"
#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/text.h"
#include "platform/window_geometry.h"
#include "players/media/engine/audio_decoder.h"
#include "players/media/presenter/engine_presenter.h"
#include "sharing/base/player_watchdog.h"

namespace clipdeck {
namespace {

const platform::Log gLog{"clipdeck"};

// Takes the first step not below the asked speed, so 0.3 gives half and 1.5 gives double. This
// relies on kSteps being in ascending order.
int8_t speedCode(float speed) {
    struct Step {
        float upTo;
        int8_t code;
    };
    constexpr Step kSteps[] = {{0.25f, mediaengine::kSpeedQuarter}, {0.5f, mediaengine::kSpeedHalf},
                               {1.0f, mediaengine::kSpeedNormal},   {2.0f, mediaengine::kSpeedDouble},
                               {4.0f, mediaengine::kSpeedFourTimes}};
    for (const Step& step : kSteps)
        if (speed <= step.upTo) return step.code;
    return INT8_MIN;  // faster than the engine goes: nothing changes
}

}  // namespace

TMainForm::TMainForm(const ClipArgs& args, ClipFormOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), args_(args), options_(std::move(options)) {
    setWindowTitle(QString::fromStdString(args_.caption));
    setAttribute(Qt::WA_NativeWindow);
    resize(659, 169);
    // The link is ended while the player is still open. TerminateApplication calls endLink again,
    // which then returns at once because linkEnded_ is set.
    table_.route(kMsgClipQuit, [this](platform::MessageEvent&) {
        endLink();
        StopPlay();
        UnDock();
        TerminateApplication();
    });
    table_.route(kMsgClipController, [this](platform::MessageEvent& e) {
        onControllerMessage(static_cast<uint32_t>(e.wParam()), static_cast<int32_t>(e.lParam()));
    });
    table_.route(kMsgClipPlay, [this](platform::MessageEvent& e) {
        onPlayMessage(static_cast<uint32_t>(e.wParam()), static_cast<int32_t>(e.lParam()));
    });

    MediaPlayControler_tc = new playctrl::TMediaPlayControler(this);
    MediaPlayControler_tc->setFillColor(QColor(0, 0, 0));
    MediaPlayControler_tc->SetAlphaBlendValue_u8p(20);
    // The callbacks use Player_tc, which is created further down, so nothing may change the
    // controller's state, sound or position before that.
    wireControler();
    MediaPlayControler_tc->show();
    autoHide_ = new playctrl::TStripAutoHide(*this, *MediaPlayControler_tc,
                                             [this](bool shown) { shown ? ShowControler() : HideControler(); });

    Player_tc = std::make_unique<mediaengine::TAVF_Player>(std::make_unique<presenter::TEnginePresenter>(),
                                                           mediaengine::TAudioDecoder::Factory());
    // With the form as context object, Qt drops a queued call whose form has been destroyed in the
    // meantime.
    Player_tc->SetOnPlayStatus([this](void*, int32_t status) {
        // Engine thread: the loop goes through the main thread.
        QMetaObject::invokeMethod(this, [this, status] { onPlayStatus(status); }, Qt::QueuedConnection);
    });
    // Playback always starts in software, whatever UseHW says.
    Player_tc->SetHW_Decode_b8p(false);
    Player_tc->SetHW_FailToSoft_b8p(true);
    resize(width(), MediaPlayControler_tc->height());

    PlayPosTimer_tc.setInterval(500);
    Timer1.setInterval(50);
    // Starting a running timer begins its 50 ms anew, so a burst of size messages ends in one
    // relayout.
    Timer1.setSingleShot(true);
    Timer3.setInterval(200);
    connect(&PlayPosTimer_tc, &QTimer::timeout, this, [this] { onPlayPosTimer(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { relayout(); });
    connect(&Timer3, &QTimer::timeout, this, [this] { onSeekTimer(); });
}

// The link shares state_ and posts to the form, so it goes first, while both are still whole.
TMainForm::~TMainForm() {
    link_.reset();
    StopPlay();
}

void TMainForm::wireControler() {
    auto& c = *MediaPlayControler_tc;
    c.OnPlayChange_fp = [this](int32_t o, int32_t n) { onPlayChange(o, n); };
    c.OnSpeedChange_fp = [this](float speed) { onSpeedChange(speed); };
    // The timer restarts after the seek, so a full 500 ms pass before the engine's own position is
    // copied over the one just chosen.
    c.OnPlayPosChange_fp() = [this](int64_t) {
        PlayPosTimer_tc.stop();
        Player_tc->SetPosition_n64p(MediaPlayControler_tc->PlayPos_n64p());
        PlayPosTimer_tc.start();
    };
    c.OnSoundChange_fp() = [this](bool on) {
        const uint8_t volume = MediaPlayControler_tc->Volume_u8p();
        // Muting sets the engine to 0 but leaves the controller's volume alone: with 40 on the
        // controller, off gives the engine 0 and on gives it 40 again.
        Player_tc->SetVolume_u8p(on ? volume : 0);
        if (link_) link_->SendVolumeValueToQDMX(on, volume);
        publishState();
    };
    c.OnVolumeChange_fp() = [this](int volume) {
        Player_tc->SetVolume_u8p(static_cast<uint8_t>(volume));
        if (link_) link_->SendVolumeValueToQDMX(MediaPlayControler_tc->Sound_b8p(), static_cast<uint8_t>(volume));
        publishState();
    };
    c.OnMouseEnter = [this] {
        if (MediaPlayControler_tc->isHidden()) ShowControler();
    };
    // A dragged knob would scrub with sound: silent until it is let go.
    c.OnMouseDown_Pat_fp() = [this](auto&&...) { Player_tc->SetVolume_u8p(0); };
    c.OnMouseUp_Pat_fp() = [this](auto&&...) { Player_tc->SetVolume_u8p(MediaPlayControler_tc->Volume_u8p()); };
}

// Posted messages arrive as Qt events, so the table is asked first and QWidget gets what no route
// takes.
bool TMainForm::event(QEvent* e) {
    if (table_.dispatch(e)) return true;
    return QWidget::event(e);
}

// Docked, the controller fills the whole strip; undocked it follows the width and keeps its own
// height.
void TMainForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (Docked_b8m) MediaPlayControler_tc->setGeometry(rect());
    else MediaPlayControler_tc->setGeometry(0, 0, width(), MediaPlayControler_tc->height());
}

std::optional<platform::WindowSize> TMainForm::viewerClientSize() const {
    const auto g = platform::windowGeometry(args_.PlayWindowHandle_uim);
    if (!g) return std::nullopt;
    return platform::WindowSize{g->width, g->height};
}

// Makes the form's window a child of the viewer's. Without a native window it returns undocked,
// and Docked_b8m stays false.
void TMainForm::DoDock() {
    if (args_.PlayWindowHandle_uim == 0) return;
    resize(width(), MediaPlayControler_tc->height());
    // Headless there is no X window to dock into.
    if (platform::nativeWindowIdOf(this) == 0) return;
    // The wrapper for the foreign window is kept, so docking again after UnDock reuses it.
    if (!playWindow_) playWindow_ = QWindow::fromWinId(static_cast<WId>(args_.PlayWindowHandle_uim));
    if (!playWindow_ || !windowHandle()) return;
    windowHandle()->setParent(playWindow_);
    const auto size = viewerClientSize();
    if (size) {
        state_.recordClientSize(*size);
        // Coordinates are now relative to the viewer: in one of 800x600, a strip 40 high sits at y
        // 560 and is 800 wide.
        setGeometry(0, size->height - height(), size->width, height());
    }
    MediaPlayControler_tc->setGeometry(rect());
    Docked_b8m = true;
    state_.Docked_b8m = true;
}

// The flags fall before the window is detached, so a resize or HideControler from here on treats
// the form as free-standing.
void TMainForm::UnDock() {
    Docked_b8m = false;
    state_.Docked_b8m = false;
    if (windowHandle()) windowHandle()->setParent(nullptr);
    lower();
}

// Places the strip by the size recorded in state_, without asking the window again. Stopping
// Timer1 matters when ShowControler calls this directly: a pending run would only repeat it.
void TMainForm::relayout() {
    Timer1.stop();
    const platform::WindowSize recorded = state_.recordedClientSize();
    if (Docked_b8m) setGeometry(0, recorded.height - height(), recorded.width, height());
}

// The link is made after the file has opened, so on false link_ is still empty and endLink has
// nothing to do.
bool TMainForm::StartPlay() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(args_.MediaFileName_s16m, error)) return false;
    Player_tc->SetPlayWND_uip(args_.PlayWindowHandle_uim);
    if (!Player_tc->Open(platform::fileNameToUtf16(args_.MediaFileName_s16m))) {
        gLog.warn("%s does not open", args_.MediaFileName_s16m.c_str());
        return false;
    }
    state_.audioOpen = Player_tc->Opened_Audio_b8p();
    auto& c = *MediaPlayControler_tc;
    // Leaving kStopped is what makes onPlayChange call Play. That handler also copies the engine's
    // volume into the controller, so the volume from args_ has to be set afterwards.
    c.SetState(playctrl::kPlaying);
    c.SetMin_n64p(0);
    c.SetMax_n64p(Player_tc->Duration_n64p());
    c.SetPlayPos_n64p(0);
    c.SetSound_b8p(args_.Sound_b8m);
    c.SetVolume_u8p(args_.Volume_u8m);
    c.SetSound_b8p(args_.Sound_b8m);
    // Fills state_ before the link starts, so its first look finds this file's duration and
    // volume.
    publishState();

    cliplink::ClipLinkSetup setup;
    setup.form = this;
    setup.formWindow = platform::nativeWindowIdOf(this);
    setup.viewerId = args_.ViewerID_u64m;
    setup.userData = args_.UserData_u64m;
    setup.volume = args_.Volume_u8m;
    setup.mediaFile = platform::fileNameToUtf16(args_.MediaFileName_s16m);
    // Captures the window id by value and not the form, so the call touches no widget whichever
    // thread makes it.
    setup.viewerClientSize = [window = args_.PlayWindowHandle_uim]() -> std::optional<platform::WindowSize> {
        const auto g = platform::windowGeometry(window);
        if (!g) return std::nullopt;
        return platform::WindowSize{g->width, g->height};
    };
    setup.terminate = options_.terminate;
    setup.ports = options_.ports;
    link_ = std::make_unique<cliplink::TClipLink>(state_, std::move(setup));
    link_->StartInterflow();
    link_->StartReceiveMsgHeart();
    return true;
}

// The position timer stops first, so no tick asks a closed player for its position. Setting
// kStopped lets a later change to kPlaying go through Play again.
void TMainForm::StopPlay() {
    PlayPosTimer_tc.stop();
    if (Player_tc) {
        Player_tc->Close();
        MediaPlayControler_tc->SetState(playctrl::kStopped);
        MediaPlayControler_tc->SetSound_b8p(false);
    }
    HideControler();
}

// Any change out of kStopped starts the engine; between playing and paused only its pause flag
// moves. A change to kStopped needs no engine call here, since StopPlay has closed the player by
// then.
void TMainForm::onPlayChange(int32_t oldState, int32_t newState) {
    if (oldState == playctrl::kStopped) {
        if (Player_tc->Opened_b8p() && Player_tc->Play()) {
            MediaPlayControler_tc->SetVolume_u8p(static_cast<uint8_t>(std::min<int>(Player_tc->Volume_u8p(), 100)));
            PlayPosTimer_tc.start();
        }
    } else if (oldState == playctrl::kPaused && newState == playctrl::kPlaying) {
        Player_tc->SetPause_b8p(false);
    } else if (oldState == playctrl::kPlaying && newState == playctrl::kPaused) {
        Player_tc->SetPause_b8p(true);
    }
    publishState();
}

void TMainForm::onSpeedChange(float speed) {
    const int8_t code = speedCode(speed);
    // INT8_MIN is speedCode's mark for no matching step; the engine then keeps its present speed.
    if (code != INT8_MIN) Player_tc->SetPlaySpeed_e8p(code);
    publishState();
}

// Runs queued, so StopPlay may have closed the player since the engine reported the end; hence the
// check that it is still open.
void TMainForm::onPlayStatus(int32_t status) {
    // At the end the file starts again: it loops for as long as the player runs.
    if (status == mediaengine::kPlayStatusEnded && Player_tc->Opened_b8p()) Player_tc->SetPosition_n64p(0);
}

// lParam picks the action and wParam carries its value. The volume is capped while still 32 bits
// wide, so 300 becomes 100 and not the low byte 44.
void TMainForm::onControllerMessage(uint32_t wParam, int32_t lParam) {
    switch (lParam) {
        case 0:
        case 2: HideControler(); break;
        case 1: ShowControler(); break;
        case 3: MediaPlayControler_tc->SetVolume_u8p(static_cast<uint8_t>(std::min<uint32_t>(wParam, 100))); break;
        case 100: Timer1.start(); break;
        default: break;
    }
}

void TMainForm::onPlayMessage(uint32_t wParam, int32_t lParam) {
    auto& c = *MediaPlayControler_tc;
    switch (lParam) {
        case 0:
            if (!c.Sound_b8p()) c.SetSound_b8p(true);
            // Here only the low byte is the volume: 0x100 + 30 gives 30, and 0xFF is capped to
            // 100.
            c.SetVolume_u8p(static_cast<uint8_t>(std::min<uint32_t>(wParam & 0xFF, 100)));
            break;
        case -1:
            // Volume before sound: the volume callback sets the engine's volume whatever the sound
            // switch says, so the mute must come last to leave the engine at 0.
            c.SetVolume_u8p(static_cast<uint8_t>(std::min<uint32_t>(wParam, 100)));
            c.SetSound_b8p(false);
            break;
        case 1: c.SetState(playctrl::kPlaying); break;
        case 2: c.SetState(playctrl::kPaused); break;
        // wParam holds the bits of a float, not a number to convert: 2.0 arrives as 0x40000000.
        case 3: c.SetSpeed_f32p(std::bit_cast<float>(wParam)); break;
        case 4: {
            // The target is read from state_, as 64 bits do not fit in wParam. If the controller
            // or the engine already stands there, no seek is made.
            const int64_t target = state_.ToPosition_n64m;
            if (c.PlayPos_n64p() == target || Player_tc->Position_n64p() == target) break;
            Timer3.stop();
            PlayPosTimer_tc.stop();
            Player_tc->SetVolume_u8p(0);
            // The seek waits 200 ms, and each further message restarts the wait, so a run of
            // targets costs one seek. seekPending shows that the target may still be moved.
            Timer3.start();
            state_.seekPending = true;
            PlayPosTimer_tc.start();
            break;
        }
        default: break;
    }
    publishState();
}

// Without the lock, setting the position would run OnPlayPosChange and make the engine seek to the
// place it has just reported.
void TMainForm::copyPositionToControler(int64_t position) {
    auto& c = *MediaPlayControler_tc;
    c.SetLockPlayPosEvent_b8p(true);
    c.SetPlayPos_n64p(position);
    c.SetLockPlayPosEvent_b8p(false);
}

void TMainForm::onPlayPosTimer() {
    auto& c = *MediaPlayControler_tc;
    // While a seek is pending the knob stays put and the engine stays silent.
    if (c.State() == playctrl::kPlaying && !Timer3.isActive()) {
        copyPositionToControler(Player_tc->Position_n64p());
        // This brings the sound back after onSeekTimer has left the engine at volume 0.
        if (c.Sound_b8p()) Player_tc->SetVolume_u8p(c.Volume_u8p());
    }
    publishState();
    autoHide_->tick(QCursor::pos());
}

// Takes a copy of the target, seeks to it and then compares again. If the target moved from 2000
// to 4000 during the seek, Timer3 keeps running and its next tick goes to 4000; if not, the seek
// is done.
void TMainForm::onSeekTimer() {
    Timer3Tag_n64m = state_.ToPosition_n64m;
    Player_tc->SetVolume_u8p(0);
    Player_tc->SetPosition_n64p(Timer3Tag_n64m);
    ++seeksMade_;
    copyPositionToControler(Timer3Tag_n64m);
    if (state_.ToPosition_n64m == Timer3Tag_n64m) {
        Timer3.stop();
        Timer3Tag_n64m = -1;
        state_.seekPending = false;
    }
}

void TMainForm::ShowControler() {
    if (args_.PlayWindowHandle_uim == 0) return;
    // A docked form was hidden together with its controller, so it has to be shown first for the
    // controller to appear.
    if (Docked_b8m) show();
    MediaPlayControler_tc->show();
    if (Docked_b8m) {
        const auto now = viewerClientSize();
        if (now && *now != state_.recordedClientSize()) relayout();
    }
    CurrentPos_n64m = Player_tc->Position_n64p();
    copyPositionToControler(CurrentPos_n64m);
}

void TMainForm::HideControler() {
    if (args_.PlayWindowHandle_uim == 0) return;
    MediaPlayControler_tc->hide();
    // The strip's window would stay as a band over the bottom of the video,
    // opaque where no compositor blends it: it goes with the controller.
    if (Docked_b8m) hide();
}

// Reads widgets, so it belongs on the main thread. The copies are as fresh as the last call; while
// PlayPosTimer_tc runs, that is about 500 ms at most.
void TMainForm::publishState() {
    const auto& c = *MediaPlayControler_tc;
    state_.durationMs = Player_tc->Duration_n64p();
    state_.positionMs = Player_tc->Position_n64p();
    state_.speed = c.Speed_f32p();
    state_.state = c.State();
    state_.sound = c.Sound_b8p();
    state_.volume = c.Volume_u8p();
}

// The peers hear of the end once, whichever way it comes.
void TMainForm::endLink() {
    // Reached from the quit message and from TerminateApplication. The notice is sent before
    // StopInterflow, while the link is still running.
    if (!link_ || linkEnded_) return;
    linkEnded_ = true;
    link_->SendQuitNotice();
    link_->StopInterflow();
}

// A replaced terminate function may return, so the flag keeps a second call from ending things
// twice.
void TMainForm::TerminateApplication() {
    if (terminating_) return;
    terminating_ = true;
    endLink();
    if (options_.terminate) options_.terminate();
    else sharing::TerminateApplication();
}

}  // namespace clipdeck
