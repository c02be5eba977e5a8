#pragma once
// The sender's link to the share receivers on the wall PCs: finds them by a
// broadcast search, keeps a list of those that answered or were typed in, logs
// in to the first, keeps the login alive, tells it the sender's new name, and
// carries the share session: the receiver asks for the picture, the sender
// answers, opens the data connection and streams the encoded frames until told
// to stop; the wall's mouse and key input comes back by datagram.
//
// Entries are never removed, so a pointer to one stays valid for the manager's
// life. Entry 0 is the one logged in to.
//
//   TQDMX_Manager manager({.localId = info.LocalID_u64p(), .name = ..., .capturer = &c, .encoder = &e});
//   manager.AddQDMX("10.0.0.5");
//
// Threads: the searcher and the loginer (the manager's), the datagram
// listener (announcements, remote input), each control socket's event thread
// (share control) and the capture thread (frames).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

#include "common/base/rect.h"
#include "common/media/encoded_frame_head.h"
#include "sharing/base/broadcast_socket.h"
#include "sharing/base/client_socket_tcp.h"
#include "sharing/base/data_buffer.h"
#include "sharing/base/thread_object.h"
#include "sharing/sender/control_stream.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/remote_input.h"
#include "sharing/protocol/share_protocol.h"

class TServerSocket_UDP;

namespace sender {

using sharing::RCastDesktopInfo;
using sharing::RQDMXInfo;

constexpr uint16_t kListenBasePort = 65456;
constexpr uint16_t kListenPortManyAddresses = 50001;
constexpr uint32_t kShareSendBufferSize = 4 * 1024 * 1024;
constexpr uint8_t kShareCaptureRate = 15;

// One receiver of the list. The sockets and the buffer belong to it.
struct RQDMXInfo_Ex {
    RQDMXInfo_Ex();
    ~RQDMXInfo_Ex();
    RQDMXInfo_Ex(const RQDMXInfo_Ex&) = delete;
    RQDMXInfo_Ex& operator=(const RQDMXInfo_Ex&) = delete;

    RQDMXInfo Info_r;  // under the manager's CS_tm
    std::atomic<uint64_t> ShareToViewerID_u64{0};
    std::atomic<uint64_t> Context_Login_u64{0};
    std::atomic<uint64_t> Context_Share_u64{0};
    std::atomic<bool> Sharing_b8{false};
    std::atomic<bool> Logined_b8{false};
    std::atomic<int8_t> StreamIndex_n8{-1};
    bool ForceCaptureKeyFrame_b8 = false;  // under the manager's CS_IFrame_tm
    std::atomic<uint16_t> Port_DVS_u16{0};
    std::atomic<uint32_t> SendedFrameSize_u32{0};
    // The control connection's peer (network order) while logged in: the
    // only address whose remote input is obeyed.
    std::atomic<uint32_t> ControlPeer_u32{0};
    sharing::TDataBuffer Buffer_CMD_t{kControlBufferSize};
    sharing::TClientSocket_TCP* const ClientSocket_CMD_t;
    sharing::TClientSocket_TCP* const ClientSocket_DVS_t;
};
using PRQDMXInfo_Ex = RQDMXInfo_Ex*;

struct RRemoteInputStats {
    uint64_t executed = 0;
    uint64_t refused = 0;    // not sharing, or not from the shared receiver's address
    uint64_t malformed = 0;  // sizes that leave no record, a zero window
};

class TQDMX_Manager {
public:
    struct Links {
        uint64_t localId = 0;
        // The sender's name as the settings hold it.
        std::function<std::u16string()> name;
        // Both may be null (no picture: a start is refused with sizes 0). The
        // manager hooks itself into them; they outlive it.
        TDXGICapturer* capturer = nullptr;
        TDesktopEncoder* encoder = nullptr;
        // Unset: the machine's IPv4 addresses, loopback left out.
        std::function<std::vector<std::string>()> localAddresses;
        // Unset: the desktop's own input, and the primary monitor's area.
        RemoteInputSink input;
        std::function<common::TRect()> primaryArea;
    };

    explicit TQDMX_Manager(Links links);
    // Stops the threads and the listener; the entries' sockets go with them.
    ~TQDMX_Manager();
    TQDMX_Manager(const TQDMX_Manager&) = delete;
    TQDMX_Manager& operator=(const TQDMX_Manager&) = delete;

    void AddQDMX(const RQDMXInfo& QDMXInfo_ri);
    // A typed-in address, with the receiver's control port; empty text or an
    // address already listed does nothing.
    void AddQDMX(const std::string& QDMX_Addr_s8i);
    PRQDMXInfo_Ex GetQDMX(uint64_t ID_u64i);
    PRQDMXInfo_Ex GetQDMX_ByIndex(uint32_t Index_u32i);
    size_t Count();
    // A copy of the entry's receiver record, taken under the list's lock.
    RQDMXInfo InfoOf(const RQDMXInfo_Ex& entry);

