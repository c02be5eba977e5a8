#include "platform/linux/presence_socket.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/clock.h"
#include "platform/log.h"

namespace platform::presence_detail {
namespace {

Log& socketLog() {
    static Log log{"presence"};
    return log;
}

struct AbstractAddress {
    sockaddr_un addr{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr); }
};

// nullopt when the name does not fit a socket name (107 bytes after the NUL).
std::optional<AbstractAddress> abstractAddress(const std::string& address) {
    AbstractAddress a;
    if (address.empty() || address.size() + 1 > sizeof a.addr.sun_path) return std::nullopt;
    a.addr.sun_family = AF_UNIX;
    a.addr.sun_path[0] = '\0';
    std::memcpy(a.addr.sun_path + 1, address.data(), address.size());
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
    return a;
}

Socket datagramSocket() { return Socket{::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)}; }

// A connected socket; its poll then reports whether the receiver's queue has room.
SendResult connectTo(const Socket& s, const std::string& address) {
    const auto a = abstractAddress(address);
    if (!a) return SendResult::Failed;
    if (::connect(s.fd(), a->get(), a->length) == 0) return SendResult::Sent;
    if (errno == ECONNREFUSED || errno == ENOENT) return SendResult::Gone;
    socketLog().warnEvery(std::chrono::seconds(10), "connect to %s: %s", address.c_str(),
                          std::strerror(errno));
    return SendResult::Failed;
}

bool waitForRoom(int fd, uint64_t deadlineMs) {
    for (;;) {
        const uint64_t now = GetTickCount64();
        if (now >= deadlineMs) return false;
        pollfd p{fd, POLLOUT, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(deadlineMs - now));
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
    }
}

}  // namespace

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

std::string mutexAddress(std::string_view name) { return "wall/mutex/" + std::string(name); }
std::string windowAddress(std::string_view caption) { return "wall/window/" + std::string(caption); }

Socket bindName(const std::string& address, Credentials credentials) {
    const auto a = abstractAddress(address);
    if (!a) {
        socketLog().warn("name %s is too long for a socket name", address.c_str());
        return {};
    }
    Socket s = datagramSocket();
    if (!s) {
        socketLog().error("socket for %s: %s", address.c_str(), std::strerror(errno));
        return {};
    }
    const int on = 1;
    if (credentials == Credentials::Received &&
        ::setsockopt(s.fd(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        socketLog().error("%s: no sender credentials (%s)", address.c_str(), std::strerror(errno));
        return {};
    }
    if (::bind(s.fd(), a->get(), a->length) != 0) {
        if (errno != EADDRINUSE)
            socketLog().error("bind %s: %s", address.c_str(), std::strerror(errno));
        return {};
    }
    return s;
}

bool nameExists(const std::string& address) {
    const Socket s = datagramSocket();
    return s && connectTo(s, address) == SendResult::Sent;
}

SendResult sendTo(const std::string& address, std::span<const uint8_t> datagram, int waitMs) {
    const Socket s = datagramSocket();
    if (!s) return SendResult::Failed;
    if (const SendResult c = connectTo(s, address); c != SendResult::Sent) return c;
    // The default send buffer is smaller than the largest datagram allowed.
    if (datagram.size() > 32 * 1024) {
        const int room = static_cast<int>(datagram.size() + 4096);
        ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    }
    const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(waitMs);
    for (;;) {
        if (::send(s.fd(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
            return SendResult::Sent;
        if (errno == ECONNREFUSED) return SendResult::Gone;
        if (errno != EAGAIN && errno != EINTR) break;
        if (errno == EAGAIN && !waitForRoom(s.fd(), deadline)) return SendResult::Full;
    }
    socketLog().warnEvery(std::chrono::seconds(10), "send of %zu bytes to %s: %s", datagram.size(),
                          address.c_str(), std::strerror(errno));
    return SendResult::Failed;
}

}  // namespace platform::presence_detail
