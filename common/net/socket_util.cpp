#include "common/net/socket_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace common::net {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool setNonBlocking(int fd, bool nonBlocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0;
}

bool setIntOption(int fd, int level, int name, int value) {
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

int getIntOption(int fd, int level, int name) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, level, name, &value, &length) != 0) return -1;
    return value;
}

int bytesWaiting(int fd) {
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0) return -1;
    return count;
}

Readiness waitReadable(int fd, int timeoutMs) {
    Readiness r;
    if (fd < 0) {
        r.failed = true;
        return r;
    }
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 || (p.revents & POLLNVAL)) {
        r.failed = true;
        return r;
    }
    if (rc == 0) return r;
    r.ready = (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0;
    r.closed = (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    return r;
}

bool waitWritable(int fd, int timeoutMs) {
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & POLLOUT);
}

std::optional<sockaddr_in> makeAddress(std::string_view ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    const std::string text(ip);
    if (::inet_pton(AF_INET, text.c_str(), &a.sin_addr) != 1) return std::nullopt;
    return a;
}

sockaddr_in anyAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    return a;
}

std::string addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

std::string peerText(const sockaddr_in& address) {
    return addressText(address) + ":" + std::to_string(ntohs(address.sin_port));
}

uint16_t hostPort(const sockaddr_in& address) { return ntohs(address.sin_port); }

std::optional<in_addr> lookupHost(std::string_view host) {
    if (host.empty()) return std::nullopt;
    const std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    const in_addr a = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return a;
}

void closeGracefully(int fd) {
    if (fd < 0) return;
    ::shutdown(fd, SHUT_WR);
    // Unread input at close makes the kernel answer with a reset, which can
    // overtake data still queued for the peer: read it away first.
    char sink[4096];
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) break;
    }
    ::close(fd);
}

void closeAbortively(int fd) {
    if (fd < 0) return;
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

}  // namespace common::net
