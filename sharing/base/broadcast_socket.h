#pragma once
// A small datagram socket for broadcasts (the sender's receiver search): it
// sends to the broadcast address of one port and reads whatever answers come
// back, optionally bound to one local address so that the broadcast leaves
// through a chosen adapter. Every operation holds the socket's lock.
#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "common/net/bound_datagram_socket.h"

namespace sharing {

// The host that means "bind nothing, broadcast everywhere".
constexpr const char* kBroadcastEverywhere = "255.255.255.255";

class TBroadcastSocket : public common::net::BoundDatagramSocket {
public:
    TBroadcastSocket();
    ~TBroadcastSocket() override;

    // Needs a port; nothing happens while already active. Result: Active_b8p.
    bool Open();
    void SetActive_b8p(bool active);
    void Close();

    // Both only take effect while closed: to change them, close, set, open.
    uint16_t Port_u16p() const;
    void SetPort_u16p(uint16_t port);
    std::string Host_s8p() const;
    void SetHost_s8p(std::string host);
    bool Loopback_b8p() const;
    // While active also sets the socket's multicast loop-back.
    void SetLoopback_b8p(bool loopback);

    // To the broadcast address and port: unbound 255.255.255.255, bound the
    // broadcast address of the host's adapter. Bytes sent or -1; -1 while
    // closed; a size of 0 or less is given back and nothing is sent.
    int32_t SendBuffer(const uint8_t* Data_pu8i, int32_t Size_n32i);
    int32_t SendBuffer(const sockaddr_in& SocketAddr_ri, const uint8_t* Data_pu8i, int32_t Size_n32i);
    // One queued datagram without waiting: bytes, or -1 (none, or closed).
    int32_t ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro);

    // The address broadcasts go to while active.
    sockaddr_in BroadcastAddr_rp() const;

private:
    std::string logName() const override;
    bool openLocked();

    // Under CS_tm, like the socket itself.
    bool Loopback_b8m = false;
    uint16_t Port_u16m = 0;
    std::string Host_s8m = kBroadcastEverywhere;
    sockaddr_in SocketAddr_rm{};
};

}  // namespace sharing
