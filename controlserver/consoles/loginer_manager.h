#pragma once
// The consoles logged in to the control server. It keeps the latest copy of
// every list the consoles are shown and pushes a list to each ready console
// whenever it changed, sends the consoles heartbeats, and carries the live
// wall preview: the wall encoder's main and sub frames are queued here and
// each console's preview connection is fed by a sender of its own.
//
// Threads: the loop (pushes, heartbeats, ended logins), the frame trimmer and
// the senders are owned here; the encoder's and the console server's threads
// call in. The login lock guards the two login lists and is never held while
// sending.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/net/tcp_connector.h"
#include "controlserver/consoles/loginer.h"
#include "controlserver/consoles/loginer_lists.h"
#include "controlserver/preview/preview_frames.h"
#include "controlserver/preview/preview_sender.h"
#include "platform/log.h"

namespace csrv {

struct LoginerSettings {
    uint32_t loopMs = 300;
    uint32_t heartbeatEveryPasses = 11;
    uint32_t keepEndedMs = 60000;   // ended logins are freed after this long
    uint32_t pushTimeoutMs = 4000;
    uint32_t relayTimeoutMs = 2000;
    uint32_t trimMs = 25;
    uint32_t restartPauseMs = 300;  // after closing a replaced preview
    uint8_t previewFramesPerSecond = 12;
    int previewBufferBytes = 512 * 1024;
    PreviewSenderTimings sender;
    bool runThreads = true;  // false: the caller drives LoopPass and TrimPass
};

// A depot file list as the depot manager encodes it, with its update time.
struct DepotList {
    double updateTime = 0;
    std::vector<uint8_t> message;
};

class TThread_LoginerManager {
public:
    struct Links {
        std::function<bool(uint8_t framesPerSecond)> startCapture;  // TDXGICapturer::StartCapture
        std::function<void()> requestKeyFrame;                      // the encoder's next frames are key frames
        // TMaterialDepotManager::GetUpdateTime and EncodeFileListData_ToTouchconsole.
        std::function<double(uint8_t fileType)> depotUpdateTime;
        std::function<std::optional<DepotList>(uint8_t fileType)> encodeDepotList;
        // The host's case-cycle kind while it cycles cases, else nullopt.
        std::function<std::optional<uint8_t>()> caseCycleKind;
    };

    explicit TThread_LoginerManager(Links links, LoginerSettings settings = {});
    // Stops the loop, the trimmer and every sender and waits for them.
    ~TThread_LoginerManager();
    TThread_LoginerManager(const TThread_LoginerManager&) = delete;
    TThread_LoginerManager& operator=(const TThread_LoginerManager&) = delete;

    // Logins. The id is random, non-zero, unique among the logins held, with
    // the upper 32 bits 0; nullopt when no random id could be had.
    std::optional<uint64_t> Add_Loginer(TConnector_TCP& connection, uint16_t deviceKind,
                                        std::u16string userName);
    // A login whose reply could not be sent is forgotten at once.
    bool Remove_Loginer(uint64_t loginId);
    std::shared_ptr<RLoginerInfo> Find_Loginer(uint64_t loginId) const;
    // The current login given this connection, for requests that must arrive on it.
    std::shared_ptr<RLoginerInfo> Find_LoginerByConnection(const TConnector_TCP& connection) const;
    bool SetReady(uint64_t loginId);
    int32_t LoginerCount_n32p() const;
    std::vector<std::shared_ptr<RLoginerInfo>> Loginers() const;  // the current ones
    void CloseAllLoginer();
    bool Heart_ToLoginer(RLoginerInfo& login);

    // To every ready console's login connection (relayTimeoutMs each); with
    // Msg_b8i only data beginning with the sign. How many consoles got it.
    int SendDataToTouchconsole(std::span<const uint8_t> data, bool Msg_b8i = true);

    // Kept lists: the host's pushes by their sub type, and direct access.
    bool KeepHostPush(uint16_t subType, std::span<const uint8_t> message);
    bool SetKeptList(EKeptList list, std::span<const uint8_t> message) { return lists_.Set(list, message); }
    TKeptLists::Kept KeptList(EKeptList list) const { return lists_.Get(list); }
    // The kept preview cases as the consoles are sent them (Value_n16 by the cycling).
    std::optional<std::vector<uint8_t>> PreviewCasesMessage() const;

    // Preview streams.
    bool StartDesktopRemoteView_Main(uint64_t loginId, TConnector_TCP& connection) {
        return StartDesktopRemoteView(EPicture::Main, loginId, connection);
    }
    bool StartDesktopRemoteView_Sub(uint64_t loginId, TConnector_TCP& connection) {
        return StartDesktopRemoteView(EPicture::Sub, loginId, connection);
    }
    bool StartDesktopRemoteView(EPicture picture, uint64_t loginId, TConnector_TCP& connection);
    bool CanSendVideo_Main() const { return CanSendVideo(EPicture::Main); }
    bool CanSendVideo_Sub() const { return CanSendVideo(EPicture::Sub); }
    bool CanSendVideo(EPicture picture) const;
    // The encoder's frames (its thread). Empty frames are ignored.
    void HandleFrameEncoded_Main(std::span<const uint8_t> data, bool key, uint8_t encodeKind, uint16_t width,
                                 uint16_t height) {
        HandleFrameEncoded(EPicture::Main, data, key, encodeKind, width, height);
    }
    void HandleFrameEncoded_Sub(std::span<const uint8_t> data, bool key, uint8_t encodeKind, uint16_t width,
                                uint16_t height) {
        HandleFrameEncoded(EPicture::Sub, data, key, encodeKind, width, height);
    }
    void HandleFrameEncoded(EPicture picture, std::span<const uint8_t> data, bool key, uint8_t encodeKind,
                            uint16_t width, uint16_t height);
    const TFrameQueue& Frames(EPicture picture) const { return *queues_[static_cast<size_t>(picture)]; }

    // One pass of the loop and of the trimmer, for tests that drive them.
    void LoopPass();
    void TrimPass();

private:
    void loop();
    void trimmer();
    bool pause(uint32_t ms);
    uint64_t newLoginIdLocked() const;
    void freeEndedLogins();
    void heartbeatAll();
    void refreshDepotLists();
    void retireInactiveLogins();
    void pushLists(RLoginerInfo& login);
    bool pushOne(RLoginerInfo& login, size_t row);
    std::optional<int32_t> oldestNeeded(EPicture picture) const;
    void reapSenders(bool all);
    void stopSenderOf(const RLoginerInfo& login, EPicture picture);

    Links links_;
    const LoginerSettings settings_;
    platform::Log log_{"loginers"};
    TKeptLists lists_;
    std::array<double, 5> depotTimes_{};  // the loop thread's own

    mutable std::mutex CS_tm;  // guards the two login lists
    std::vector<std::shared_ptr<RLoginerInfo>> List_Loginer_tm;
    std::vector<std::shared_ptr<RLoginerInfo>> List_Loginer_ToFree_tm;

    std::array<std::shared_ptr<TFrameQueue>, kPictureCount> queues_;
    std::mutex sendersMutex_;  // guards senders_
    std::list<std::unique_ptr<TThread_SendDesktopVideo>> senders_;

    std::atomic<bool> stop_{false};
    uint64_t passes_ = 0;  // the loop thread's own
    std::thread loopThread_;
    std::thread trimThread_;
};

}  // namespace csrv
