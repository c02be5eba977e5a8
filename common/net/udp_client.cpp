#include "common/net/udp_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>
#include <optional>

#include "common/net/udp_fragment.h"
#include "common/net/udp_io.h"
#include "platform/log.h"

namespace {

const platform::Log gLog("udp");
constexpr size_t kSplitBufferSize = 65536;
// A full send buffer would otherwise hold a sender (and its lock) for good.
constexpr int kSendTimeoutMs = 2000;

}  // namespace

TClientSocket_UDP::TClientSocket_UDP()
    : SocketHandle_u32m(common::net::openUdpSocket()), SplitSendBuf_pu8m(kSplitBufferSize) {
    if (!SocketHandle_u32m) {
        gLog.error("client: no socket: %s", std::strerror(errno));
        return;
    }
    const timeval sendTimeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(SocketHandle_u32m.get(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
}

int32_t TClientSocket_UDP::SendBuffer(const sockaddr_in& AddrIn_ri, const uint8_t* Buffer_pu8i,
                                      int32_t Size_n32i) {
    std::lock_guard lock(CS_tm);
    if (Size_n32i <= static_cast<int32_t>(kWholeDatagramMax))
        return SendBuffer_NOCS(AddrIn_ri, Buffer_pu8i, Size_n32i);
    return sendFragments(AddrIn_ri, Buffer_pu8i, Size_n32i);
}

int32_t TClientSocket_UDP::SendBuffer_NOCS(const sockaddr_in& AddrIn_ri, const uint8_t* Buffer_pu8i,
                                           int32_t Size_n32i) {
    if (!usable()) return -1;
    if (Size_n32i <= 0) return Size_n32i;
    if (!Buffer_pu8i) return -1;
    return common::net::sendDatagram(SocketHandle_u32m.get(), AddrIn_ri, Buffer_pu8i, Size_n32i);
}

// Called with the lock held. Fragments already sent stay sent when one fails;
// the receiver then sees a broken sequence and drops the message.
int32_t TClientSocket_UDP::sendFragments(const sockaddr_in& to, const uint8_t* data, int32_t size) {
    if (!data) return -1;
    const FragmentPlan plan = *planFragments(static_cast<uint32_t>(size));
    RFragmentHead head;
    head.TotalSize_u32 = static_cast<uint32_t>(size);
    int32_t sent = -1;
    for (uint32_t i = 0; i < plan.datagrams(); ++i) {
        const uint32_t payload = i < plan.fullCount ? plan.fullPayload : plan.lastPayload;
        head.Index_u32 = i;
        head.writeTo(SplitSendBuf_pu8m.data());
        std::memcpy(SplitSendBuf_pu8m.data() + kFragmentHeadSize, data, payload);
        const int32_t wanted = static_cast<int32_t>(payload + kFragmentHeadSize);
        sent = SendBuffer_NOCS(to, SplitSendBuf_pu8m.data(), wanted);
        if (sent != wanted) {
            gLog.warn("client: fragment %u of %d bytes to %s not sent whole: %s", i, size,
                      common::net::peerText(to).c_str(), std::strerror(errno));
            return -1;
        }
        data += payload;
    }
    return sent;
}

int32_t TClientSocket_UDP::ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i,
                                         sockaddr_in& PeerAddrIn_ro, uint32_t TimerOut_u32i) {
    std::lock_guard lock(CS_tm);
    return ReceiveBuffer_NOCS(Data_pu8o, BufferSize_n32i, PeerAddrIn_ro, TimerOut_u32i);
}

int32_t TClientSocket_UDP::ReceiveBuffer_NOCS(uint8_t* Data_pu8o, int32_t BufferSize_n32i,
                                              sockaddr_in& PeerAddrIn_ro, uint32_t TimerOut_u32i) {
    if (!usable()) return -1;
    if (!Data_pu8o || BufferSize_n32i <= 0) return BufferSize_n32i;
    const int fd = SocketHandle_u32m.get();
    const int waitMs =
        TimerOut_u32i == 0 ? -1 : static_cast<int>(std::min<uint32_t>(TimerOut_u32i, INT32_MAX));
    // A Close meanwhile wakes the wait; the shut-down socket then reads as empty, not as a datagram.
    if (!common::net::waitReadable(fd, waitMs).ready || closed_.load()) return -1;
    return common::net::receiveDatagramCut(fd, Data_pu8o, BufferSize_n32i, PeerAddrIn_ro);
}

void TClientSocket_UDP::Close() {
    if (closed_.exchange(true) || !SocketHandle_u32m) return;
    common::net::wakeDatagramPollers(SocketHandle_u32m.get());
}

int32_t TClientSocket_UDP::ReceiveBufferSize_n32p() const {
    return SocketHandle_u32m ? common::net::getIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_RCVBUF) : -1;
}

int32_t TClientSocket_UDP::SendBufferSize_n32p() const {
    return SocketHandle_u32m ? common::net::getIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_SNDBUF) : -1;
}

void TClientSocket_UDP::SetReceiveBufferSize_n32p(int32_t bytes) { setBufferOption(SO_RCVBUF, bytes); }
void TClientSocket_UDP::SetSendBufferSize_n32p(int32_t bytes) { setBufferOption(SO_SNDBUF, bytes); }

void TClientSocket_UDP::setBufferOption(int name, int32_t bytes) {
    std::lock_guard lock(CS_tm);
    if (SocketHandle_u32m && bytes > 0)
        common::net::setIntOption(SocketHandle_u32m.get(), SOL_SOCKET, name, bytes);
}
