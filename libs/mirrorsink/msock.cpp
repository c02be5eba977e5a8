#include "libs/mirrorsink/msock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mirrorsink::sock {
namespace {

void setNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

void setStreamOptions(int fd) {
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A close resets the connection at once rather than lingering.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    setNonBlocking(fd, true);
}

sockaddr_in address(uint32_t ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    return a;
}

int classify(ssize_t n) {
    if (n > 0) return static_cast<int>(n);
    if (n == 0) return kClosed;
    return (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) ? kRetry : kFailed;
}

int waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int n = poll(&p, 1, timeoutMs);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    return 1;
}

}  // namespace

int tcpListen(uint16_t port, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setStreamOptions(fd);
    sockaddr_in a = address(INADDR_ANY, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int tcpAccept(int listenFd, uint32_t* peerIp) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
    if (fd < 0) return -1;
    setStreamOptions(fd);
    *peerIp = a.sin_addr.s_addr;
    return fd;
}

int tcpConnect(uint32_t ip, int port, int timeoutMs) {
    if (port < 0 || port > 65535) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setNonBlocking(fd, true);
    sockaddr_in a = address(ip, static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        int err = 0;
        socklen_t len = sizeof err;
        if (errno != EINPROGRESS || waitWritable(fd, timeoutMs) != 1 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return -1;
        }
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int udpBind(uint16_t port, uint32_t ip) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setNonBlocking(fd, true);
    // Each step the system refuses leaves the largest granted so far.
    for (int kib : {256, 512, 768, 1024}) {
        int bytes = kib * 1024;
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) break;
    }
    sockaddr_in a = address(ip, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int receiveBufferSize(int fd) {
    int bytes = 0;
    socklen_t len = sizeof bytes;
    getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &len);
    return bytes;
}

uint16_t localPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

void closeFd(int& fd) {
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    fd = -1;
}

int waitReadable(int fd, int timeoutMs) { return waitFor(fd, POLLIN, timeoutMs); }
int waitWritable(int fd, int timeoutMs) { return waitFor(fd, POLLOUT, timeoutMs); }

int waitAnyReadable(const std::vector<int>& fds, int timeoutMs, std::vector<int>& ready) {
    ready.clear();
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN, 0});
    int n = poll(p.data(), p.size(), timeoutMs);
    if (n < 0) return errno == EINTR ? 0 : -1;
    for (const pollfd& e : p) {
        if (e.revents != 0) ready.push_back(e.fd);
    }
    return n;
}

int readSome(int fd, uint8_t* buffer, size_t size) { return classify(recv(fd, buffer, size, 0)); }

int writeSome(int fd, const uint8_t* data, size_t size) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n == 0) return kRetry;
    return classify(n);
}

int receiveFrom(int fd, uint8_t* buffer, size_t size, uint32_t* ip, uint16_t* port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ssize_t n = recvfrom(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &len);
    if (n < 0) return (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) ? kRetry : kFailed;
    *ip = a.sin_addr.s_addr;
    *port = ntohs(a.sin_port);
    return static_cast<int>(n);
}

int sendTo(int fd, uint32_t ip, uint16_t port, const uint8_t* data, size_t size) {
    sockaddr_in a = address(ip, port);
    ssize_t n = sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return n < 0 ? kFailed : static_cast<int>(n);
}

uint32_t loopbackIp() { return htonl(INADDR_LOOPBACK); }

std::string ipText(uint32_t ip) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{ip};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string lastError() { return std::strerror(errno); }

}  // namespace mirrorsink::sock
