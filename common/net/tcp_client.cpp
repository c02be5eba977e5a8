/*
 * Runs one outgoing TCP connection at a time per object, which can be opened again after a close.
 * Opening connects under CS_tm, numbers the connection with generation_ and, if asked, hands it to
 * an event thread. That thread calls serveTurn repeatedly, which polls, runs OnRead_fm for waiting
 * bytes and OnClose_fm once the connection has ended. The generation keeps a late thread off a
 * newer connection, and pollers_ keeps a polled descriptor's number from being reused. Free closes
 * at once and normally leaves the deleting to a later moment.
 */
#include "common/net/tcp_client.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/net/socket_util.h"
#include "common/net/stream_transfer.h"
#include "common/net/tcp_client_threads.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace {
const platform::Log gLog("tcp-client");
thread_local const TClientSocket_TCP* tServing = nullptr;  // the socket this thread's handler runs for
constexpr int kConnectAttempts = 5;
std::atomic<int> gLiveSockets{0};
}  // namespace

TClientSocket_TCP::TClientSocket_TCP(uint32_t freeDelayMs) : freeDelayMs_(freeDelayMs) { ++gLiveSockets; }

int TClientSocket_TCP::LiveCount() { return gLiveSockets.load(); }

TClientSocket_TCP::~TClientSocket_TCP() {
    --gLiveSockets;
    Freed_b8m = true;
    Close();
    // Taken off the shared lists before the wait, or a shared thread could pick the socket up
    // again after the holder count reached zero.
    TClientSocket_TCP_EventThreadManager::instance().Forget(this);
    waitUntilUnheld();
    std::lock_guard lock(CS_tm);
    if (deferredCloseFd_ >= 0) ::close(deferredCloseFd_);
}

void TClientSocket_TCP::waitUntilUnheld() {
    if (tServing == this) {
        gLog.error("socket %s:%u destroyed inside its own handler; use Free", IP_s8p().c_str(), Port_u16p());
        return;
    }
    const uint64_t start = platform::GetTickCount64();
    while (holders_.load() > 0 && platform::GetTickCount64() - start < 5000) platform::Sleep(1);
}

std::string TClientSocket_TCP::Host_s8p() const {
    std::lock_guard lock(CS_tm);
    return Host_s8m;
}
void TClientSocket_TCP::SetHost_s8p(std::string host) {
    std::lock_guard lock(CS_tm);
    Host_s8m = std::move(host);
}
std::string TClientSocket_TCP::IP_s8p() const {
    std::lock_guard lock(CS_tm);
    return IP_s8m;
}
void TClientSocket_TCP::SetIP_s8p(std::string ip) {
    std::lock_guard lock(CS_tm);
    IP_s8m = std::move(ip);
}

// The callers hold CS_tm. The host name is resolved only when the IP does not parse. The wait is
// cut into rounds: 6000 ms with divisor 3 gives rounds of 2000 ms, with divisor 4 of 1500 ms, and
// at most kConnectAttempts of them.
bool TClientSocket_TCP::connect(int32_t timeoutMs, int waitDivisor) {
    if (Active_b8m || (IP_s8m.empty() && Host_s8m.empty()) || (IP_s8m.empty() && Host_s8m == "0.0.0.0") ||
        IP_s8m == "0.0.0.0")
        return false;
    // These resets stay even if the attempt fails. Clearing Closed_b8m lets OnClose_fm be reported
    // again; the owner's Kind_n32c and Index_n32c are lost too, so they have to be set after
    // opening.
    Reading_b8m = false;
    Freed_b8m = false;
    Closed_b8m = false;
    Eventing_b8m = false;
    ActiveThread_b8m = false;
    Kind_n32c = -1;
    Index_n32c = -1;

    auto address = common::net::makeAddress(IP_s8m, Port_u16m);
    if (!address) {
        const auto resolved = common::net::lookupHost(Host_s8m);
        if (!resolved) {
            gLog.warn("open: %s does not resolve", Host_s8m.c_str());
            return false;
        }
        address = common::net::anyAddress(Port_u16m);
        address->sin_addr = *resolved;
    }
    // Non-blocking from the start, so the waits below set the time limit. The wrapper closes the
    // descriptor on each early return.
    common::net::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return false;
    common::net::setIntOption(fd.get(), SOL_SOCKET, SO_REUSEADDR, 1);
    const int waitMs = std::max(1, timeoutMs / waitDivisor);
    bool connected = false;
    for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt) {
        const int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
        if (rc == 0 || errno == EISCONN) {
            connected = true;
            break;
        }
        if (errno != EINPROGRESS && errno != EALREADY && errno != EINTR) return false;
        if (common::net::waitWritable(fd.get(), waitMs)) {
            // A failed connect makes the socket writable too; SO_ERROR tells the two apart.
            if (common::net::getIntOption(fd.get(), SOL_SOCKET, SO_ERROR) != 0) return false;
            connected = true;
        }
    }
    if (!connected) return false;
    if (NoDelay_b8m) common::net::setIntOption(fd.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    AddrIn_rm = *address;
    // The address found replaces IP_s8m, so the next open goes straight there and does not resolve
    // Host_s8m again unless the IP is changed.
    IP_s8m = common::net::addressText(*address);
    // The descriptor and the new generation are set before Active_b8m turns true, since liveFd
    // tests that flag without taking the lock.
    Handle_u32m = fd.release();
    ++generation_;
    Active_b8m = true;
    return true;
}

