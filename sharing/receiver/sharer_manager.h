#pragma once
// The receiver's senders: logins on the control port, share start and stop,
// the frame stream on the data port decoded and drawn into the host's viewer
// window, and the drop of senders that fall silent.
//
// Records are shared: every handler works on its own reference, so a record
// the detection thread drops stays whole until the last handler is done with
// it. Start and stop of one sender run in order on that sender's own worker.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/net/tcp_server.h"
#include "common/net/udp_client.h"
#include "players/media/presenter/share_direct3d.h"
#include "sharing/protocol/frame_splitter.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/receiver/ffmpeg_decoder.h"

namespace receiver {

constexpr uint32_t kSharerSign = 0x4B575853;
constexpr size_t kCommandBufferSize = 64 * 1024;

// Runs jobs one after another on a thread of its own.
class TSharerWorker {
public:
    TSharerWorker();
    ~TSharerWorker();  // runs what is queued no further and joins
    void post(std::function<void()> job);
    void stop();

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// A connection bound to a record. The connector slot is reused for later
// peers, and every accept resets its ReserveInt_n32c: the binding holds only
// while that field still carries the number given at binding.
class TBoundLink {
public:
    void bind(TConnector_TCP& connector, int32_t number);
    void clear();
    bool is(const TConnector_TCP& connector) const;
    // The connector while it is still this binding's and active, else null.
    TConnector_TCP* live() const;

private:
    std::atomic<TConnector_TCP*> connector_{nullptr};
    std::atomic<int32_t> number_{-1};
};

struct RYKF_Sharer_SharePlayInfo {
    std::atomic<uint64_t> Viewer_ID_u64{0};
    std::atomic<uint64_t> HeartTime_u64{0};  // start of the current data flow, ms
    std::atomic<int8_t> StreamIndex_n8{sharing::kLevelNone};
    std::atomic<uint8_t> FrameRate_u8{0};
    std::atomic<uint16_t> PicWidth_u16{0};
    std::atomic<uint16_t> PicHeight_u16{0};
    std::atomic<uint64_t> PlayerViewParentHandle_u64{0};
    TBoundLink Connector_Play_t;
    // The frame stream's state, held by the data handler while it works.
    std::mutex streamMutex;
    std::unique_ptr<sharing::TFrameSplitter> StreamBuf_t;
    uint8_t EncodeKind_u8 = 0;  // of the stream the decoder was opened for
    uint16_t DecodedWidth_u16 = 0;
    uint16_t DecodedHeight_u16 = 0;
    std::atomic<bool> Reading_b8{false};  // the data handler is inside
    presenter::share::TDirect3D Direct3D_t;
    TFFMPEG_Decoder Decoder_t;
};

struct RYKF_SharerInfo {
    uint64_t Key_u64 = 0;  // the manager's table key: the context of its login and requests
    std::atomic<uint32_t> Sign_u32{kSharerSign};
    std::atomic<bool> Sharing_b8{false};
    std::atomic<uint16_t> UDPServerPort_u16{0};
    uint64_t Sharer_ID_u64 = 0;
    std::atomic<uint64_t> LoginTime_u64{0};
    std::atomic<uint64_t> HeartTime_u64{0};
    RYKF_Sharer_SharePlayInfo SharePlayInfo_r;
    std::vector<uint8_t> CmdBuf_t;  // the control handler's alone
    size_t CmdHeld = 0;
    TBoundLink Connector_Cmd_t;
    TClientSocket_UDP UDPClient_t;
    std::mutex endMutex;  // one local end at a time
    std::atomic<bool> rerequestQueued{false};

    bool valid() const { return Sign_u32.load() == kSharerSign; }
    std::u16string name() const;
    void setName(std::u16string_view name);
    // The control connection's peer address (network order) while it is live, else 0.
    uint32_t peerAddress() const;

private:
    mutable std::mutex nameMutex_;
    std::u16string SharerName_ac16;
};

using PRYKF_SharerInfo = std::shared_ptr<RYKF_SharerInfo>;

struct RYKF_SharePlay_ViewerInfo {
    uint64_t Viewer_ID_u64 = 0;
    uint64_t Viewer_HWND_u64 = 0;
};

// Timings of the share link; tests shorten none of them.
struct RManagerPorts {
    uint16_t control = sharing::kPortControl;
    uint16_t data = sharing::kPortData;
    uint16_t host = sharing::kPortHostLink;
};

class TManager_DesktopSharer {
public:
    // sendToHost: what goes to the host (the host link's SendDataToQDMX, sign required).
    using SendToHost = std::function<int(std::span<const uint8_t>)>;
    TManager_DesktopSharer(uint64_t ownId, SendToHost sendToHost, RManagerPorts ports = {});
    ~TManager_DesktopSharer();
    TManager_DesktopSharer(const TManager_DesktopSharer&) = delete;
    TManager_DesktopSharer& operator=(const TManager_DesktopSharer&) = delete;

