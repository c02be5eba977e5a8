#pragma once
// The host's idle stopwatch: while counting is on, the reading grows by 10 every
// 10 ms; while it is off the reading is 0. It is worked out from the monotonic
// clock when read, so no timer thread has to tick it.
#include <atomic>
#include <cstdint>

namespace common {

class MilliStopwatch {
public:
    // Turning counting on starts again from 0; turning it off reads 0.
    void setCounting(bool counting);
    bool counting() const { return counting_.load(); }
    // Milliseconds since counting began or was last reset, in steps of 10.
    uint32_t milliseconds() const;
    void reset();
    // Freezes the reading for good (the timer was killed at shut-down).
    void stop();

private:
    uint32_t running() const;

    std::atomic<bool> counting_{false};
    std::atomic<uint64_t> sinceMs_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<uint32_t> frozen_{0};
};

}  // namespace common
