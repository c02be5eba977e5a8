#pragma once
// clipdeck's main form: a frameless strip docked along the bottom edge of the
// viewer's window, holding the play controller. The engine draws straight into
// the viewer's window (X clips it around the strip); the link threads reach the
// form only by posted messages and the atomics of TClipFormState.
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/messages.h"
#include "players/media/clipdeck/clip_command_line.h"
#include "players/media/cliplink/clip_link.h"
#include "players/media/engine/av_player.h"
#include "players/media/playctrl/media_play_controler.h"
#include "players/media/playctrl/strip_auto_hide.h"

namespace clipdeck {

struct ClipFormOptions {
    cliplink::ClipLinkPorts ports;
    // How the process ends; default _exit(0) without clean-up.
    std::function<void()> terminate;
};

class TMainForm : public QWidget {
public:
    TMainForm(const ClipArgs& args, ClipFormOptions options = {});
    ~TMainForm() override;

    void DoDock();
    void UnDock();
    // False when the file does not open.
    bool StartPlay();
    void StopPlay();
    void ShowControler();
    void HideControler();
    void TerminateApplication();

    playctrl::TMediaPlayControler& controler() { return *MediaPlayControler_tc; }
    mediaengine::TAVF_Player& player() { return *Player_tc; }
    cliplink::TClipFormState& formState() { return state_; }
    bool Docked_b8p() const { return Docked_b8m; }
    // Seeks the engine was told to make by the pending-seek timer.
    uint64_t seeksMade() const { return seeksMade_; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void wireControler();
    void onPlayChange(int32_t oldState, int32_t newState);
    void onSpeedChange(float speed);
    void onPlayStatus(int32_t status);
    void onControllerMessage(uint32_t wParam, int32_t lParam);
    void onPlayMessage(uint32_t wParam, int32_t lParam);
    void onPlayPosTimer();
    void onSeekTimer();
    void relayout();
    void publishState();
    void endLink();
    void copyPositionToControler(int64_t position);
    std::optional<platform::WindowSize> viewerClientSize() const;

    const ClipArgs args_;
    const ClipFormOptions options_;
    platform::MessageTable table_{"clipdeck"};
    cliplink::TClipFormState state_;
    playctrl::TMediaPlayControler* MediaPlayControler_tc = nullptr;
    playctrl::TStripAutoHide* autoHide_ = nullptr;
    std::unique_ptr<mediaengine::TAVF_Player> Player_tc;
    std::unique_ptr<cliplink::TClipLink> link_;
    QWindow* playWindow_ = nullptr;  // the viewer's, as a foreign window
    QTimer PlayPosTimer_tc;  // 500 ms: position and auto-hide
    QTimer Timer1;           // 50 ms once: the strip to the recorded size
    QTimer Timer3;           // 200 ms: the pending seek
    int64_t Timer3Tag_n64m = -1;
    int64_t CurrentPos_n64m = 0;
    bool Docked_b8m = false;
    bool terminating_ = false;
    bool linkEnded_ = false;
    uint64_t seeksMade_ = 0;
};

}  // namespace clipdeck
