#include "platform/linux/presence_socket.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <algorithm>
#include <vector>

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

// The default send buffer is smaller than the largest datagram allowed.
void makeRoomFor(const Socket& s, size_t bytes) {
    if (bytes <= 32 * 1024) return;
    const int room = static_cast<int>(bytes + 4096);
    ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
}

int remainingMs(uint64_t deadlineMs) {
    const uint64_t now = GetTickCount64();
    return now >= deadlineMs ? 0 : static_cast<int>(deadlineMs - now);
}

// A name the kernel picks, so that an answer can be addressed to this socket;
// with the sender's credentials on what arrives.
Socket answerableSocket() {
    Socket s = datagramSocket();
    if (!s) return s;
    const int on = 1;
    sockaddr_un self{};
    self.sun_family = AF_UNIX;
    if (::setsockopt(s.fd(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(s.fd(), reinterpret_cast<const sockaddr*>(&self), sizeof(sa_family_t)) != 0) {
        socketLog().error("no socket name for an answer: %s", std::strerror(errno));
        return {};
    }
    return s;
}

// Sent unconnected: a connected socket would refuse the answer, which comes
// from another socket than the one it was sent to.
SendResult sendUnconnected(const Socket& s, const AbstractAddress& to, std::span<const uint8_t> datagram,
                           uint64_t deadlineMs) {
    for (;;) {
        if (::sendto(s.fd(), datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL, to.get(), to.length) >= 0)
            return SendResult::Sent;
        if (errno == ECONNREFUSED || errno == ENOENT) return SendResult::Gone;
        if (errno != EAGAIN && errno != EINTR) return SendResult::Failed;
        // An unconnected socket's poll says nothing of the receiver's queue.
        if (errno == EAGAIN) {
            if (remainingMs(deadlineMs) == 0) return SendResult::Full;
            ::poll(nullptr, 0, std::min(10, remainingMs(deadlineMs)));
        }
    }
}

// True when a datagram of this user came that isAnswer accepts; others are read and dropped.
bool awaitAnswer(const Socket& s, uint64_t deadlineMs, const std::function<bool(std::span<const uint8_t>)>& isAnswer) {
    std::vector<uint8_t> buffer(256);
    while (remainingMs(deadlineMs) > 0) {
        pollfd p{s.fd(), POLLIN, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadlineMs));
        if (rc < 0 && errno != EINTR) return false;
        if (rc <= 0) continue;
        iovec data{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr msg{};
        msg.msg_iov = &data;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(s.fd(), &msg, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (n < 0 || static_cast<size_t>(n) > buffer.size()) continue;
        bool ours = false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS || c->cmsg_len < CMSG_LEN(sizeof(ucred)))
                continue;
            ucred cred{};
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            ours = cred.uid == ::geteuid();
        }
        if (ours && isAnswer(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)))) return true;
    }
    return false;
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
    makeRoomFor(s, datagram.size());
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

SendResult sendAndAwait(const std::string& address, std::span<const uint8_t> datagram, int waitMs,
                        const std::function<bool(std::span<const uint8_t>)>& isAnswer) {
    const auto to = abstractAddress(address);
    if (!to) return SendResult::Failed;
    const Socket s = answerableSocket();
    if (!s) return SendResult::Failed;
    makeRoomFor(s, datagram.size());
    const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(std::max(waitMs, 0));
    if (const SendResult sent = sendUnconnected(s, *to, datagram, deadline); sent != SendResult::Sent) {
        if (sent == SendResult::Failed)
            socketLog().warnEvery(std::chrono::seconds(10), "send of %zu bytes to %s: %s", datagram.size(),
                                  address.c_str(), std::strerror(errno));
        return sent;
    }
    return awaitAnswer(s, deadline, isAnswer) ? SendResult::Sent : SendResult::Unanswered;
}

}  // namespace platform::presence_detail
