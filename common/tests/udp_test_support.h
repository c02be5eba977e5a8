#pragma once
// Loopback helpers of the UDP tests: a plain datagram socket that sends exactly
// what a case builds and sees datagrams exactly as they came, free ports, and
// an inbox that collects handler calls.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/socket_util.h"
#include "common/udp_fragment.h"
#include "testsupport/wait.h"

namespace udptest {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

inline sockaddr_in loopback(uint16_t port) { return *common::net::makeAddress("127.0.0.1", port); }

// Bytes that differ from one offset to the next, so a misplaced fragment shows.
inline Bytes patternBytes(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + i / 251 + seed) & 0xFF);
    return b;
}

inline Bytes fragmentDatagram(uint32_t total, uint32_t index, std::span<const uint8_t> payload) {
    Bytes d(kFragmentHeadSize + payload.size());
    RFragmentHead{kFragmentMagic, total, index}.writeTo(d.data());
    if (!payload.empty()) std::memcpy(d.data() + kFragmentHeadSize, payload.data(), payload.size());
    return d;
}

// The datagrams the system's sender makes of a message larger than 61440 bytes.
inline std::vector<Bytes> fragmentsOf(const Bytes& message) {
    const auto plan = *planFragments(static_cast<uint32_t>(message.size()));
    std::vector<Bytes> out;
    size_t at = 0;
    for (uint32_t i = 0; i < plan.datagrams(); ++i) {
        const size_t n = i < plan.fullCount ? plan.fullPayload : plan.lastPayload;
        out.push_back(
            fragmentDatagram(static_cast<uint32_t>(message.size()), i, std::span(message).subspan(at, n)));
        at += n;
    }
    return out;
}

class RawUdp {
public:
    explicit RawUdp(const char* bindIp = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        const auto a = common::net::makeAddress(bindIp, 0);
        ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&*a), sizeof *a);
        common::net::setIntOption(fd_.get(), SOL_SOCKET, SO_RCVBUF, 4 * 1024 * 1024);
    }
    int fd() const { return fd_.get(); }
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    sockaddr_in address() const { return loopback(port()); }
    bool sendTo(const sockaddr_in& to, std::span<const uint8_t> d) const {
        return ::sendto(fd_.get(), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                        sizeof to) == static_cast<ssize_t>(d.size());
    }
    std::optional<Bytes> receive(std::chrono::milliseconds timeout, sockaddr_in* from = nullptr) const {
        if (!common::net::waitReadable(fd_.get(), static_cast<int>(timeout.count())).ready)
            return std::nullopt;
        Bytes d(70000);
        sockaddr_in peer{};
        socklen_t n = sizeof peer;
        const ssize_t got =
            ::recvfrom(fd_.get(), d.data(), d.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &n);
        if (got < 0) return std::nullopt;
        d.resize(got);
        if (from) *from = peer;
        return d;
    }
    // Exactly count datagrams, each within the time-out of the one before.
    std::vector<Bytes> receiveMany(size_t count, std::chrono::milliseconds timeout = 2s) const {
        std::vector<Bytes> out;
        while (out.size() < count) {
            auto d = receive(timeout);
            if (!d) break;
            out.push_back(std::move(*d));
        }
        return out;
    }

private:
    common::net::UniqueFd fd_;
};

// A port no socket holds at the moment of asking.
inline uint16_t freeUdpPort() { return RawUdp("0.0.0.0").port(); }

struct Received {
    Bytes data;
    sockaddr_in peer{};
};

// Collects what a socket's handler is given, copied as the handler contract asks.
class Inbox {
public:
    auto handler() {
        return [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
            std::lock_guard lock(mutex_);
            Received r;
            if (data) r.data.assign(data, data + size);
            r.peer = peer;
            items_.push_back(std::move(r));
            ++calls_;
        };
    }
    bool waitCount(size_t n, std::chrono::milliseconds timeout = 5s) {
        return testsupport::waitFor([&] { return calls_.load() >= n; }, timeout);
    }
    std::vector<Received> items() {
        std::lock_guard lock(mutex_);
        return items_;
    }
    size_t calls() const { return calls_.load(); }

private:
    std::mutex mutex_;  // guards items_
    std::vector<Received> items_;
    std::atomic<size_t> calls_{0};
};

}  // namespace udptest
