#pragma once
// The control server's wall: the part of the desktop that consoles see and
// the wall encoder pictures (the server's own TAutoAlignSplicing). The host
// owns the wall, so the server asks the host's command port for it (query
// 471) instead of reading the host's files; without an answer the whole
// desktop is the wall.
//
// The readers are asked often (the capturer once a second, every console
// login) and never wait: they give the last answer and, when it is older than
// the refresh period, wake the worker that asks again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/base/rect.h"
#include "platform/log.h"

class TClientSocket_UDP;

namespace controlserver {

struct RWallAnswer {
    bool LimitShow = false;
    common::TRect Wall;
    bool operator==(const RWallAnswer&) const = default;
};

constexpr size_t kWallAnswerSize = 40;

// The 24-byte query: MainType 1, SubType 471, version 18, ACK 1, session 1,
// sender 30014, receiver 30006.
std::vector<uint8_t> wallQuery();
// The host's 40-byte answer: Value_n16 non-zero for a limited wall, the
// rectangle (four i32) at 24. nullopt for any other size, another message or
// an empty rectangle.
std::optional<RWallAnswer> parseWallAnswer(std::span<const uint8_t> datagram);

struct WallBoundsSettings {
    std::string hostIp = "127.0.0.1";
    uint16_t hostPort = 36963;
    uint32_t answerTimeoutMs = 2000;
    std::chrono::milliseconds refreshPeriod{3000};  // asked again at most this often
};

struct WallBoundsStats {
    uint64_t Asked = 0;
    uint64_t Answered = 0;
    uint64_t NoAnswer = 0;     // timed out, or the host's window is missing
    uint64_t WrongAnswer = 0;  // datagrams of another size or kind, ignored
};

class TWallBounds {
public:
    struct Links {
        std::function<bool()> hostWindowPresent;  // the host's window "KWX_QDMX"; unwired: never asked
        std::function<common::TRect()> desktop;   // unwired: the platform's desktop rectangle
        // The wall moved or changed its size after the first Align: the
        // pictures made for the old one must be mapped again. On the asking
        // thread, outside the bounds' lock.
        std::function<void()> wallChanged;
    };

    explicit TWallBounds(Links links, WallBoundsSettings settings = {});
    // Asks the worker to stop and waits for it (at most one answer time-out).
    ~TWallBounds();
    TWallBounds(const TWallBounds&) = delete;
    TWallBounds& operator=(const TWallBounds&) = delete;

    // Asks the host now, on the calling thread (up to the answer time-out,
    // longer while the worker's query runs).
    void Align();

    // The last wall; wakes the worker when it is due again.
    common::TRect LimitRect_rp() const;
    bool LimitShow_b8p() const;
    WallBoundsStats Stats() const;

private:
    std::optional<RWallAnswer> askHost();
    std::optional<RWallAnswer> receiveAnswer(TClientSocket_UDP& socket);
    common::TRect desktop() const;
    void refreshIfDue() const;
    void Execute();

    const Links links_;
    const WallBoundsSettings settings_;
    platform::Log log_{"wall-bounds"};

    std::mutex askMutex_;  // one query at a time, so an older answer never lands after a newer one
    mutable std::mutex mutex_;  // guards the fields below
    mutable std::condition_variable wake_;
    RWallAnswer current_;
    bool aligned_ = false;  // the pictures were made for the wall of the first Align
    std::optional<std::chrono::steady_clock::time_point> askedAt_;
    mutable bool refreshWanted_ = false;
    bool stop_ = false;

    struct Counters {
        std::atomic<uint64_t> Asked{0}, Answered{0}, NoAnswer{0}, WrongAnswer{0};
    } counters_;
    std::thread thread_;
};

}  // namespace controlserver