// The generation goes along with the pointer, so the service ends once this connection is
// replaced. ActiveThread_b8m stays set until the next connect, which makes later requests for an
// event thread do nothing.
void TClientSocket_TCP::startService(Service service) {
    if (service == Service::None) return;
    ActiveThread_b8m = true;
    if (service == Service::Shared)
        TClientSocket_TCP_EventThreadManager::instance().AddClientSocket(this, generation_);
    else
        new TThread_Sigle_SocketEvent_TCP(this, generation_);
}

bool TClientSocket_TCP::Open(bool ActiveThread_b8i, int32_t TimeOut_n32i) {
    return Open(nullptr, 0, ActiveThread_b8i, TimeOut_n32i);
}

bool TClientSocket_TCP::Open_SigleThread(int32_t TimeOut_n32i) {
    std::lock_guard lock(CS_tm);
    if (!connect(TimeOut_n32i, 4)) return false;
    startService(Service::Dedicated);
    return true;
}

bool TClientSocket_TCP::Open(const void* Data_i, int32_t Size_n32i, bool ActiveThread_b8i, int32_t TimeOut_n32i) {
    std::lock_guard lock(CS_tm);
    if (!connect(TimeOut_n32i, 3)) return false;
    // Sent before startService, so this connection's OnRead_fm cannot run until the opening data
    // is out. On failure a part may already have gone, so the connection is given up rather than
    // kept.
    if (Size_n32i > 0 && Data_i && !SendBuf_AppointSize_NOCS(Data_i, Size_n32i, 1000)) {
        gLog.warn("open %s:%u: the first %d bytes could not be sent", IP_s8m.c_str(), Port_u16p(), Size_n32i);
        closeWith(true);
        return false;
    }
    startService(ActiveThread_b8i ? Service::Shared : Service::None);
    return true;
}

void TClientSocket_TCP::ActiveEventThread() {
    std::lock_guard lock(CS_tm);
    if (Active_b8m && !ActiveThread_b8m) startService(Service::Shared);
}

void TClientSocket_TCP::Active_SigleEventThread() {
    std::lock_guard lock(CS_tm);
    if (Active_b8m && !ActiveThread_b8m) startService(Service::Dedicated);
}

void TClientSocket_TCP::Close() { closeWith(false); }

// May be called with CS_tm already held, which the recursive mutex allows. Once the socket is
// inactive, further closes do nothing.
void TClientSocket_TCP::closeWith(bool abortive) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) return;
    // Dropped first, so an unlocked transfer that asks liveFd stops at its next turn.
    Active_b8m = false;
    const int fd = Handle_u32m;
    Handle_u32m = -1;
    RecvBufSize_n32m = kDefaultRecvBufSize;
    if (pollers_ > 0) {
        // An event thread is polling this descriptor: wake it and let it close
        // the number once it has let go, so its poll never watches a reused one.
        ::shutdown(fd, abortive ? SHUT_RDWR : SHUT_WR);
        ::shutdown(fd, SHUT_RD);
        deferredCloseFd_ = fd;
    } else if (abortive) {
        common::net::closeAbortively(fd);
    } else {
        common::net::closeGracefully(fd);
    }
}

