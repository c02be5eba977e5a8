#include "common/net/udp_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "common/net/udp_io.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace {

platform::Log gLog("udp");
constexpr int kBufferBytes = 4 * 1024 * 1024;
constexpr uint32_t kListenerStackBytes = 16384;
// The listener waits in poll this long at most, then looks at its stop request.
constexpr int kListenerWaitMs = 100;
// Datagrams one read takes off the queue before it lets go of the lock, so
// that a flood of fragments cannot hold senders for long.
constexpr int kDrainLimit = 64;

}  // namespace

TThread_UDPServerSocket_Listener::TThread_UDPServerSocket_Listener(std::shared_ptr<UdpServerLink> Parent_ti,
                                                                   bool& started)
    : TThread(kListenerStackBytes, "udp-listen"), Parent_tm(std::move(Parent_ti)) {
    started = Actived_b8p();
    if (!started) return;
    SetPriority_e8p(tpHigher);
    Resume();
}

void TThread_UDPServerSocket_Listener::Execute() {
    while (!Exit_b8m && !platform::applicationTerminating()) {
        PassGate();
        const auto wait = Parent_tm->waitReadable(kListenerWaitMs);
        if (!wait || Exit_b8m) break;
        const bool readable = wait->ready;
        if (!Parent_tm->visit([readable](TServerSocket_UDP& s) { s.listenPass(readable); })) break;
    }
}

TServerSocket_UDP::TServerSocket_UDP() : BoundDatagramSocket(gLog) {}

TServerSocket_UDP::~TServerSocket_UDP() { Close(); }

std::string TServerSocket_UDP::logName() const { return "server: port " + std::to_string(Port_u16m); }

bool TServerSocket_UDP::Open(bool Listen_b8i, std::string_view BindIP_s8i) {
    return openOnce(Port_u16m, [&] { return openLocked(Listen_b8i, BindIP_s8i); });
}

bool TServerSocket_UDP::openLocked(bool listen, std::string_view bindIp) {
    auto fd = common::net::openUdpSocket();
    if (!fd) {
        gLog.warn("server: port %u: no socket: %s", Port_u16m, std::strerror(errno));
        return false;
    }
    common::net::setIntOption(fd.get(), SOL_SOCKET, SO_REUSEADDR, 1);
    if (!common::net::bindUdp(fd.get(), bindIp, Port_u16m)) {
        gLog.warn("server: bind to %.*s:%u refused: %s", static_cast<int>(bindIp.size()), bindIp.data(),
                  Port_u16m, std::strerror(errno));
        return false;
    }
    common::net::setIntOption(fd.get(), SOL_SOCKET, SO_RCVBUF, kBufferBytes);
    common::net::setIntOption(fd.get(), SOL_SOCKET, SO_SNDBUF, kBufferBytes);
    if (!common::net::resizeReadBuffer(ReceiveBuffer_pu8m, kBufferBytes)) return false;
    if (!common::net::setNonBlocking(fd.get(), true)) return false;
    SocketAddr_rm =
        bindIp.empty() ? common::net::anyAddress(Port_u16m) : *common::net::makeAddress(bindIp, Port_u16m);
    SocketHandle_u32m = std::move(fd);
    Active_b8m = true;
    Listen_b8m = listen;
    return !listen || startListenerLocked<TThread_UDPServerSocket_Listener>(this);
}

void TServerSocket_UDP::Close() {
    detachListener();
    std::lock_guard lock(CS_tm);
    closeLocked();
}

void TServerSocket_UDP::closeLocked() {
    BoundDatagramSocket::closeLocked();
    Listen_b8m = false;
    reassembler_.clear();
}

void TServerSocket_UDP::SetPort_u16p(uint16_t port) {
    std::lock_guard lock(CS_tm);
    if (Enable_b8m && !Active_b8m) Port_u16m = port;
}

