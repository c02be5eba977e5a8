/*
 * Moves bytes over non-blocking sockets without hanging on one that has stalled or gone. The
 * exact-size loops ask for the descriptor on each turn and try the transfer; after a turn without
 * progress they check the connection and the clock, then wait at most 1 ms. Their state is in
 * local variables, so calls share nothing here. Two converters turn UTF-16 text into little-endian
 * bytes and back.
 */
#include "common/net/stream_transfer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "common/net/socket_util.h"
#include "platform/clock.h"

namespace common::net {
namespace {

// An interrupted call (EINTR) moved nothing and broke nothing, so it is retried like a full or
// empty buffer.
bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// True once more than timeoutMs passed since the last progress.
bool stalled(uint64_t progressAt, uint32_t timeoutMs) { return platform::GetTickCount64() - progressAt > timeoutMs; }

}  // namespace

bool connectionOver(int fd) {
    const auto seen = waitReadable(fd, 0);
    return seen.failed || seen.closed;
}

int32_t sendOnce(int fd, const void* data, int32_t size) {
    const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return static_cast<int32_t>(sent);
    if (errno == EPIPE || errno == ECONNRESET) return -1;
    return connectionOver(fd) ? -1 : 0;
}

bool sendExactly(const std::function<int()>& currentFd, const uint8_t* data, int32_t size, uint32_t timeoutMs) {
    int32_t left = size;
    uint64_t progressAt = platform::GetTickCount64();
    for (int fd = currentFd(); fd >= 0; fd = currentFd()) {
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            left -= static_cast<int32_t>(sent);
            if (left == 0) return true;
            progressAt = platform::GetTickCount64();
            continue;
        }
        // A send that would block goes on to the checks below. Bytes accepted earlier stay sent,
        // so false can leave the peer with a part.
        if (sent < 0 && !wouldBlock(errno)) return false;
        if (connectionOver(fd) || stalled(progressAt, timeoutMs)) return false;
        waitWritable(fd, 1);
    }
    return false;
}

int32_t receiveExactly(const std::function<int()>& currentFd, uint8_t* data, int32_t size, uint32_t timeoutMs,
                       ReadUntil until) {
    int32_t got = 0;
    uint64_t progressAt = platform::GetTickCount64();
    for (int fd = currentFd(); fd >= 0; fd = currentFd()) {
        const int waiting = bytesWaiting(fd);
        if (waiting < 0) return -1;
        if (waiting > 0) {
            // Capped at what is still missing, so bytes of a following message stay queued: with
            // size 300, got 200 and 500 waiting, it takes 100.
            const ssize_t n = ::recv(fd, data + got, static_cast<size_t>(std::min(waiting, size - got)), MSG_DONTWAIT);
            if (n > 0) {
                got += static_cast<int32_t>(n);
                if (got == size || until == ReadUntil::FirstChunk) return got;
                progressAt = platform::GetTickCount64();
                continue;
            }
            if (n < 0 && !wouldBlock(errno)) return -1;
        }
        // Reached only when no bytes could be read, so data the peer sent before its close is
        // still delivered.
        if (connectionOver(fd) || stalled(progressAt, timeoutMs)) return -1;
        waitReadable(fd, 1);
    }
    return -1;
}

std::vector<uint8_t> utf16leBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

std::u16string utf16leText(const uint8_t* bytes, ptrdiff_t size) {
    std::u16string text;
    // Low byte first: AC 20 gives U+20AC. A size of 0 or -1 gives empty text.
    for (ptrdiff_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

}  // namespace common::net