    bool Active() const;  // both servers listen
    uint32_t SharerCount_u32p() const;
    PRYKF_SharerInfo GetSharer(uint64_t Sharer_ID_u64i) const;
    PRYKF_SharerInfo GetSharerByIndex(int32_t Index_n32i) const;
    PRYKF_SharerInfo GetSharer_Sharing(uint64_t Viewer_ID_u64i) const;

    // Host commands 801 and 804, queued on the sender's worker; unknown ids do nothing.
    void PostStart(uint64_t sharerId, RYKF_SharePlay_ViewerInfo viewer);
    void PostStop(uint64_t sharerId);

    bool StartShareDesktop(RYKF_SharerInfo& sharer, const RYKF_SharePlay_ViewerInfo& viewer);
    bool StopShareDesktop(RYKF_SharerInfo& sharer);  // by viewer
    bool StopShareDesktop(uint64_t Viewer_ID_u64i);
    RYKF_SharePlay_ViewerInfo GetViewerInfo_SharePlay();

    // A remote-input message to the sender sharing into viewerId: from its own
    // UDP client to its control peer at its UDP port. False when nobody shares there.
    bool SendToSharingSender(uint64_t viewerId, std::span<const uint8_t> message);

private:
    struct RPendingRequest {
        uint64_t SharerKey_u64 = 0;
        std::atomic<uint16_t> SubType_u16{0};
        std::atomic<uint16_t> PicWidth_u16{0};
        std::atomic<uint16_t> PicHeight_u16{0};
    };

    void onControlRead(TConnector_TCP& connector);
    void onDataRead(TConnector_TCP& connector);
    void readLogin(TConnector_TCP& connector);
    void readControlData(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer);
    void handleControlMessage(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                              std::span<const uint8_t> message);
    void handleShareControl(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                            const sharing::RMessage_CastDesktop& message);
    void answerShareWish(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer,
                         const sharing::RMessage_CastDesktop& wish);
    void openDataChannel(TConnector_TCP& connector);
    void readFrames(TConnector_TCP& connector, const PRYKF_SharerInfo& sharer);
    void onFrame(RYKF_SharerInfo& sharer, const csrv::REncodedFrameHead& head, std::span<const uint8_t> frame);
    void onResize(RYKF_SharerInfo& sharer, uint16_t width, uint16_t height);

    bool requestShare(RYKF_SharerInfo& sharer, bool again);
    void StopBySender(RYKF_SharerInfo& sharer);
    void EndLocally(RYKF_SharerInfo& sharer);
    void sendShareStop(RYKF_SharerInfo& sharer, bool wantAnswer);
    bool sendOnControl(RYKF_SharerInfo& sharer, const std::vector<uint8_t>& bytes, uint32_t timeoutMs);
    sharing::RCastDesktopInfo infoFor(const RYKF_SharerInfo& sharer) const;

    PRYKF_SharerInfo sharerOf(const TConnector_TCP& connector) const;
    int32_t nextBinding();
    void detectOnline();
    void FreeSharer(const PRYKF_SharerInfo& sharer);
    void post(uint64_t sharerId, std::function<void(RYKF_SharerInfo&)> job);

    const uint64_t ownId_;
    const SendToHost sendToHost_;
    const RManagerPorts ports_;
    mutable std::mutex CS_tm;  // guards the list, the bindings and the pending requests
    std::vector<PRYKF_SharerInfo> List_Sharer_tm;
    std::map<int32_t, std::weak_ptr<RYKF_SharerInfo>> bindings_;
    std::map<uint64_t, std::shared_ptr<RPendingRequest>> pending_;
    // One per record, by its key; freed (joined) only by FreeSharer, never on a worker.
    std::map<uint64_t, std::unique_ptr<TSharerWorker>> workers_;
    uint64_t nextKey_ = 0;
    int32_t nextBinding_ = 0;
    std::atomic<bool> stop_{false};
    TServerSocket_TCP ServerSocket_CMD_tm;
    TServerSocket_TCP ServerSocket_DVS_tm;
    std::thread Thread_DetectOnlineSharer_tm;
};

}  // namespace receiver
