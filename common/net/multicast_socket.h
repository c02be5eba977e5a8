#pragma once
// Joins an IPv4 multicast group on a port, reads the group's datagrams in its
// own listener thread and hands them to OnClientRead_fm; sends to the group or
// to any address. Hosts and consoles find each other with it.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/net/bound_datagram_socket.h"
#include "common/base/tthread.h"

class TMulticastSocket_UDP;
using MulticastLink = common::net::ListenerLink<TMulticastSocket_UDP>;

// Same shape as the UDP server's OnRead. A wake-up after a quiet time-out
// comes with a null buffer and a size of 0xFFFFFFFF.
using FMulticastSocketOnRead_UDP = std::function<void(uint32_t SocketHandle_u32i, uint8_t* Data_pu8i,
                                                      uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri)>;
constexpr uint32_t kMulticastWakeUpSize = 0xFFFFFFFF;

class TThread_MulticastUDPSocket_Listener : public TThread {
public:
    // started: whether the platform thread exists (as for the UDP server's listener).
    TThread_MulticastUDPSocket_Listener(std::shared_ptr<MulticastLink> Parent_ti, bool& started);
    void Close() { Exit_b8m = true; }

protected:
    void Execute() override;

private:
    std::shared_ptr<MulticastLink> Parent_tm;
    std::atomic<bool> Exit_b8m{false};
};

class TMulticastSocket_UDP : public common::net::BoundDatagramSocket {
public:
    TMulticastSocket_UDP();
    ~TMulticastSocket_UDP() override;

    // Binds the port on BindIP_s8i (the local interface, every one when empty),
    // joins the group there and starts the listener. Result: Active_b8p.
    bool Open(std::string_view BindIP_s8i = {});
    // Leaves the group; after the return no handler call is in flight or follows
    // (the same rules as the UDP server's Close). Resets the receive time-out to
    // 1000 ms and the wake-up to off.
    void Close();

    bool LoopBack_b8p() const { return LoopBack_b8m; }
    void SetLoopBack_b8p(bool loopBack);  // only while active
    uint16_t MulticastPort_u16p() const { return MulticastPort_u16m; }
    void SetMulticastPort_u16p(uint16_t port);  // only while closed
    std::string MulticastIP_s8p() const;
    void SetMulticastIP_s8p(std::string_view ip);  // only while closed
    uint32_t Receive_Timeout_u32p() const { return Receive_Timeout_u32m.load(); }
    void SetReceive_Timeout_u32p(uint32_t ms) { Receive_Timeout_u32m = ms; }
    bool WakeUp_AtTimeout_b8p() const { return WakeUp_AtTimeout_b8m.load(); }
    void SetWakeUp_AtTimeout_b8p(bool wakeUp) { WakeUp_AtTimeout_b8m = wakeUp; }

    // The buffer size properties (ReceiveBufferSize_n32p ...) and Active_b8p
    // come from BoundDatagramSocket.

    // To the group, or to an address. Up to 65000 bytes go as one datagram;
    // more go as 65000-byte pieces without any head, a remainder below 500
    // riding with the last piece. Result: bytes up to the end of the last
    // piece when it went out, else -1; -1 while closed; a size of 0 or less
    // unchanged.
    int32_t SendBuffer(const uint8_t* Data_pu8i, int32_t Size_n32i);
    int32_t SendBuffer(const sockaddr_in& SocketAddr_ri, const uint8_t* Data_pu8i, int32_t Size_n32i);
    // One datagram if one is queued (no waiting): bytes or -1.
    int32_t ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro);

    FMulticastSocketOnRead_UDP OnClientRead_fm;  // set before Open

private:
    friend class TThread_MulticastUDPSocket_Listener;
    friend class common::net::ListenerLink<TMulticastSocket_UDP>;

    // Listener side, under the link.
    void readPass();
    void wakeUpPass();

    std::string logName() const override;
    bool openLocked(std::string_view bindIp);
    void closeLocked() override;
    int32_t sendPieceLocked(const sockaddr_in& to, const uint8_t* data, int32_t size);

    // Under CS_tm, like the socket itself.
    bool LoopBack_b8m = false;
    uint16_t MulticastPort_u16m = 3698;
    std::string MulticastIP_s8m = "239.218.218.218";
    sockaddr_in SocketAddr_rm{};  // the group and port while open
    ip_mreq membership_{};
    std::atomic<uint32_t> Receive_Timeout_u32m{2000};
    std::atomic<bool> WakeUp_AtTimeout_b8m{false};
};