void TClientSocket_TCP::Free() {
    // The exchange lets one caller through, so the socket is queued or deleted only once.
    if (Freed_b8m.exchange(true)) return;
    // The delay runs from the free, before the close that the peer sees.
    ToFreeTime_u64m = TClientSocket_TCP_EventThreadManager::instance().FreeClockNow();
    Close();
    if (platform::applicationTerminating())
        delete this;
    else
        TClientSocket_TCP_EventThreadManager::instance().FreeLater(this);
}

// Each result other than -1 counts one poller and needs one releasePollFd; the count tells
// closeWith that the number is in use.
int TClientSocket_TCP::acquirePollFd(uint64_t generation) {
    std::lock_guard lock(CS_tm);
    if (generation != generation_ || !Active_b8m || Handle_u32m < 0) return -1;
    ++pollers_;
    return Handle_u32m;
}

// Check and close share one hold of the lock, so no other thread can reopen the socket between
// them.
void TClientSocket_TCP::closeConnection(uint64_t generation, bool abortive) {
    std::lock_guard lock(CS_tm);
    if (generation == generation_) closeWith(abortive);
}

void TClientSocket_TCP::releasePollFd() {
    std::lock_guard lock(CS_tm);
    // By now Handle_u32m may belong to a newer connection, so only the descriptor that closeWith
    // set aside is closed.
    if (--pollers_ == 0 && deferredCloseFd_ >= 0) {
        ::close(deferredCloseFd_);
        deferredCloseFd_ = -1;
    }
}

void TClientSocket_TCP::reportCloseOnce() {
    // Claimed before the call, so two threads cannot report the same connection twice.
    if (Closed_b8m.exchange(true)) return;
    if (!OnClose_fm) return;
    try {
        OnClose_fm(*this);
    } catch (...) {
        gLog.warn("OnClose handler of %s:%u threw; ignored", IP_s8p().c_str(), Port_u16p());
    }
}

// With 10 bytes waiting and the peer closed, OnRead_fm runs first. When a later turn finds 0 bytes
// left, it closes the connection and reports OnClose_fm in that same turn. A socket already freed
// when the turn begins gets no report.
bool TClientSocket_TCP::serveTurn(uint64_t generation, int waitMs) {
    if (Freed_b8m || generation != generation_) return false;
    // A closed connection gives -1 and skips the polling but still reaches the report below, so
    // the owner's own Close also leads to OnClose_fm on a served socket.
    const int fd = acquirePollFd(generation);
    if (fd >= 0) {
        // Polled without CS_tm, so other threads can send or close during the wait.
        const auto seen = common::net::waitReadable(fd, waitMs);
        releasePollFd();
        // What the wait saw belongs to that connection: one opened meanwhile
        // (a close and an open while it waited) is not this turn's to close.
        if (generation != generation_) return false;
        if (seen.failed) {
            closeConnection(generation, true);
        } else if (seen.ready) {
            if (ReceiveLength() > 0) {
                if (Active_b8m && !Freed_b8m && OnRead_fm) {
                    Reading_b8m = true;
                    tServing = this;
                    try {
                        // The turn does not hold CS_tm here, so a slow handler does not block
                        // senders. Bytes it leaves unread bring it back on the next turn.
                        OnRead_fm(*this);
                    } catch (...) {
                        gLog.warn("OnRead handler of %s:%u threw; ignored", IP_s8p().c_str(), Port_u16p());
                    }
                    tServing = nullptr;
                    Reading_b8m = false;
                }
            } else if (seen.closed) {
                closeConnection(generation, false);
            }
        }
    }
    // Checked again because the handler may have closed and reopened the socket; the new
    // connection's state is not this turn's to report.
    if (generation != generation_) return false;
    if (!Active_b8m) {
        tServing = this;
        reportCloseOnce();
        tServing = nullptr;
        return false;
    }
    return !Freed_b8m;
}