    void SetConfigUpdated(bool Update_b8i);
    bool TakeConfigUpdated();

    // The share hot key: the 811 to a logged-in entry; true when sent.
    bool DoButtonPressEvent(PRQDMXInfo_Ex QDMXInfo_Ex_pri);

    // The port the datagram listener holds; 0 while none is open.
    uint16_t ListenPort_u16p() const { return ListenPort_u16m.load(); }

    // Share control (control socket thread).
    bool ProcessShareMsg(RQDMXInfo_Ex& entry, std::span<const uint8_t> message);
    bool Start_ShareDesktop(const RCastDesktopInfo& info);
    bool Stop_ShareDesktop(const RCastDesktopInfo& info, bool Force_b8i, bool ToReply_b8i);
    bool CutOff_ShareDesktop(uint64_t QDMX_ID_u64i);
    bool CaptureKeyFrame(const RCastDesktopInfo& info);
    void SetForceKeyFrame(RQDMXInfo_Ex& entry, bool on);
    bool TakeForceKeyFrame(RQDMXInfo_Ex& entry, bool clear);
    PRQDMXInfo_Ex CurrentQDMX_prp() const { return CurrentQDMX_prm.load(); }

    // Capture thread.
    void DoPrevCapture(bool& CanCapture_b8o);
    void DoPrevEncode(bool& CanEncode_b8o, int8_t& StreamIndex_n8o, bool& ForceOutKeyFrame_b8o);
    void DoFrameEncoded(TAVEncoder& Encoder_ti, const uint8_t* EncodeData_pu8i, int32_t Size_n32i,
                        int32_t EncodeFormat_e32i, uint8_t FrameType_u8i, int8_t StreamIndex_n8i);

    RRemoteInputStats RemoteInputStats() const;

private:
    void HandleUDPRead(const uint8_t* data, uint32_t size, const sockaddr_in& peer);
    void HandleCMDRead(sharing::TClientSocket_TCP& socket);
    void HandleRemoteInput(std::span<const uint8_t> datagram, const sockaddr_in& peer);

    bool OpenListener();
    void SearchQDMX();
    void CheckOnline();
    bool SendHeart(RQDMXInfo_Ex& entry);
    void LoginFirst();
    bool Login(RQDMXInfo_Ex& entry);
    void SendNameUpdate();
    std::vector<uint8_t> LoginMessage(uint16_t subType, int32_t value, uint64_t receiverId);

    void SearcherExecute(sharing::TThreadObject& thread);
    void LoginerExecute(sharing::TThreadObject& thread);
    // Sleeps count x ms, ending early when the thread is asked to stop.
    static bool PauseUnlessTerminated(sharing::TThreadObject& thread, int count, uint32_t ms);

    PRQDMXInfo_Ex NewEntryLocked(const RQDMXInfo& info);
    void LogOut(RQDMXInfo_Ex& entry);
    // Logged out, not sharing, both connections closed, no longer current.
    void DropConnections(RQDMXInfo_Ex& entry);

    // What the control sockets' handlers reach the manager through: their
    // sockets outlive it by the deferred free, so the manager's end waits for
    // a handler in progress and leaves the later ones nothing to call.
    struct Reach {
        std::shared_mutex mutex;
        TQDMX_Manager* manager = nullptr;  // under mutex
    };

    Links links_;
    const std::shared_ptr<Reach> reach_ = std::make_shared<Reach>();
    std::mutex CS_tm;         // the list and the entries' receiver records
    std::mutex CS_Update_tm;  // ConfigUpdated_b8m
    std::mutex CS_IFrame_tm;  // the entries' key-frame requests
    std::mutex CS_Listen_tm;  // opening the listener
    std::mutex CS_Head_tm;    // EncodeFrameHead_arm
    std::vector<std::unique_ptr<RQDMXInfo_Ex>> List_QDMXInfoEx_tm;
    std::unique_ptr<TServerSocket_UDP> Server_SearchQDMX_tm;
    std::atomic<uint16_t> ListenPort_u16m{0};
    bool ManyAddresses_b8m = false;
    std::vector<std::string> LocalAddresses_m;
    sharing::TBroadcastSocket BroadcastSocket_tm;
    std::atomic<PRQDMXInfo_Ex> CurrentQDMX_prm{nullptr};
    std::array<csrv::REncodedFrameHead, kLevelCount> EncodeFrameHead_arm{};
    bool ConfigUpdated_b8m = false;
    std::atomic<bool> Stopping_b8m{false};  // the threads are being ended
    std::atomic<uint64_t> inputExecuted_{0}, inputRefused_{0}, inputMalformed_{0};
    std::unique_ptr<sharing::TThreadObject> Thread_QDMXSearcher_tm;
    std::unique_ptr<sharing::TThreadObject> Thread_QDMXLoginer_tm;
};

}  // namespace sender
