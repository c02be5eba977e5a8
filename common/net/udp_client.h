#pragma once
// The datagram sender every program uses to talk to its peers. A message larger
// than 61440 bytes is cut into fragments (udp_fragment.h) that the receiving
// TServerSocket_UDP puts together again. The socket is never bound explicitly:
// the first send binds it to an ephemeral port, and replies to that port are
// read with ReceiveBuffer.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/net/socket_util.h"
#include "common/net/udp_text_address.h"

class TClientSocket_UDP : public common::net::TextAddressSends<TClientSocket_UDP> {
public:
    TClientSocket_UDP();
    ~TClientSocket_UDP() = default;
    TClientSocket_UDP(const TClientSocket_UDP&) = delete;
    TClientSocket_UDP& operator=(const TClientSocket_UDP&) = delete;

    // Sends a whole message under the lock, fragmenting above 61440 bytes so that
    // the fragments of two messages never interleave. Result: the size of the
    // last datagram sent (the message size when it went whole), -1 when a
    // datagram did not go out whole, a size of 0 or less unchanged. The
    // (IP, port) forms come from TextAddressSends.
    using TextAddressSends::SendBuffer;
    using TextAddressSends::SendBuffer_NOCS;
    int32_t SendBuffer(const sockaddr_in& AddrIn_ri, const uint8_t* Buffer_pu8i, int32_t Size_n32i);
    // Exactly one datagram, never fragmented, without the lock: for callers that
    // serialise their own use and send small datagrams.
    int32_t SendBuffer_NOCS(const sockaddr_in& AddrIn_ri, const uint8_t* Buffer_pu8i, int32_t Size_n32i);

    // One datagram as it came (fragments are not joined), waiting up to
    // TimerOut_u32i ms; 0 waits until one comes. Bytes received, or -1 on
    // time-out or error; a null buffer or a size of 0 or less gives the size.
    // The locked form holds the lock while it waits.
    int32_t ReceiveBuffer(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro,
                          uint32_t TimerOut_u32i);
    int32_t ReceiveBuffer_NOCS(uint8_t* Data_pu8o, int32_t BufferSize_n32i, sockaddr_in& PeerAddrIn_ro,
                               uint32_t TimerOut_u32i);

    // Shuts the socket down for good: a receive waiting in another thread
    // returns -1 at once, and every later send or receive gives -1. The
    // descriptor itself stays until destruction, so a wait in progress never
    // watches a number the system has handed to someone else.
    void Close();

    // SO_RCVBUF / SO_SNDBUF; -1 without a socket. Writes take positive sizes only.
    int32_t ReceiveBufferSize_n32p() const;
    void SetReceiveBufferSize_n32p(int32_t bytes);
    int32_t SendBufferSize_n32p() const;
    void SetSendBufferSize_n32p(int32_t bytes);

private:
    int32_t sendFragments(const sockaddr_in& to, const uint8_t* data, int32_t size);
    void setBufferOption(int name, int32_t bytes);

    bool usable() const { return SocketHandle_u32m && !closed_.load(); }

    common::net::UniqueFd SocketHandle_u32m;
    std::atomic<bool> closed_{false};
    std::mutex CS_tm;                        // guards SplitSendBuf_pu8m and whole messages
    std::vector<uint8_t> SplitSendBuf_pu8m;  // one fragment: head then payload
};
