#include "common/net/tcp_connector.h"

#include <sys/socket.h>

#include <cstring>
#include <exception>

#include "common/net/socket_util.h"
#include "common/net/tcp_server_core.h"
#include "common/net/tcp_server_threads.h"
#include "platform/clock.h"
#include "platform/log.h"

using namespace std::chrono_literals;

namespace {
platform::Log gLog("tcpserver");

int64_t nowSeconds() { return static_cast<int64_t>(platform::GetTickCount64() / 1000); }

void invoke(const TConnectorNotifyEvent& handler, TConnector_TCP& connector, const char* what) {
    if (!handler) return;
    try {
        handler(connector);
    } catch (const std::exception& e) {
        gLog.warnEvery(10s, "%s of %s: handler threw: %s", what, connector.IP_s8p().c_str(), e.what());
    } catch (...) {
        gLog.warnEvery(10s, "%s of %s: handler threw", what, connector.IP_s8p().c_str());
    }
}
}  // namespace

TConnector_TCP::TConnector_TCP(common::detail::ServerCore& server) : server_(server) {}

// Only the server's core destroys connectors; normally they are closed by then.
TConnector_TCP::~TConnector_TCP() { common::net::closeGracefully(Handle_u32m.exchange(-1)); }

void TConnector_TCP::Close(bool ShutDown_b8i) { closeWith(CloseKind::Graceful, ShutDown_b8i); }

// Whoever turns the connector inactive owns the close, but the socket is only
// released and the disconnect reported by the thread that holds the connector:
// a serving thread never sees its descriptor closed (and reused) under it, the
// report comes exactly once, and never beside a running OnRead.
void TConnector_TCP::closeWith(CloseKind kind, bool wakeServer) {
    bool finishNow = false;
    bool tookClaim = false;
    {
        std::lock_guard lock(CS_tm);
        OnRead = nullptr;
        if (!Active_b8m) {
            clearMsgLink();
            DataEx_pc = nullptr;
            return;
        }
        Active_b8m = false;
        closePending_ = true;
        closeKind_ = kind;
        if (!Eventing_b8m) {
            Eventing_b8m = true;
            claimant_ = std::this_thread::get_id();
            finishNow = tookClaim = true;
        } else if (claimant_ == std::this_thread::get_id()) {
            finishNow = true;
        } else {
            // Wakes the serving thread out of its wait; it finishes the close.
            ::shutdown(Handle_u32m, wakeServer ? SHUT_RDWR : SHUT_RD);
        }
    }
    if (finishNow) finishClose(tookClaim);
}

void TConnector_TCP::finishClose(bool tookClaim) {
    int fd;
    CloseKind kind;
    {
        std::lock_guard lock(CS_tm);
        fd = Handle_u32m.exchange(-1);
        kind = closeKind_;
        closePending_ = false;
        if (RecBuf_prm) RecBuf_prm->Offset_u32 = RecBuf_prm->Size_u32 = 0;
    }
    if (kind == CloseKind::Graceful)
        common::net::closeGracefully(fd);
    else
        common::net::closeAbortively(fd);
    reportDisconnect();
    std::lock_guard lock(CS_tm);
    OnDisconnect = nullptr;
    OnRead = nullptr;
    Data_pc = nullptr;
    DataEx_pc = nullptr;
    clearMsgLink();
    MsgSubType_n32m = kNoMsgSubType;
    if (tookClaim) {
        Eventing_b8m = false;
        claimant_ = {};
    }
}

void TConnector_TCP::reportDisconnect() {
    TConnectorNotifyEvent own;
    {
        std::lock_guard lock(CS_tm);
        own = OnDisconnect;
    }
    invoke(own, *this, "OnDisconnect");
    invoke(server_.serverOnDisconnect(), *this, "OnDisconnect");
}

void TConnector_TCP::clearMsgLink() {
    if (!MsgInfo_prm) return;
    MsgInfo_prm->Connetor_p = nullptr;
    MsgInfo_prm->SocketHandle_u32 = -1;
}

bool TConnector_TCP::tryClaim() {
    std::lock_guard lock(CS_tm);
    if (Eventing_b8m) return false;
    Eventing_b8m = true;
    claimant_ = std::this_thread::get_id();
    return true;
}

bool TConnector_TCP::claimIfServable() {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Eventing_b8m || MonopolizeThread_b8m) return false;
    Eventing_b8m = true;
    claimant_ = std::this_thread::get_id();
    return true;
}

