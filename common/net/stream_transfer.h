#pragma once
// The send and receive loops the TCP client and the server's connectors share.
// Both sockets are non-blocking; each call takes the socket's descriptor
// through currentFd, which gives -1 once the socket is no longer active, so a
// Close from another thread ends a loop at its next turn.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common::net {

// The peer's close is pending, or the socket's events cannot be read.
bool connectionOver(int fd);

// One send that neither blocks nor raises SIGPIPE: the bytes sent; after a
// failed send 0 (taken as would-block) while the connection lives, else -1.
int32_t sendOnce(int fd, const void* data, int32_t size);

// Sends size bytes whole. Any progress restarts the clock; without progress
// it fails on an error other than would-block, when the connection is over or
// after timeoutMs, else waits up to 1 ms for room. size must be positive.
bool sendExactly(const std::function<int()>& currentFd, const uint8_t* data, int32_t size, uint32_t timeoutMs);

enum class ReadUntil { AllBytes, FirstChunk };
// Reads size bytes (FirstChunk: what the first read that gives bytes gives, at
// most size), with the same clock and failures as sendExactly. Result: the
// bytes read, or -1. size must be positive.
int32_t receiveExactly(const std::function<int()>& currentFd, uint8_t* data, int32_t size, uint32_t timeoutMs,
                       ReadUntil until);

// The text forms (SendString, ReceiveString) carry UTF-16LE without a
// terminator; an odd byte at the end is dropped.
std::vector<uint8_t> utf16leBytes(std::u16string_view text);
std::u16string utf16leText(const uint8_t* bytes, ptrdiff_t size);

}  // namespace common::net
