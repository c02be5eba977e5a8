/*
 * Wraps one non-blocking TCP socket, from the start of a connect through reads and full sends to
 * its close. A connect is only begun here: the caller waits until the socket is writable and then
 * asks whether it succeeded.
 */
#include "libs/camera/link/stream_socket.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

namespace camlink {

bool StreamSocket::startConnect(const sockaddr_in& peer) {
    close();
    common::net::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return false;
    common::net::setIntOption(fd.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    // EINPROGRESS is the normal answer of a non-blocking connect; on other errors the local
    // descriptor closes itself and fd_ stays empty.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)
        return false;
    fd_ = std::move(fd);
    return true;
}

bool StreamSocket::connected() const {
    if (!fd_) return false;
    return common::net::getIntOption(fd_.get(), SOL_SOCKET, SO_ERROR) == 0;
}

// A capacity of 0 would return 0 and read as a closed peer, so pass room for at least one byte.
long StreamSocket::readSome(void* buffer, size_t capacity) {
    const ssize_t n = ::recv(fd_.get(), buffer, capacity, MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? -1 : -2;
}

bool StreamSocket::sendAll(const void* data, size_t size, int timeoutMs) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd_.get(), p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // timeoutMs starts anew at each wait, so the whole send may take longer. A false result
        // can leave part of the data already sent.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && common::net::waitWritable(fd_.get(), timeoutMs))
            continue;
        return false;
    }
    return true;
}

void StreamSocket::close() { fd_.reset(); }

}  // namespace camlink