bool TClientSocket_TCP::CheckActive() {
    std::lock_guard lock(CS_tm);
    return Active_b8m && !common::net::connectionOver(Handle_u32m);
}

int TClientSocket_TCP::liveFd() const { return Active_b8m && Handle_u32m >= 0 ? Handle_u32m : -1; }

// Unlike a connector's, a send of nothing (or from no buffer) gives 0, not -1.
int32_t TClientSocket_TCP::sendOnce(const void* data, int32_t size) {
    // Tested before the size, so an empty send gives -1 on a closed socket and 0 on an open one.
    if (Handle_u32m < 0) return -1;
    if (size <= 0 || !data) return 0;
    return common::net::sendOnce(Handle_u32m, data, size);
}

int32_t TClientSocket_TCP::SendBuf(const void* SendBuf_i, int32_t SendSize_n32i) {
    std::lock_guard lock(CS_tm);
    return sendOnce(SendBuf_i, SendSize_n32i);
}

int32_t TClientSocket_TCP::SendBuf_NOCS(const void* SendBuf_i, int32_t SendSize_n32i) {
    return sendOnce(SendBuf_i, SendSize_n32i);
}

bool TClientSocket_TCP::SendBuf_AppointSize(const void* SendBuf_i, int32_t SendSize_n32i, uint32_t Timeout_u32i) {
    // Held for the whole transfer, so locked sends from other threads cannot land inside the
    // message and wait until it ends.
    std::lock_guard lock(CS_tm);
    return SendBuf_AppointSize_NOCS(SendBuf_i, SendSize_n32i, Timeout_u32i);
}

bool TClientSocket_TCP::SendBuf_AppointSize_NOCS(const void* SendBuf_i, int32_t SendSize_n32i,
                                                 uint32_t Timeout_u32i) {
    if (!SendBuf_i || SendSize_n32i <= 0) return false;
    // After false, an unknown number of bytes may have been sent, so repeating the message on the
    // same connection could garble the stream.
    return common::net::sendExactly([this] { return liveFd(); }, static_cast<const uint8_t*>(SendBuf_i),
                                    SendSize_n32i, Timeout_u32i);
}

int32_t TClientSocket_TCP::SendString(std::u16string_view Str_s16i) {
    std::lock_guard lock(CS_tm);
    return SendString_NOCS(Str_s16i);
}

