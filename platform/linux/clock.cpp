#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace platform {

uint64_t GetTickCount64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void Sleep(uint32_t milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

bool SleepUnless(const std::atomic<bool>& stop, uint32_t milliseconds) {
    constexpr uint64_t kSliceMs = 50;
    const uint64_t until = GetTickCount64() + milliseconds;
    while (!stop) {
        const uint64_t now = GetTickCount64();
        if (now >= until) return true;
        Sleep(static_cast<uint32_t>(std::min(kSliceMs, until - now)));
    }
    return false;
}

}  // namespace platform
