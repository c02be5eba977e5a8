#include "common/net/multicast_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "common/net/udp_io.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace {

platform::Log gLog("multicast");
constexpr uint32_t kListenerStackBytes = 16384;
constexpr int kListenerWaitMs = 100;  // the stop request is looked at this often
constexpr uint32_t kTimeoutAfterClose = 1000;
constexpr int32_t kPieceBytes = 65000;
constexpr int32_t kSmallestLastPiece = 500;  // a smaller remainder rides with the last piece
constexpr int kSendAttempts = 51;
constexpr size_t kSmallestReadBuffer = 8192;

}  // namespace

TThread_MulticastUDPSocket_Listener::TThread_MulticastUDPSocket_Listener(
    std::shared_ptr<MulticastLink> Parent_ti, bool& started)
    : TThread(kListenerStackBytes, "mcast-listen"), Parent_tm(std::move(Parent_ti)) {
    started = Actived_b8p();
    if (!started) return;
    SetPriority_e8p(tpNormal);
    Resume();
}

// Waits in slices of at most 100 ms; a quiet stretch of the receive time-out
// since the last datagram or wake-up gives one wake-up.
void TThread_MulticastUDPSocket_Listener::Execute() {
    uint64_t lastEvent = platform::GetTickCount64();
    while (!Exit_b8m && !platform::applicationTerminating()) {
        PassGate();
        uint32_t timeoutMs = 0;
        if (!Parent_tm->visit([&](TMulticastSocket_UDP& s) { timeoutMs = s.Receive_Timeout_u32p(); })) break;
        const uint64_t due = lastEvent + std::max<uint32_t>(timeoutMs, 1);
        const uint64_t now = platform::GetTickCount64();
        const int waitMs = due > now ? static_cast<int>(std::min<uint64_t>(due - now, kListenerWaitMs)) : 0;
        const auto wait = Parent_tm->waitReadable(waitMs);
        if (!wait || Exit_b8m) break;
        bool attached = true;
        if (wait->ready) {
            attached = Parent_tm->visit([](TMulticastSocket_UDP& s) { s.readPass(); });
            lastEvent = platform::GetTickCount64();
        } else if (platform::GetTickCount64() >= due) {
            attached = Parent_tm->visit([](TMulticastSocket_UDP& s) { s.wakeUpPass(); });
            lastEvent = platform::GetTickCount64();
        }
        if (!attached) break;
    }
}

TMulticastSocket_UDP::TMulticastSocket_UDP() : BoundDatagramSocket(gLog) {}

TMulticastSocket_UDP::~TMulticastSocket_UDP() { Close(); }

// Under CS_tm or the link (the group changes only while closed).
std::string TMulticastSocket_UDP::logName() const {
    return MulticastIP_s8m + ":" + std::to_string(MulticastPort_u16m);
}

bool TMulticastSocket_UDP::Open(std::string_view BindIP_s8i) {
    return openOnce(MulticastPort_u16m, [&] { return openLocked(BindIP_s8i); });
}

bool TMulticastSocket_UDP::openLocked(std::string_view bindIp) {
    auto fd = common::net::openUdpSocket();
    const auto group = common::net::makeAddress(MulticastIP_s8m, MulticastPort_u16m);
    const auto local =
        bindIp.empty() ? std::optional(common::net::anyAddress(0)) : common::net::makeAddress(bindIp, 0);
    if (!fd || !group || !local || !common::net::bindUdp(fd.get(), bindIp, MulticastPort_u16m) ||
        !common::net::setIntOption(fd.get(), SOL_SOCKET, SO_BROADCAST, 1)) {
        gLog.warn("%s:%u: no socket on %.*s: %s", MulticastIP_s8m.c_str(), MulticastPort_u16m,
                  static_cast<int>(bindIp.size()), bindIp.data(), std::strerror(errno));
        return false;
    }
    common::net::setIntOption(fd.get(), IPPROTO_IP, IP_MULTICAST_LOOP,
                              LoopBack_b8m ? 1 : 0);  // result ignored
    const int systemSize = common::net::getIntOption(fd.get(), SOL_SOCKET, SO_RCVBUF);
    const size_t readSize = std::max<size_t>(systemSize > 0 ? systemSize : 0, kSmallestReadBuffer);
    if (!common::net::resizeReadBuffer(ReceiveBuffer_pu8m, readSize)) return false;
    membership_.imr_multiaddr = group->sin_addr;
    membership_.imr_interface = local->sin_addr;
    if (::setsockopt(fd.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership_, sizeof membership_) != 0) {
        gLog.warn("%s:%u: join refused: %s", MulticastIP_s8m.c_str(), MulticastPort_u16m,
                  std::strerror(errno));
        return false;
    }
    if (!common::net::setNonBlocking(fd.get(), true)) return false;
    SocketAddr_rm = *group;
    SocketHandle_u32m = std::move(fd);
    Active_b8m = true;
    return startListenerLocked<TThread_MulticastUDPSocket_Listener>(this);
}

