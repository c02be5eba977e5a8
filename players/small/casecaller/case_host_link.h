#pragma once
// The case caller's link with the host's window: a heartbeat every 2 s that
// ends the program when the host stops taking it, and the calls of cases.
// Both are copy-data that wait for the host's handler, so a hung host fails
// its heartbeat as surely as a missing one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace casecaller {

constexpr auto kHeartbeatEvery = std::chrono::milliseconds(2000);
constexpr auto kHeartbeatTimeout = std::chrono::milliseconds(8000);
constexpr auto kCallTimeout = std::chrono::milliseconds(5000);
constexpr int32_t kHungHeartbeats = 15;    // failed in a row while the host's window is there
constexpr int32_t kMissingHeartbeats = 2;  // failed in a row without it

class THostLink {
public:
    struct Actions {
        // Copy-data to the host's window, waiting up to the time-out for its handler.
        std::function<bool(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout)> send;
        std::function<bool()> hostWindowPresent;
        std::function<void()> endProgram;
    };
    // handle 0: no heartbeat and no calls go out.
    THostLink(int64_t handle, Actions actions);

    bool linked() const { return MessageWindowHandle_ != 0; }
    // The heartbeat timer's tick (main thread).
    void HeartTimerTimer();
    // From any thread; a name is sent as it stands, cut to the record.
    void CallCase(const std::string& name);

    int32_t HeartTimeoutCount() const { return HeartTimeoutCount_n32m; }
    int32_t FindTimeoutCount() const { return FindTimeoutCount_n32m; }

private:
    const int64_t MessageWindowHandle_;
    const Actions actions_;
    int32_t HeartTimeoutCount_n32m = 0;
    int32_t FindTimeoutCount_n32m = 0;
};

}  // namespace casecaller
