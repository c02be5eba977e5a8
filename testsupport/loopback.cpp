/*
 * Wraps IPv4 loopback sockets so that a test's waits end at a deadline instead of hanging. Reads
 * and stream writes poll first and then transfer without blocking; the stream loops go round again
 * on EAGAIN and keep one deadline for the whole call, so partial progress does not extend it.
 * Time-outs and errors come back as false, nullopt or an empty stream, whereas a listener or
 * datagram socket that cannot be set up throws.
 */
#include "testsupport/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Also true on an error or hang-up, which the caller's next socket call then reports. Poll skips a
// negative descriptor, so an empty stream waits out its time and counts as not ready.
bool waitFd(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, remainingMs(deadline)) > 0;
}

// Tells which port the kernel chose after a bind to port 0.
sockaddr_in boundAddress(int fd) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    return bound;
}

}  // namespace

sockaddr_in loopbackAddress(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

PlainStream::~PlainStream() { close(); }

PlainStream& PlainStream::operator=(PlainStream&& o) noexcept {
    // Without this test a self-move would close the stream's own descriptor.
    if (this != &o) {
        close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

void PlainStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PlainStream::sendAll(const std::vector<uint8_t>& bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitFd(fd_, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would end the
        // test process. The kernel may take only part, so the loop goes on from sent.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) return false;
        if (n > 0) sent += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> PlainStream::readExactly(size_t n, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<uint8_t> got(n);
    size_t have = 0;
    while (have < n) {
        if (!waitFd(fd_, POLLIN, deadline)) return std::nullopt;
        // Asks only for what is missing, so later bytes stay in the socket: with n = 10 and 4
        // read, the next call asks for 6.
        const ssize_t r = ::recv(fd_, got.data() + have, n - have, MSG_DONTWAIT);
        if (r == 0) return std::nullopt;
        if (r < 0 && errno != EAGAIN) return std::nullopt;
        if (r > 0) have += static_cast<size_t>(r);
    }
    return got;
}

std::optional<std::vector<uint8_t>> PlainStream::readToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<uint8_t> got;
    uint8_t chunk[65536];
    for (;;) {
        if (!waitFd(fd_, POLLIN, deadline)) return std::nullopt;
        const ssize_t r = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (r == 0) return got;
        // A reset is a failure here and the bytes gathered so far are dropped; only an orderly end
        // returns them.
        if (r < 0 && errno != EAGAIN) return std::nullopt;
        if (r > 0) got.insert(got.end(), chunk, chunk + r);
    }
}

bool PlainStream::limitReceiveBuffer(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

// Reads and discards whatever arrives before the close.
bool PlainStream::seesClose(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    uint8_t chunk[4096];
    for (;;) {
        if (!waitFd(fd_, POLLIN, deadline)) return false;
        const ssize_t r = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN)) return true;
    }
}

// Stricter than seesClose: a reset or a single byte before the end gives false.
bool PlainStream::seesEndOfStream(std::chrono::milliseconds timeout) {
    const auto rest = readToEnd(timeout);
    return rest && rest->empty();
}

PlainStream PlainStream::connectTo(uint16_t port, std::chrono::milliseconds timeout) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the time-out is applied by the
    // poll below.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto a = loopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return PlainStream();
    }
    if (!waitFd(fd, POLLOUT, Clock::now() + timeout)) {
        ::close(fd);
        return PlainStream();
    }
    // A refused connection also makes the socket ready, so only SO_ERROR tells success from
    // failure.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        ::close(fd);
        return PlainStream();
    }
    return PlainStream(fd);
}

PlainListener::PlainListener(int backlog, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto a = loopbackAddress(port);
    // A given port may still have old connections in TIME_WAIT, which would make the bind fail
    // without this option.
    if (fd_ >= 0 && port != 0) {
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, backlog) != 0)
        throw std::runtime_error("loopback listener failed");
    port_ = ntohs(boundAddress(fd_).sin_port);
}

PlainListener::~PlainListener() {
    if (fd_ >= 0) ::close(fd_);
}

PlainStream PlainListener::accept(std::chrono::milliseconds timeout) {
    if (!waitFd(fd_, POLLIN, Clock::now() + timeout)) return PlainStream();
    // On failure this is -1, which makes the returned stream empty.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return PlainStream(fd);
}

PlainDatagramSocket::PlainDatagramSocket(const char* bindIp) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a = loopbackAddress(0);
    // inet_pton replaces the address but leaves port 0, so the kernel picks the port. It returns 0
    // for malformed text, hence the comparison with 1.
    if (fd_ < 0 || ::inet_pton(AF_INET, bindIp, &a.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("datagram socket failed");
    const int bytes = 4 * 1024 * 1024;  // room for a whole fragmented message
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

PlainDatagramSocket::~PlainDatagramSocket() {
    if (fd_ >= 0) ::close(fd_);
}

uint16_t PlainDatagramSocket::port() const { return ntohs(boundAddress(fd_).sin_port); }

bool PlainDatagramSocket::sendTo(const sockaddr_in& to, std::span<const uint8_t> datagram) const {
    return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(datagram.size());
}

std::optional<std::vector<uint8_t>> PlainDatagramSocket::receive(std::chrono::milliseconds timeout,
                                                           sockaddr_in* from) const {
    if (!waitFd(fd_, POLLIN, Clock::now() + timeout)) return std::nullopt;
    std::vector<uint8_t> d(70000);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const ssize_t got =
        ::recvfrom(fd_, d.data(), d.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &length);
    if (got < 0) return std::nullopt;
    // An empty datagram gives an empty vector, which differs from the nullopt of a time-out.
    d.resize(static_cast<size_t>(got));
    if (from) *from = peer;
    return d;
}

std::vector<std::vector<uint8_t>> PlainDatagramSocket::receiveMany(size_t count, std::chrono::milliseconds timeout) const {
    std::vector<std::vector<uint8_t>> out;
    // The time-out starts afresh for each datagram: 3 of them at 2 seconds may take almost 6.
    while (out.size() < count) {
        auto d = receive(timeout);
        if (!d) break;
        out.push_back(std::move(*d));
    }
    return out;
}

namespace {
// Probed on every address, so the port is free for a socket bound to any of them.
uint16_t freePort(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopbackAddress(0);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    const uint16_t port = ntohs(boundAddress(fd).sin_port);
    ::close(fd);
    return port;
}
}  // namespace

uint16_t freeTcpPort() { return freePort(SOCK_STREAM); }
uint16_t freeUdpPort() { return freePort(SOCK_DGRAM); }

std::vector<uint8_t> patternBytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    // As 131 is odd, each run of 256 bytes holds every value once, and i >> 8 shifts the next run
    // by one. With seed 0, bytes 0, 1 and 2 are 0, 131 and 6, while byte 256 is 1, so a block
    // moved by 256 shows up.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + seed + (i >> 8)) & 0xFF);
    return bytes;
}

}  // namespace testsupport