void TServerSocket_UDP::listenPass(bool readable) {
    guardPass([&] {
        if (!readable) {
            std::lock_guard lock(CS_tm);
            reassembler_.expire(platform::GetTickCount64());
            return;
        }
        sockaddr_in peer{};
        const int32_t got = ReceiveBuffer(ReceiveBuffer_pu8m.data(),
                                          static_cast<int32_t>(ReceiveBuffer_pu8m.size()), peer, 0);
        if (got > 0 && OnRead_fm)
            OnRead_fm(static_cast<uint32_t>(SocketHandle_u32m.get()), ReceiveBuffer_pu8m.data(),
                      static_cast<uint32_t>(got), peer);
    });
}

int32_t TServerSocket_UDP::SendBuffer(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i,
                                      int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    return SendBuffer_NOCS(AddrIn_ri, Data_pu8i, Size_n32i);
}

int32_t TServerSocket_UDP::SendBuffer_NOCS(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i,
                                           int32_t Size_n32i) {
    if (!Active_b8m) return -1;
    if (!Data_pu8i || Size_n32i <= 0) return Size_n32i;
    return common::net::sendDatagram(SocketHandle_u32m.get(), AddrIn_ri, Data_pu8i, Size_n32i);
}

int32_t TServerSocket_UDP::ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i,
                                         sockaddr_in& PeerAddrIn_ro, uint32_t TimerOut_u32i) {
    if (!Active_b8m) return -1;
    if (!Data_pu8o || BufferSize_n32i <= 0) return BufferSize_n32i;
    const uint64_t deadline = platform::GetTickCount64() + TimerOut_u32i;
    for (;;) {
        int fd;
        {
            std::lock_guard lock(CS_tm);
            if (!Active_b8m) return -1;
            const int32_t got = receiveMessageLocked(Data_pu8o, BufferSize_n32i, PeerAddrIn_ro);
            if (got > 0) return got;
            fd = SocketHandle_u32m.get();
        }
        // Waits without the lock, so that replies from other threads go out meanwhile.
        const uint64_t now = platform::GetTickCount64();
        if (now >= deadline) return -1;
        common::net::waitReadable(fd, static_cast<int>(std::min<uint64_t>(deadline - now, kListenerWaitMs)));
    }
}

// Takes queued datagrams until one completes a message or is a message itself.
int32_t TServerSocket_UDP::receiveMessageLocked(uint8_t* data, int32_t size, sockaddr_in& peer) {
    for (int i = 0; i < kDrainLimit; ++i) {
        const int32_t got = common::net::receiveDatagram(SocketHandle_u32m.get(), data, size, peer);
        if (got < 0) return -1;
        if (got > size) {
            reassembler_.countTruncated(peer, size);
            continue;
        }
        const auto r =
            reassembler_.feed(peer, {data, static_cast<size_t>(got)}, size, platform::GetTickCount64());
        if (r.outcome == UdpReassembler::Outcome::Plain) return got;
        if (r.outcome == UdpReassembler::Outcome::Complete) {
            std::memcpy(data, r.message.data(), r.message.size());
            return static_cast<int32_t>(r.message.size());
        }
    }
    return -1;
}

int32_t TServerSocket_UDP::ReceiveBuffer_NOCS(uint8_t* Data_pu8o, int32_t BufferSize_n32i,
                                              sockaddr_in& PeerAddrIn_ro, uint32_t TimerOut_u32i) {
    if (!Active_b8m) return -1;
    if (!Data_pu8o || BufferSize_n32i <= 0) return BufferSize_n32i;
    const int fd = SocketHandle_u32m.get();
    if (TimerOut_u32i != 0 && !common::net::waitReadable(fd, static_cast<int>(TimerOut_u32i)).ready)
        return -1;
    return common::net::receiveDatagramCut(fd, Data_pu8o, BufferSize_n32i, PeerAddrIn_ro);
}

UdpReassemblyStats TServerSocket_UDP::ReassemblyStats() const {
    std::lock_guard lock(CS_tm);
    return reassembler_.stats();
}
