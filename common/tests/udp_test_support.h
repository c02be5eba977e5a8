#pragma once
// What the UDP tests add to testsupport's loopback peers: the datagrams the
// system's fragmenting sender makes, and an inbox that collects handler calls.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/net/udp_fragment.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace udptest {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

using testsupport::freeUdpPort;
using testsupport::loopbackAddress;
using testsupport::patternBytes;
using testsupport::PlainDatagramSocket;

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
