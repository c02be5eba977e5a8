#include "sharing/base/broadcast_socket.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/net/udp_io.h"
#include "platform/interface_broadcast.h"
#include "platform/log.h"

namespace sharing {
namespace {

platform::Log gLog("broadcast");
constexpr size_t kSmallestReadBuffer = 8192;  // when the socket reports no size

}  // namespace

TBroadcastSocket::TBroadcastSocket() : BoundDatagramSocket(gLog) {}

TBroadcastSocket::~TBroadcastSocket() { Close(); }

std::string TBroadcastSocket::logName() const { return "broadcast " + Host_s8m + ":" + std::to_string(Port_u16m); }

bool TBroadcastSocket::Open() {
    uint16_t port = 0;
    {
        std::lock_guard lock(CS_tm);
        port = Port_u16m;
    }
    return openOnce(port, [&] { return openLocked(); });
}

void TBroadcastSocket::SetActive_b8p(bool active) {
    if (active)
        Open();
    else
        Close();
}

bool TBroadcastSocket::openLocked() {
    const bool bound = Host_s8m != kBroadcastEverywhere;
    // Linux routes 255.255.255.255 by the table, whatever the socket is bound
    // to: a bound socket aims at its own adapter's broadcast address.
    const auto target = bound ? platform::broadcastAddressOf(Host_s8m).value_or(kBroadcastEverywhere)
                              : std::string(kBroadcastEverywhere);
    auto fd = common::net::openUdpSocket();
    const auto to = common::net::makeAddress(target, Port_u16m);
    if (!fd || !to || (bound && !common::net::bindUdp(fd.get(), Host_s8m, 0)) ||
        !common::net::setIntOption(fd.get(), SOL_SOCKET, SO_BROADCAST, 1)) {
        gLog.warn("%s: no socket: %s", logName().c_str(), std::strerror(errno));
        return false;
    }
    common::net::setIntOption(fd.get(), IPPROTO_IP, IP_MULTICAST_LOOP, Loopback_b8m ? 1 : 0);  // result ignored
    if (!common::net::setNonBlocking(fd.get(), true)) return false;
    const int systemSize = common::net::getIntOption(fd.get(), SOL_SOCKET, SO_RCVBUF);
    if (!common::net::resizeReadBuffer(ReceiveBuffer_pu8m, systemSize > 0 ? systemSize : kSmallestReadBuffer))
        return false;
    SocketAddr_rm = *to;
    SocketHandle_u32m = std::move(fd);
    Active_b8m = true;
    return true;
}

void TBroadcastSocket::Close() {
    std::lock_guard lock(CS_tm);
    closeLocked();
}

uint16_t TBroadcastSocket::Port_u16p() const {
    std::lock_guard lock(CS_tm);
    return Port_u16m;
}

void TBroadcastSocket::SetPort_u16p(uint16_t port) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) Port_u16m = port;
}

std::string TBroadcastSocket::Host_s8p() const {
    std::lock_guard lock(CS_tm);
    return Host_s8m;
}

void TBroadcastSocket::SetHost_s8p(std::string host) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) Host_s8m = std::move(host);
}

bool TBroadcastSocket::Loopback_b8p() const {
    std::lock_guard lock(CS_tm);
    return Loopback_b8m;
}

void TBroadcastSocket::SetLoopback_b8p(bool loopback) {
    std::lock_guard lock(CS_tm);
    Loopback_b8m = loopback;
    if (Active_b8m)
        common::net::setIntOption(SocketHandle_u32m.get(), IPPROTO_IP, IP_MULTICAST_LOOP, loopback ? 1 : 0);
}

sockaddr_in TBroadcastSocket::BroadcastAddr_rp() const {
    std::lock_guard lock(CS_tm);
    return SocketAddr_rm;
}

int32_t TBroadcastSocket::SendBuffer(const uint8_t* Data_pu8i, int32_t Size_n32i) {
    return SendBuffer(BroadcastAddr_rp(), Data_pu8i, Size_n32i);
}

int32_t TBroadcastSocket::SendBuffer(const sockaddr_in& SocketAddr_ri, const uint8_t* Data_pu8i, int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) return -1;
    if (Size_n32i <= 0) return Size_n32i;
    if (!Data_pu8i) return -1;
    const int32_t sent = common::net::sendDatagram(SocketHandle_u32m.get(), SocketAddr_ri, Data_pu8i,
                                                   static_cast<size_t>(Size_n32i));
    if (sent < 0)
        log_.warnEvery(std::chrono::seconds(30), "%s: %d bytes to %s not sent: %s", logName().c_str(), Size_n32i,
                       common::net::peerText(SocketAddr_ri).c_str(), std::strerror(errno));
    return sent;
}

int32_t TBroadcastSocket::ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m) return -1;
    if (!Data_pu8o || BufferSize_n32i <= 0) return BufferSize_n32i;
    return common::net::receiveDatagramCut(SocketHandle_u32m.get(), Data_pu8o, BufferSize_n32i, PeerAddrIn_ro);
}

}  // namespace sharing
