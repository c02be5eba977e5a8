#pragma once
// A plain TCP peer on 127.0.0.1 for tests of the system's socket classes: it
// listens on a free port and accepts, reads and writes with time-outs.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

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
    void close();

    static PlainStream connectTo(uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_;
};

class PlainListener {
public:
    explicit PlainListener(int backlog = 1024);  // 127.0.0.1, a free port
    ~PlainListener();
    uint16_t port() const { return port_; }
    PlainStream accept(std::chrono::milliseconds timeout = std::chrono::seconds(2));

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing is bound to right now.
uint16_t freeTcpPort();
uint16_t freeUdpPort();

// Repeating byte pattern for payloads that show misplaced bytes.
std::vector<uint8_t> patternBytes(size_t n, uint8_t seed = 0);

}  // namespace testsupport
