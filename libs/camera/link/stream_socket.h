#pragma once
// camlink's TCP socket: a non-blocking stream connection that the worker's
// epoll serves.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "common/net/socket_util.h"

namespace camlink {

class StreamSocket {
public:
    // Starts connecting; false when no socket could be made or the connect
    // failed at once.
    bool startConnect(const sockaddr_in& peer);
    // After the socket became writable: true when the connect succeeded.
    bool connected() const;
    // > 0 bytes read; 0 the peer closed; -1 nothing now; -2 failed.
    long readSome(void* buffer, size_t capacity);
    // Sends everything, waiting for room up to timeoutMs at a time.
    bool sendAll(const void* data, size_t size, int timeoutMs);
    void close();
    int fd() const { return fd_.get(); }

private:
    common::net::UniqueFd fd_;
};

}  // namespace camlink
