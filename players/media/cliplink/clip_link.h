#pragma once
// The media player's two link threads. The registration and status thread
// watches that the host still runs, registers with the sub-controller and the
// control server while their windows exist and sends them the play status
// about twice a second. The heartbeat and command thread tells each present
// peer every 5 s that the player lives, from a socket of its own per peer
// (peers answer with their commands to the address a heartbeat came from),
// reads their commands and watches the viewer window's client size. Both reach
// the form only by posted events and the atomics of TClipFormState.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/net/udp_client.h"
#include "platform/window_painter.h"
#include "players/media/cliplink/clip_commands.h"
#include "players/media/cliplink/clip_link_messages.h"

namespace cliplink {

// Fields the form and the link share; each is written by one side only.
class TClipFormState {
public:
    // Written by the link, read by the form's seek timer.
    std::atomic<int64_t> ToPosition_n64m{0};
    // Written by the form.
    std::atomic<bool> seekPending{false};
    std::atomic<bool> audioOpen{false};
    std::atomic<bool> Docked_b8m{false};
    std::atomic<int64_t> durationMs{0};
    std::atomic<int64_t> positionMs{0};
    std::atomic<float> speed{1};
    std::atomic<int32_t> state{0};
    std::atomic<bool> sound{false};
    std::atomic<uint8_t> volume{0};

    RClipPlayStatus status() const;
    ClipFormFacts facts() const { return {audioOpen.load(), seekPending.load()}; }
    // PlayWindowClientRect_rm, written by the link: the size it last saw.
    platform::WindowSize recordedClientSize() const;
    void recordClientSize(platform::WindowSize size);

private:
    std::atomic<uint64_t> recordedClientSize_{0};
};

struct ClipLinkPorts {
    uint16_t host = kHostPort;
    uint16_t subController = kSubControllerPort;
    uint16_t controlServer = kControlServerPort;
};

struct ClipLinkSetup {
    QObject* form = nullptr;  // takes kMsgClipQuit, kMsgClipController, kMsgClipPlay
    uint64_t formWindow = 0;
    uint64_t viewerId = 0;
    uint64_t userData = 0;
    uint8_t volume = 0;  // of the command line: every heartbeat reports it
    std::u16string mediaFile;
    // The viewer window's client size now (nullopt: gone); called by the link thread.
    std::function<std::optional<platform::WindowSize>()> viewerClientSize;
    // Ends the process when the form ignores the watchdog's quits; default TerminateApplication.
    std::function<void()> terminate;
    ClipLinkPorts ports;
};

class TClipLink {
public:
    TClipLink(TClipFormState& form, ClipLinkSetup setup);
    // Stops and joins both threads (within one wait of theirs, at most 2 s).
    ~TClipLink();
    TClipLink(const TClipLink&) = delete;
    TClipLink& operator=(const TClipLink&) = delete;

    // Each does nothing while its thread runs.
    void StartInterflow();
    void StartReceiveMsgHeart();
    void StopInterflow();
    // Tells the registered peers the player ends, then stops the heartbeat and command thread.
    void SendQuitNotice();
    // Main thread, whenever the controller's sound or volume changes.
    void SendVolumeValueToQDMX(bool sound, uint8_t volume);

    std::atomic<bool> Ready_QFW_Interflow_b8m{false};
    std::atomic<bool> Ready_BXOG_Interflow_b8m{false};
    std::atomic<bool> Ready_QFW_ReceiveMsg_b8m{false};
    std::atomic<bool> Ready_BXOG_ReceiveMsg_b8m{false};
    std::atomic<uint64_t> ControlerID_QFW_u64m{0};
    std::atomic<uint64_t> ControlerPlayHandle_QFW_u64m{0};
    std::atomic<uint64_t> ID_BXOG_u64m{0};

    uint64_t dropped() const { return dropped_.load(); }

private:
    struct Interflow;
    struct ReceiveMsgHeart;

    void InterflowExecute(Interflow& self);
    bool hostCheckFails(Interflow& self, int& failures);
    void RegisterToQFW(Interflow& self);
    void RegisterToBXOG(Interflow& self);
    int SendPlayStatus(Interflow& self);

    void ReceiveMsgHeartExecute(ReceiveMsgHeart& self);
    void SendHeart(ReceiveMsgHeart& self);
    // False after the host's quit.
    bool readCommand(ReceiveMsgHeart& self, TClipFormState& form, TClientSocket_UDP& socket, EClipPeer from,
                     int32_t minBytes);
    void watchClientRect();

    void post(int message, uint32_t wParam, int32_t lParam);
    void send(TClientSocket_UDP& socket, uint16_t port, const std::vector<uint8_t>& bytes);

    TClipFormState& form_;
    const ClipLinkSetup setup_;
    TClientSocket_UDP ClientSocket_tm;  // volume reports, main thread
    std::unique_ptr<Interflow> interflow_;
    std::unique_ptr<ReceiveMsgHeart> receiveMsgHeart_;
    std::atomic<bool> interflowRunning_{false};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace cliplink