int32_t TClientSocket_TCP::SendString_NOCS(std::u16string_view Str_s16i) {
    const auto bytes = common::net::utf16leBytes(Str_s16i);
    // A single try that may send only a part. The result counts bytes: 3 UTF-16 units give 6 when
    // all went.
    return sendOnce(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t TClientSocket_TCP::ReceiveLength() {
    std::lock_guard lock(CS_tm);
    return std::max(0, common::net::bytesWaiting(Handle_u32m));
}

int32_t TClientSocket_TCP::ReceiveBuf(void* ReceiveBuf_o, int32_t ReceiveSize_n32i) {
    std::lock_guard lock(CS_tm);
    return ReceiveBuf_NOCS(ReceiveBuf_o, ReceiveSize_n32i);
}

int32_t TClientSocket_TCP::ReceiveBuf_NOCS(void* ReceiveBuf_o, int32_t ReceiveSize_n32i) {
    if (Handle_u32m < 0 || !ReceiveBuf_o || ReceiveSize_n32i <= 0) return -1;
    // 0 means that the peer has closed; -1 also covers nothing waiting yet, which errno tells
    // apart.
    return static_cast<int32_t>(::recv(Handle_u32m, ReceiveBuf_o, static_cast<size_t>(ReceiveSize_n32i), MSG_DONTWAIT));
}

std::u16string TClientSocket_TCP::ReceiveString() {
    std::lock_guard lock(CS_tm);
    const int waiting = common::net::bytesWaiting(Handle_u32m);
    if (waiting <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(waiting));
    return common::net::utf16leText(bytes.data(), ReceiveBuf_NOCS(bytes.data(), waiting));
}

bool TClientSocket_TCP::Receive_AppointSizeData(uint8_t* Data_pu8o, int32_t Size_n32i, uint32_t Timeout_u32i) {
    std::lock_guard lock(CS_tm);
    return Receive_AppointSizeData_NOCS(Data_pu8o, Size_n32i, Timeout_u32i);
}

bool TClientSocket_TCP::Receive_AppointSizeData_NOCS(uint8_t* Data_pu8o, int32_t& Size_n32io, uint32_t Timeout_u32i) {
    if (!Data_pu8o || Size_n32io == 0) return false;
    // Only the client has the negative size: the first waiting chunk, its size returned.
    const bool firstChunk = Size_n32io < 0;
    // With Size_n32io at -4096 and 100 bytes waiting, the read ends after those 100 and Size_n32io
    // becomes 100. On failure it keeps its value.
    const int32_t got = common::net::receiveExactly(
        [this] { return liveFd(); }, Data_pu8o, firstChunk ? -Size_n32io : Size_n32io, Timeout_u32i,
        firstChunk ? common::net::ReadUntil::FirstChunk : common::net::ReadUntil::AllBytes);
    if (got < 0) return false;
    if (firstChunk) Size_n32io = got;
    return true;
}

bool TClientSocket_TCP::Send_Receive_AppointSizeData(const void* SendData_i, int32_t SendSize_n32i, void* ReceiveData_o,
                                                     int32_t& ReceiveSize_n32io, uint32_t Timeout_u32i) {
    std::lock_guard lock(CS_tm);
    // The send has its own limit of 1000 ms without progress; Timeout_u32i is for the reply. With
    // CS_tm held throughout, an event turn that notices the reply waits in ReceiveLength until
    // this call is done.
    if (!SendBuf_AppointSize_NOCS(SendData_i, SendSize_n32i, 1000)) return false;
    return Receive_AppointSizeData_NOCS(static_cast<uint8_t*>(ReceiveData_o), ReceiveSize_n32io, Timeout_u32i);
}

bool TClientSocket_TCP::SetRecvBufSize(int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    if (Handle_u32m >= 0 && Size_n32i > 0 &&
        common::net::setIntOption(Handle_u32m, SOL_SOCKET, SO_RCVBUF, Size_n32i)) {
        RecvBufSize_n32m = Size_n32i;
        return true;
    }
    RecvBufSize_n32m = kDefaultRecvBufSize;
    return false;
}

bool TClientSocket_TCP::SetNoDelay_b8p(bool NoDelay_b8i) {
    std::lock_guard lock(CS_tm);
    NoDelay_b8m = NoDelay_b8i;
    // While closed, the choice is only stored and counts as success; connect applies it.
    return Handle_u32m < 0 || common::net::setIntOption(Handle_u32m, IPPROTO_TCP, TCP_NODELAY, NoDelay_b8i ? 1 : 0);
}

bool TClientSocket_TCP::SetSendBufSize(int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    return Handle_u32m >= 0 && Size_n32i > 0 &&
           common::net::setIntOption(Handle_u32m, SOL_SOCKET, SO_SNDBUF, Size_n32i);
}

int32_t TClientSocket_TCP::GetRecvBufSize() {
    std::lock_guard lock(CS_tm);
    return Handle_u32m < 0 ? -1 : common::net::getIntOption(Handle_u32m, SOL_SOCKET, SO_RCVBUF);
}

int32_t TClientSocket_TCP::GetSendBufSize() {
    std::lock_guard lock(CS_tm);
    return Handle_u32m < 0 ? -1 : common::net::getIntOption(Handle_u32m, SOL_SOCKET, SO_SNDBUF);
}

std::string TClientSocket_TCP::GetLocalIP() {
    std::lock_guard lock(CS_tm);
    // Empty text stands for a closed socket as well as for a failed query.
    if (Handle_u32m < 0) return {};
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(Handle_u32m, reinterpret_cast<sockaddr*>(&local), &length) != 0) return {};
    return common::net::addressText(local);
}