void TConnector_TCP::releaseClaim() {
    bool finish;
    {
        std::lock_guard lock(CS_tm);
        finish = closePending_;
        if (!finish) {
            Eventing_b8m = false;
            claimant_ = {};
        }
    }
    if (finish) finishClose(true);
}

// One turn of a serving thread, with the connector held: wait for data or the
// peer's close, hand data to OnRead, close when the peer is gone and nothing
// is left to read.
void TConnector_TCP::serveTurn(int waitMs) {
    const int fd = Handle_u32m;
    if (!Active_b8m || fd < 0) return;
    // Requests held back behind a transfer may be all there is: the socket
    // itself need not become readable again.
    const bool again = readAgain_.exchange(false);
    const auto seen = common::net::waitReadable(fd, again ? 0 : waitMs);
    int waiting = common::net::bytesWaiting(fd);
    if (seen.failed || waiting < 0) {
        gLog.warnEvery(10s, "connector %s: socket unusable, reset", IP_s8m.c_str());
        closeWith(CloseKind::Abortive, false);
        return;
    }
    if (waiting > 0 || (again && hasBufferedData())) {
        callOnRead();
        if (!Active_b8m) return;
        waiting = common::net::bytesWaiting(fd);
    }
    if (seen.closed && waiting <= 0) Close(true);
}

void TConnector_TCP::HoldForTransfer() { ++transfers_; }

void TConnector_TCP::ReleaseTransfer() {
    int held = transfers_.load();
    while (held > 0 && !transfers_.compare_exchange_weak(held, held - 1)) {
    }
    if (held == 1) readAgain_ = true;
}

void TConnector_TCP::callOnRead() {
    TConnectorNotifyEvent handler;
    {
        std::lock_guard lock(CS_tm);
        handler = OnRead;
    }
    if (!handler) handler = server_.serverOnRead();
    invoke(handler, *this, "OnRead");
}

bool TConnector_TCP::hasBufferedData() {
    std::lock_guard lock(CS_tm);
    return RecBuf_prm && RecBuf_prm->Size_u32 > 0;
}

bool TConnector_TCP::ActiveMonopolizeThread(TThreadPriority priority) {
    std::lock_guard lock(CS_tm);
    if (dedicatedAlive_) {
        MonopolizeThread_b8m = true;
        return true;
    }
    if (!Active_b8m) return false;
    auto core = server_.shared_from_this();
    auto* thread = new TThread_ConnectorEvent(core, core->generation(), *this, priority);
    if (!thread->Actived_b8p()) {
        TThread::DiscardUnstarted(thread);
        return false;
    }
    // Without a seat the server is closing; the thread ends by itself at once.
    if (!thread->seated()) return false;
    dedicatedAlive_ = true;
    MonopolizeThread_b8m = true;
    return true;
}

void TConnector_TCP::dedicatedThreadLeft() {
    std::lock_guard lock(CS_tm);
    dedicatedAlive_ = false;
    MonopolizeThread_b8m = false;
}

bool TConnector_TCP::isIdle() {
    std::lock_guard lock(CS_tm);
    return Idle_b8m;
}

// The slot is held by the accepting thread until OnConnect has returned, so
// no event thread reads the handlers that OnConnect is setting.
void TConnector_TCP::resetForAccept(int fd, const sockaddr_in& peer, int64_t now) {
    std::lock_guard lock(CS_tm);
    if (!RecBuf_prm) RecBuf_prm = std::make_unique<RSockRecBuffer>();
    RecBuf_prm->Offset_u32 = RecBuf_prm->Size_u32 = 0;
    OnRead = nullptr;
    OnDisconnect = nullptr;
    MonopolizeThread_b8m = false;
    TimeOut_Second_n64m = kDefaultConnectorTimeOutSeconds;
    MsgSubType_n32m = kNoMsgSubType;
    ReserveInt_n32c = -1;
    IsHearting_b8m = true;
    Handle_u32m = fd;
    AddrIn_rm = peer;
    Addr_u32m = peer.sin_addr.s_addr;
    IP_s8m = common::net::addressText(peer);
    Connect_Second_n64m = now;
    Heart_Second_n64m = now;
    CanIdle_b8m = Idle_b8m = false;
    closePending_ = false;
    closeKind_ = CloseKind::Graceful;
    readAgain_ = false;
    Eventing_b8m = true;
    claimant_ = std::this_thread::get_id();
    Active_b8m = true;
}

