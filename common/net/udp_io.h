#pragma once
// The datagram calls under the system's UDP socket classes.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/net/socket_util.h"

namespace common::net {

// A new AF_INET datagram socket (close-on-exec); empty when refused.
UniqueFd openUdpSocket();
// Binds to port on the dotted address bindIp, or on every address when empty.
bool bindUdp(int fd, std::string_view bindIp, uint16_t port);
// One sendto; a shut-down socket gives -1, never SIGPIPE. Bytes sent or -1.
int32_t sendDatagram(int fd, const sockaddr_in& to, const uint8_t* data, size_t size);
// One recvfrom without waiting. The result is the datagram's full length,
// which exceeds size when the datagram did not fit (the rest is lost); -1 when
// nothing was queued or the read failed.
int32_t receiveDatagram(int fd, uint8_t* buffer, size_t size, sockaddr_in& from);
// The same, cut to the buffer: bytes stored, or -1 (size must be positive).
int32_t receiveDatagramCut(int fd, uint8_t* buffer, int32_t size, sockaddr_in& from);
// Gives a read buffer the size asked for; false (the old buffer kept) when
// there is no memory for it.
bool resizeReadBuffer(std::vector<uint8_t>& buffer, size_t bytes);
// Shuts the socket down, which wakes every thread polling it.
void wakeDatagramPollers(int fd);
// Shuts the socket down, then closes it.
void closeDatagramSocket(UniqueFd& fd);

}  // namespace common::net