void TMulticastSocket_UDP::Close() {
    detachListener();
    std::lock_guard lock(CS_tm);
    if (Active_b8m) {
        Receive_Timeout_u32m = kTimeoutAfterClose;
        WakeUp_AtTimeout_b8m = false;
    }
    closeLocked();
}

void TMulticastSocket_UDP::closeLocked() {
    if (Active_b8m) {
        ip_mreq leave = membership_;
        leave.imr_interface.s_addr = htonl(INADDR_ANY);
        ::setsockopt(SocketHandle_u32m.get(), IPPROTO_IP, IP_DROP_MEMBERSHIP, &leave,
                     sizeof leave);  // failure ignored
    }
    BoundDatagramSocket::closeLocked();
}

void TMulticastSocket_UDP::readPass() {
    guardPass([&] {
        sockaddr_in peer{};
        const int32_t got =
            ReceiveBuffer(ReceiveBuffer_pu8m.data(), static_cast<int32_t>(ReceiveBuffer_pu8m.size()), peer);
        if (got > 0 && OnClientRead_fm)
            OnClientRead_fm(static_cast<uint32_t>(SocketHandle_u32m.get()), ReceiveBuffer_pu8m.data(),
                            static_cast<uint32_t>(got), peer);
    });
}

void TMulticastSocket_UDP::wakeUpPass() {
    if (!WakeUp_AtTimeout_b8m || !OnClientRead_fm) return;
    guardPass([&] {
        sockaddr_in nobody{};
        OnClientRead_fm(static_cast<uint32_t>(SocketHandle_u32m.get()), nullptr, kMulticastWakeUpSize,
                        nobody);
    });
}

void TMulticastSocket_UDP::SetLoopBack_b8p(bool loopBack) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || loopBack == LoopBack_b8m) return;
    LoopBack_b8m = loopBack;
    common::net::setIntOption(SocketHandle_u32m.get(), IPPROTO_IP, IP_MULTICAST_LOOP, loopBack ? 1 : 0);
}

void TMulticastSocket_UDP::SetMulticastPort_u16p(uint16_t port) {
    std::lock_guard lock(CS_tm);
    if (Enable_b8m && !Active_b8m) MulticastPort_u16m = port;
}

std::string TMulticastSocket_UDP::MulticastIP_s8p() const {
    std::lock_guard lock(CS_tm);
    return MulticastIP_s8m;
}

void TMulticastSocket_UDP::SetMulticastIP_s8p(std::string_view ip) {
    std::lock_guard lock(CS_tm);
    if (Enable_b8m && !Active_b8m) MulticastIP_s8m = ip;
}

int32_t TMulticastSocket_UDP::SendBuffer(const uint8_t* Data_pu8i, int32_t Size_n32i) {
    sockaddr_in group;
    {
        std::lock_guard lock(CS_tm);
        group = SocketAddr_rm;
    }
    return SendBuffer(group, Data_pu8i, Size_n32i);
}

int32_t TMulticastSocket_UDP::SendBuffer(const sockaddr_in& SocketAddr_ri, const uint8_t* Data_pu8i,
                                         int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) return -1;
    if (Size_n32i <= 0) return Size_n32i;
    if (!Data_pu8i) return -1;
    if (Size_n32i <= kPieceBytes) return sendPieceLocked(SocketAddr_ri, Data_pu8i, Size_n32i);
    int32_t fullPieces = Size_n32i / kPieceBytes;
    int32_t last = Size_n32i % kPieceBytes;
    if (last < kSmallestLastPiece) {
        --fullPieces;
        last += kPieceBytes;
    }
    for (int32_t i = 0; i < fullPieces; ++i)
        sendPieceLocked(SocketAddr_ri, Data_pu8i + i * kPieceBytes, kPieceBytes);  // a lost piece is skipped
    const int32_t lastOffset = fullPieces * kPieceBytes;
    const int32_t sent = sendPieceLocked(SocketAddr_ri, Data_pu8i + lastOffset, last);
    return sent < 0 ? -1 : lastOffset + sent;
}

int32_t TMulticastSocket_UDP::sendPieceLocked(const sockaddr_in& to, const uint8_t* data, int32_t size) {
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        const int32_t sent = common::net::sendDatagram(SocketHandle_u32m.get(), to, data, size);
        if (sent >= 0) return sent;
        platform::Sleep(1);
    }
    gLog.warnEvery(std::chrono::seconds(30), "%d bytes to %s not sent: %s", size,
                   common::net::peerText(to).c_str(), std::strerror(errno));
    return -1;
}

int32_t TMulticastSocket_UDP::ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i,
                                            sockaddr_in& PeerAddrIn_ro) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) return -1;
    if (!Data_pu8o || BufferSize_n32i <= 0) return BufferSize_n32i;
    return common::net::receiveDatagramCut(SocketHandle_u32m.get(), Data_pu8o, BufferSize_n32i, PeerAddrIn_ro);
}