// A closed connector is recycled in two sweeps: the first marks it, the second
// frees its buffers and makes the slot free, so that late readers of a just
// closed connector still find its stored message.
TConnector_TCP::SweepStep TConnector_TCP::sweep(int64_t now) {
    std::lock_guard lock(CS_tm);
    if (Idle_b8m) return SweepStep::Nothing;
    if (Active_b8m) {
        if (!IsHearting_b8m) return SweepStep::Nothing;
        if (Heart_Second_n64m > now) {
            Heart_Second_n64m = now;
            return SweepStep::Nothing;
        }
        return now - Heart_Second_n64m >= TimeOut_Second_n64m ? SweepStep::TimedOut : SweepStep::Nothing;
    }
    // A transfer still running on the old peer's slot would write into the next one's.
    if (Eventing_b8m || dedicatedAlive_ || closePending_ || transfers_ > 0) return SweepStep::Nothing;
    if (!CanIdle_b8m) {
        if (RecBuf_prm) RecBuf_prm->Offset_u32 = RecBuf_prm->Size_u32 = 0;
        CanIdle_b8m = true;
        return SweepStep::Nothing;
    }
    clearMsgLink();
    MsgInfo_prm.reset();
    RecBuf_prm.reset();
    Idle_b8m = true;
    return SweepStep::Nothing;
}

void TConnector_TCP::SetMsgInfo(const void* msg, int size, int32_t MsgSubType_n32i) {
    std::lock_guard lock(CS_tm);
    MsgSubType_n32m = MsgSubType_n32i;
    if (size <= 0 || !msg) {
        clearMsgLink();
        return;
    }
    if (!MsgInfo_prm) MsgInfo_prm = std::make_unique<RMsgInfo_Connetor>();
    auto& info = *MsgInfo_prm;
    if (!info.Msg_pu8 || info.MsgSize_u32 != static_cast<uint32_t>(size))
        info.Msg_pu8 = std::make_unique<uint8_t[]>(size);
    info.Connetor_p = this;
    info.SocketHandle_u32 = Handle_u32m;
    info.MsgSubType_n32 = MsgSubType_n32i;
    info.MsgSize_u32 = static_cast<uint32_t>(size);
    std::memcpy(info.Msg_pu8.get(), msg, size);
}

// Only for a closed connector: its OnDisconnect handler learns who the peer was.
int TConnector_TCP::GetMsgInfo(void* buf, int size) {
    std::lock_guard lock(CS_tm);
    if (Active_b8m || !buf || size <= 0 || !MsgInfo_prm || !MsgInfo_prm->Msg_pu8) return 0;
    if (MsgInfo_prm->MsgSize_u32 < static_cast<uint32_t>(size)) return 0;
    std::memcpy(buf, MsgInfo_prm->Msg_pu8.get(), size);
    return size;
}

bool TConnector_TCP::MsgInfoIsNull() {
    std::lock_guard lock(CS_tm);
    return !MsgInfo_prm || MsgInfo_prm->MsgSize_u32 == 0;
}

void TConnector_TCP::RefreshHeartTime() { Heart_Second_n64m = nowSeconds(); }

void TConnector_TCP::ResetTimeOut(int64_t TimeOut_Second_n64i) {
    TimeOut_Second_n64m = TimeOut_Second_n64i;
    IsHearting_b8m = true;
}

int TConnector_TCP::Handle_u32p() { return Handle_u32m; }

uint16_t TConnector_TCP::Port_n32p() const { return common::net::hostPort(AddrIn_rm); }

bool TConnector_TCP::Active_b8p() {
    std::lock_guard lock(CS_tm);
    return Active_b8m;
}

bool TConnector_TCP::MonopolizeThread_b8p() {
    std::lock_guard lock(CS_tm);
    return MonopolizeThread_b8m;
}

int32_t TConnector_TCP::MsgSubType_n32p() {
    std::lock_guard lock(CS_tm);
    return MsgSubType_n32m;
}

bool TConnector_TCP::Idle_b8p() {
    std::lock_guard lock(CS_tm);
    return Idle_b8m;
}

bool TConnector_TCP::CanIdle_b8p() {
    std::lock_guard lock(CS_tm);
    return CanIdle_b8m;
}

TServerSocket_TCP* TConnector_TCP::ServerSocket_tp() const { return server_.server.load(); }
