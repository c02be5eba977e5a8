#pragma once
// One accepted peer of a TServerSocket_TCP. Connector objects are reused: a
// slot is reset on every accept and is never removed while its server lives.
// Handlers run in whichever server thread serves the connector; at most one
// thread serves a connector at a time (the "eventing" claim below).
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/base/tthread.h"

class TConnector_TCP;
class TServerSocket_TCP;
namespace common::detail {
class ServerCore;
}

using TConnectorNotifyEvent = std::function<void(TConnector_TCP&)>;

// What the owner remembers about its peer (who it is), kept for OnDisconnect.
struct RMsgInfo_Connetor {
    TConnector_TCP* Connetor_p = nullptr;  // nullptr once disconnected
    int SocketHandle_u32 = -1;             // -1 once disconnected
    int32_t MsgSubType_n32 = 0;
    uint32_t MsgSize_u32 = 0;
    std::unique_ptr<uint8_t[]> Msg_pu8;
};

// Receive buffer for the owner's parser; the connector only resets and sizes it.
struct RSockRecBuffer {
    uint32_t Offset_u32 = 0;   // first unread byte
    uint32_t Size_u32 = 0;     // end of the data held
    uint32_t PoolLen_u32 = 0;  // capacity
    std::unique_ptr<uint8_t[]> Data_pu8;
};

constexpr int32_t kNoMsgSubType = 0x7FFFFFFE;
constexpr int64_t kDefaultConnectorTimeOutSeconds = 30;

class TConnector_TCP {
public:
    explicit TConnector_TCP(common::detail::ServerCore& server);
    ~TConnector_TCP();
    TConnector_TCP(const TConnector_TCP&) = delete;
    TConnector_TCP& operator=(const TConnector_TCP&) = delete;

    // Both ways deliver what was already sent; ShutDown_b8i also ends the
    // peer's stream at once when another thread still serves the connector.
    void Close(bool ShutDown_b8i = true);
    bool CheckActive();

    int SendBuf(const void* buf, int size);
    int SendBuf_NOCS(const void* buf, int size);
    bool SendBuf_AppointSize(const void* buf, int size, uint32_t timeoutMs);
    bool SendBuf_AppointSize_NOCS(const void* buf, int size, uint32_t timeoutMs);
    int SendString(std::u16string_view text);
    int SendStirng(std::u16string_view text) { return SendString(text); }  // the older spelling
    int ReceiveLength();
    int ReceiveLength_NOCS();
    int ReceiveBuf(void* buf, int size);
    std::u16string ReceiveString();
    bool Receive_AppointSizeData(uint8_t* data, int size, uint32_t timeoutMs);
    bool Receive_AppointSizeData_NOCS(uint8_t* data, int size, uint32_t timeoutMs);

    bool SetRecvBufSize(int size);
    bool SetSendBufSize(int size);
    int GetRecvBufSize();
    int GetSendBufSize();
    bool ResetRecBuf(uint32_t NewSize_u32i);

    void SetMsgInfo(const void* msg, int size, int32_t MsgSubType_n32i);
    int GetMsgInfo(void* buf, int size);
    bool MsgInfoIsNull();

    // A worker that streams on the connection by itself (a file transfer)
    // holds it while it runs, so that nothing else is written into its
    // stream: the owner's parser reads no further requests meanwhile. When
    // the last hold ends, OnRead is called once more for what the receive
    // buffer still holds. A held slot is never recycled.
    void HoldForTransfer();
    void ReleaseTransfer();
    bool InTransfer_b8p() const { return transfers_.load() > 0; }

    void RefreshHeartTime();
    void CancelHeart() { IsHearting_b8m = false; }
    void ResetTimeOut(int64_t TimeOut_Second_n64i);
    bool ActiveMonopolizeThread(TThreadPriority priority);

    int Handle_u32p();
    uint16_t Port_n32p() const;
    uint32_t Addr_u32p() const { return Addr_u32m; }
    std::string IP_s8p() const { return IP_s8m; }
    sockaddr_in SocketAddr_rp() const { return AddrIn_rm; }
    bool Active_b8p();
    bool ActiveEx_b8p() const { return Active_b8m.load(); }
    int64_t Heart_Second_n64p() const { return Heart_Second_n64m.load(); }
    bool IsHearting_b8p() const { return IsHearting_b8m.load(); }
    RSockRecBuffer* RecBuf_prp() { return RecBuf_prm.get(); }
    bool MonopolizeThread_b8p();
    int64_t Connect_Second_n64p() const { return Connect_Second_n64m; }
    int32_t MsgSubType_n32p();
    bool Idle_b8p();
    bool CanIdle_b8p();
    TServerSocket_TCP* ServerSocket_tp() const;

    TConnectorNotifyEvent OnRead;        // takes precedence over the server's
    TConnectorNotifyEvent OnDisconnect;  // runs before the server's

    // The owner's fields.
    int32_t Tag_n32c = 0;
    int32_t Index_n32c = -1;
    int32_t ReserveInt_n32c = -1;
    std::string ReserveStr_s8c;
    void* Data_pc = nullptr;
    void* DataEx_pc = nullptr;

private:
    friend class common::detail::ServerCore;
    friend class TThread_MultiConnectorEvent;
    friend class TThread_ConnectorEvent;

    enum class CloseKind { Graceful, Abortive };
    enum class SweepStep { Nothing, TimedOut };

    // Serving protocol used by the server's threads.
    bool tryClaim();
    bool claimIfServable();  // rotation: active, unclaimed and not monopolized
    void releaseClaim();
    void serveTurn(int waitMs);
    void callOnRead();
    bool hasBufferedData();
    void dedicatedThreadLeft();

    // Listen thread: accept into this slot, and the heartbeat/recycling sweep.
    bool isIdle();
    void resetForAccept(int fd, const sockaddr_in& peer, int64_t nowSeconds);
    SweepStep sweep(int64_t nowSeconds);

    void closeWith(CloseKind kind, bool wakeServer);
    void finishClose(bool tookClaim);
    void reportDisconnect();
    void clearMsgLink();
    int liveFd() const;  // the descriptor while active, else -1

    common::detail::ServerCore& server_;
    std::mutex CS_tm;  // guards everything below that is not atomic
    std::atomic<int> Handle_u32m{-1};  // the transfers without the lock read it
    std::atomic<bool> Active_b8m{false};
    sockaddr_in AddrIn_rm{};
    bool Idle_b8m = true;
    bool CanIdle_b8m = true;
    bool Eventing_b8m = false;
    std::thread::id claimant_;   // the thread that holds Eventing_b8m
    bool closePending_ = false;  // inactive, but the socket and the report wait for the claimant
    CloseKind closeKind_ = CloseKind::Graceful;
    std::atomic<bool> IsHearting_b8m{true};
    std::atomic<int> transfers_{0};       // holds of running transfers
    std::atomic<bool> readAgain_{false};  // the last hold ended: OnRead for the buffer
    int32_t MsgSubType_n32m = kNoMsgSubType;
    bool MonopolizeThread_b8m = false;
    bool dedicatedAlive_ = false;
    int64_t Connect_Second_n64m = 0;
    std::atomic<int64_t> Heart_Second_n64m{0};
    std::atomic<int64_t> TimeOut_Second_n64m{kDefaultConnectorTimeOutSeconds};
    std::unique_ptr<RMsgInfo_Connetor> MsgInfo_prm;
    uint32_t Addr_u32m = 0;
    std::string IP_s8m;
    std::unique_ptr<RSockRecBuffer> RecBuf_prm;
};
