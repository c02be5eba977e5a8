#pragma once
// The host's desktop sharers: the PCs that the share receiver (castreceiver)
// reports as logged in to it, with the settings an operator gave each
// (System/DIA/DIA.ifm), and the wall PC's own capture inputs. The manager
// keeps the receiver running (started from Bin/QWV, started again when it
// ended or its heartbeat went silent, told to end at shut-down), starts the
// sender of the wall PC's own desktop beside it when that is installed, learns its
// address from its heartbeats and sends it the start, stop and remote-input
// commands of the viewers that show shared desktops. Main thread only: the
// command port hands the receiver's messages over as its rows' handlers.
#include <netinet/in.h>

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/contents/desktop_sharer_content.h"
#include "host/contents/player_launcher.h"
#include "host/core/capture/desktop_sharer_info.h"
#include "host/core/capture/desktop_sharer_store.h"
#include "host/core/capture/video_input_manager.h"
#include "host/core/port/wall_command.h"

namespace panel {
class TInputerListView;
}
namespace viewers {
class TWindowViewerFace;
}

class TDesktopSharer_Manager : public QObject {
public:
    struct Settings {
        std::filesystem::path storeFile;              // System/DIA/DIA.ifm
        contents::TPlayerLauncher* launcher = nullptr;  // null: the receiver is not started
        std::string receiverCaption;                  // claimed by the receiver; the host finds it by it
        uint64_t hostId = 0;                          // the receiver's own id towards the senders
        // To the receiver's host-link socket, from the command port. Bytes sent or -1.
        std::function<int32_t(const sockaddr_in& to, std::span<const uint8_t> message)> sendTo;
        // The viewer a receiver's query (494) is answered with: its id and window, or nullopt.
        std::function<std::optional<std::pair<uint64_t, uint64_t>>()> activeViewer;
        // The list of sharers changed (or the inputs were named): the panel's list follows.
        std::function<void()> listChanged;
        std::chrono::milliseconds silence{std::chrono::seconds(10)};  // heartbeat silence that counts as hung
        std::chrono::milliseconds look{std::chrono::milliseconds(500)};
        std::chrono::milliseconds restartPause{std::chrono::seconds(1)};  // after an end, before the next start
    };
    TDesktopSharer_Manager(Settings settings, std::unique_ptr<TDS_VideoInputManager> inputs);
    // What a receiver's query is answered with: the face's active viewer and its window.
    static std::function<std::optional<std::pair<uint64_t, uint64_t>>()> ActiveViewerOf(viewers::TWindowViewerFace& face);
    ~TDesktopSharer_Manager() override;
    TDesktopSharer_Manager(const TDesktopSharer_Manager&) = delete;
    TDesktopSharer_Manager& operator=(const TDesktopSharer_Manager&) = delete;

    // Starts the receiver and keeps it running from now on, and the
    // screencaster once, when it is installed.
    void StartReceiver();
    // Shut-down: the receiver is told to end (800) and gets the launcher's
    // grace; the screencaster this host started is ended; nothing is started
    // again.
    void Shutdown();
    // The receiver this host started runs.
    bool ReceiverRunning() const;
    const contents::RStartedChild& Receiver() const { return receiver_; }
    size_t ReceiverStarts() const { return starts_; }
    const contents::RStartedChild& Screencaster() const { return screencaster_; }
    bool ReceiverAddressKnown() const { return peer_.sin_port != 0; }

    // The command port's rows: the receiver's heartbeat (9/6004 from 30004,
    // 32 bytes), its sharer list (1/204, whole or not at all) and its viewer
    // query (1/494, answered to the asker).
    void OnHeartbeat(const RWallCommand& message);
    bool OnSharerList(const RWallCommand& message);
    void OnViewerQuery(const RWallCommand& message);
    uint64_t BadSharerLists() const { return badLists_; }

    // One sharer (by its id text) or capture input, null when unknown; valid
    // until the next list from the receiver.
    const RDesktopSharer_Info* Get_DesktopInfo(const std::u16string& id) const;
    // The sharers the receiver listed last, in its order.
    const std::vector<RDesktopSharer_Info>& Sharers() const { return sharers_; }
    // 801 and 804 to the receiver: share that sender into the viewer's window,
    // or stop. False when the receiver's address is not known, the id is no
    // listed sharer or the send failed.
    bool StartConnect(const std::u16string& id, uint64_t viewerId, uint64_t window);
    bool StopConnect(const std::u16string& id, uint64_t viewerId, uint64_t window);
    // 808 and 809 for the sender of that viewer, through the receiver.
    bool SendMouseEvent(const std::u16string& id, uint64_t viewerId, const contents::RMouseEvent& event);
    bool SendKeyEvent(const std::u16string& id, uint64_t viewerId, const contents::RKeyEvent& event);
    // The panel's input list: the sharers by alias (else name), online while
    // listed, then the capture inputs; surplus tiles go.
    void UpdateDesktopListView(panel::TInputerListView& list) const;

    TDesktopSharerStore& Store() { return store_; }
    TDS_VideoInputManager* Inputs() { return inputs_.get(); }
    uint32_t StopEditTimes_MouseStatic_u32p() const { return store_.StopEditTimes_MouseStatic_u32p(); }
    // What the shared-desktop contents ask of this manager; lives as long as it.
    const contents::DesktopSharerLinks& ContentLinks() const { return contentLinks_; }

private:
    void look();
    void startNow();
    void startScreencaster();
    bool sendToReceiver(std::span<const uint8_t> message);
    bool sendShareCommand(uint16_t subType, const std::u16string& id, uint64_t viewerId, uint64_t window);
    bool sendRemoteInput(uint16_t viewerSubType, const std::u16string& id, uint64_t viewerId,
                         std::span<const uint8_t> record, int32_t event, int16_t value16, int32_t value32);
    // The stored settings of every sharer and input joined with what is known now.
    void nameInputs();

    const Settings settings_;
    TDesktopSharerStore store_;
    std::unique_ptr<TDS_VideoInputManager> inputs_;
    std::vector<RDesktopSharer_Info> sharers_;
    contents::DesktopSharerLinks contentLinks_;
    uint64_t badLists_ = 0;

    contents::RStartedChild receiver_;
    contents::RStartedChild screencaster_;
    bool keeping_ = false;
    size_t starts_ = 0;
    sockaddr_in peer_{};
    std::chrono::steady_clock::time_point startedAt_{}, lastHeard_{}, nextStart_{};
    QTimer timer_;
};
