#include "common/net/bound_datagram_socket.h"

#include <sys/socket.h>

#include "common/net/udp_io.h"

namespace common::net {

void BoundDatagramSocket::closeLocked() {
    link_.reset();  // only set here when the open failed before a listener started
    closeDatagramSocket(SocketHandle_u32m);
    Active_b8m = false;
    std::vector<uint8_t>().swap(ReceiveBuffer_pu8m);
}

void BoundDatagramSocket::detachListener() {
    std::shared_ptr<ListenerLinkControl> link;
    int fd = -1;
    {
        std::lock_guard lock(CS_tm);
        link = std::move(link_);
        fd = SocketHandle_u32m.get();
    }
    if (link) link->detach([fd] { wakeDatagramPollers(fd); });
}

int32_t BoundDatagramSocket::ReceiveBufferSize_n32p() const {
    std::lock_guard lock(CS_tm);
    return Active_b8m ? getIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_RCVBUF) : -1;
}

int32_t BoundDatagramSocket::SendBufferSize_n32p() const {
    std::lock_guard lock(CS_tm);
    return Active_b8m ? getIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_SNDBUF) : -1;
}

void BoundDatagramSocket::SetSendBufferSize_n32p(int32_t bytes) {
    std::lock_guard lock(CS_tm);
    if (Active_b8m && bytes > 0) setIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_SNDBUF, bytes);
}

void BoundDatagramSocket::SetReceiveBufferSize_n32p(int32_t bytes) {
    std::shared_ptr<ListenerLinkControl> link;
    {
        std::lock_guard lock(CS_tm);
        if (!Active_b8m || bytes <= 0) return;
        link = link_;
    }
    // The listener reads into the buffer: replace it only between two passes.
    const auto replace = [&] {
        std::lock_guard lock(CS_tm);
        if (!Active_b8m) return;
        if (!resizeReadBuffer(ReceiveBuffer_pu8m, static_cast<size_t>(bytes))) {
            log_.warn("%s: no memory for a read buffer of %d bytes", logName().c_str(), bytes);
            return;
        }
        setIntOption(SocketHandle_u32m.get(), SOL_SOCKET, SO_RCVBUF, bytes);
    };
    if (link)
        link->hold(replace);
    else
        replace();
}

}  // namespace common::net
