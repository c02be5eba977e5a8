#pragma once
// A raw TCP peer on 127.0.0.1 for the server tests: connect, send and read
// with deadlines, see the end of the stream.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/socket_util.h"
#include "platform/clock.h"

namespace testpeer {

// A port nobody listens on now: bound to port 0, read back, released.
inline uint16_t freePort() {
    common::net::UniqueFd fd{::socket(AF_INET, SOCK_STREAM, 0)};
    auto address = *common::net::makeAddress("127.0.0.1", 0);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return common::net::hostPort(address);
}

inline std::vector<uint8_t> pattern(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + seed) >> 3);
    return bytes;
}

class Peer {
public:
    bool connect(uint16_t port) {
        fd_.reset(::socket(AF_INET, SOCK_STREAM, 0));
        const auto address = *common::net::makeAddress("127.0.0.1", port);
        timeval limit{2, 0};
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        return fd_ && ::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    bool send(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Exactly size bytes, or nullopt at the deadline or the end of the stream.
    std::optional<std::vector<uint8_t>> read(size_t size, std::chrono::milliseconds timeout) {
        std::vector<uint8_t> bytes(size);
        size_t done = 0;
        const uint64_t deadline = platform::GetTickCount64() + timeout.count();
        while (done < size) {
            const uint64_t now = platform::GetTickCount64();
            if (now >= deadline) return std::nullopt;
            if (!common::net::waitReadable(fd_.get(), static_cast<int>(deadline - now)).ready) continue;
            const ssize_t n = ::recv(fd_.get(), bytes.data() + done, size - done, MSG_DONTWAIT);
            if (n == 0) return std::nullopt;
            if (n > 0) done += static_cast<size_t>(n);
        }
        return bytes;
    }

    // Everything until the server ends the stream; nullopt at the deadline.
    std::optional<std::vector<uint8_t>> readToEnd(std::chrono::milliseconds timeout) {
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        const uint64_t deadline = platform::GetTickCount64() + timeout.count();
        for (;;) {
            const uint64_t now = platform::GetTickCount64();
            if (now >= deadline) return std::nullopt;
            if (!common::net::waitReadable(fd_.get(), static_cast<int>(deadline - now)).ready) continue;
            const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0) return bytes;
            if (n < 0 && errno != EAGAIN) return std::nullopt;
            if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }

    bool seesEndOfStream(std::chrono::milliseconds timeout) {
        const auto rest = readToEnd(timeout);
        return rest && rest->empty();
    }

    void close() { fd_.reset(); }
    int fd() const { return fd_.get(); }

private:
    common::net::UniqueFd fd_;
};

}  // namespace testpeer
