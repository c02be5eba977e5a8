#pragma once
// Plain peers on 127.0.0.1 for tests of the system's socket classes: a TCP
// listener and stream that accept, read and write with time-outs, a datagram
// socket that sends exactly what a case builds and sees datagrams exactly as
// they came, free ports and payload patterns.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace testsupport {

sockaddr_in loopbackAddress(uint16_t port);  // 127.0.0.1:port

// A connected stream socket; closes on destruction.
class PlainStream {
public:
    explicit PlainStream(int fd = -1) : fd_(fd) {}
    ~PlainStream();
    PlainStream(PlainStream&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    PlainStream& operator=(PlainStream&& o) noexcept;
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    bool sendAll(const std::vector<uint8_t>& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Exactly n bytes, or nullopt on time-out or end of stream.
    std::optional<std::vector<uint8_t>> readExactly(size_t n, std::chrono::milliseconds timeout);
    // Everything until the peer closes (nullopt on time-out).
    std::optional<std::vector<uint8_t>> readToEnd(std::chrono::milliseconds timeout);
    // True when the peer closed (end of stream or reset) within the time-out.
    bool seesClose(std::chrono::milliseconds timeout);
    // True when the stream ended within the time-out with nothing more sent.
    bool seesEndOfStream(std::chrono::milliseconds timeout);
    void close();
    // Caps what the kernel holds for this end, so that a peer writing to a
    // reader that has stopped blocks soon (loopback otherwise buffers megabytes).
    bool limitReceiveBuffer(int bytes);

    static PlainStream connectTo(uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_;
};

class PlainListener {
public:
    explicit PlainListener(int backlog = 1024, uint16_t port = 0);  // 127.0.0.1, a free port unless given
    ~PlainListener();
    uint16_t port() const { return port_; }
    PlainStream accept(std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A datagram socket bound to a free port on bindIp.
class PlainDatagramSocket {
public:
    explicit PlainDatagramSocket(const char* bindIp = "127.0.0.1");
    ~PlainDatagramSocket();
    PlainDatagramSocket(PlainDatagramSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    PlainDatagramSocket& operator=(PlainDatagramSocket&&) = delete;
    int fd() const { return fd_; }
    uint16_t port() const;
    sockaddr_in address() const { return loopbackAddress(port()); }

    bool sendTo(const sockaddr_in& to, std::span<const uint8_t> datagram) const;
    // One datagram (up to 70000 bytes) within the time-out.
    std::optional<std::vector<uint8_t>> receive(std::chrono::milliseconds timeout, sockaddr_in* from = nullptr) const;
    // Exactly count datagrams, each within the time-out of the one before (fewer when one is late).
    std::vector<std::vector<uint8_t>> receiveMany(size_t count,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(2)) const;

private:
    int fd_ = -1;
};

// A port that nothing is bound to right now, on any local address.
uint16_t freeTcpPort();
uint16_t freeUdpPort();

// Repeating byte pattern for payloads that show misplaced bytes.
std::vector<uint8_t> patternBytes(size_t n, uint8_t seed = 0);

}  // namespace testsupport
