#pragma once
// A UDP socket bound to a known port (a program's command or heartbeat port).
// Its listener thread reads every datagram, puts fragmented messages together
// again and hands each whole message to OnRead_fm. It also sends from its
// bound port, so that replies leave from the well-known port; those sends
// never fragment (larger replies go through a TClientSocket_UDP).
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
#include "common/net/udp_fragment.h"
#include "common/net/udp_text_address.h"

class TServerSocket_UDP;
using UdpServerLink = common::net::ListenerLink<TServerSocket_UDP>;

// Runs in the listener thread with the message in the socket's receive buffer,
// which the next read overwrites: a handler that keeps data copies it. The
// lock is not held, so a handler may send through the same socket.
using FOnRead_ServerSocket_UDP = std::function<void(uint32_t SocketHandle_u32i, uint8_t* Data_pu8i,
                                                    uint32_t DataSize_u32i, sockaddr_in& PeerAddrIn_ri)>;

class TThread_UDPServerSocket_Listener : public TThread {
public:
    // started: whether the platform thread exists (when not, the owner discards
    // the object; when it does, the object may be gone by the time this returns).
    TThread_UDPServerSocket_Listener(std::shared_ptr<UdpServerLink> Parent_ti, bool& started);
    void Close() { Exit_b8m = true; }

protected:
    void Execute() override;

private:
    std::shared_ptr<UdpServerLink> Parent_tm;
    std::atomic<bool> Exit_b8m{false};
};

class TServerSocket_UDP : public common::net::BoundDatagramSocket,
                          public common::net::TextAddressSends<TServerSocket_UDP> {
public:
    TServerSocket_UDP();
    ~TServerSocket_UDP() override;

    // Binds to Port_u16p on BindIP_s8i (every address when empty), sets both
    // buffers to 4 MiB and, with Listen_b8i, starts the listener. Result: Active_b8p.
    bool Open(bool Listen_b8i, std::string_view BindIP_s8i = {});
    // After Close returns no OnRead call is in flight and none follows. Close
    // waits for a handler in progress: never call it holding a lock the handler
    // takes. A handler that closes its own socket must not touch its data after.
    void Close();

    bool Listen_b8p() const { return Listen_b8m.load(); }
    uint16_t Port_u16p() const { return Port_u16m; }
    void SetPort_u16p(uint16_t port);  // ignored while active

    // One datagram from the bound port, never fragmented. -1 when not active; a
    // null buffer or a size of 0 or less gives the size; else the sendto result.
    // The (IP, port) forms come from TextAddressSends.
    using TextAddressSends::SendBuffer;
    using TextAddressSends::SendBuffer_NOCS;
    int32_t SendBuffer(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i, int32_t Size_n32i);
    int32_t SendBuffer_NOCS(const sockaddr_in& AddrIn_ri, const uint8_t* Data_pu8i, int32_t Size_n32i);

    // One whole message (a fragmented one put together) into Data_pu8o, waiting
    // up to TimerOut_u32i ms (0: only what is queued). Result: its size, or -1.
    // For owners that read without the listener.
    int32_t ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro,
                          uint32_t TimerOut_u32i);
    // One datagram as it came, without the lock and without reassembly.
    int32_t ReceiveBuffer_NOCS(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro,
                               uint32_t TimerOut_u32i);

    // The buffer size properties (ReceiveBufferSize_n32p ...) and Active_b8p
    // come from BoundDatagramSocket.

    // What the reassembly dropped so far (kept across Close).
    UdpReassemblyStats ReassemblyStats() const;

    FOnRead_ServerSocket_UDP OnRead_fm;  // set before Open

private:
    friend class TThread_UDPServerSocket_Listener;
    friend class common::net::ListenerLink<TServerSocket_UDP>;

    // Listener side, under the link.
    void listenPass(bool readable);

    std::string logName() const override;
    bool openLocked(bool listen, std::string_view bindIp);
    void closeLocked() override;
    int32_t receiveMessageLocked(uint8_t* data, int32_t size, sockaddr_in& peer);

    std::atomic<bool> Listen_b8m{false};
    uint16_t Port_u16m = 0;
    sockaddr_in SocketAddr_rm{};
    UdpReassembler reassembler_;  // under CS_tm
};
