/*
 * Works out the reading from a stored start time and the tick clock, with its state in separate
 * atomics instead of under a lock.
 */
#include "common/base/milli_stopwatch.h"

#include "platform/clock.h"

namespace common {

void MilliStopwatch::setCounting(bool counting) {
    // Repeating true while counting keeps the old start, so the reading goes on.
    if (counting && !counting_.load()) sinceMs_.store(platform::GetTickCount64());
    counting_.store(counting);
}

uint32_t MilliStopwatch::running() const {
    if (!counting_.load()) return 0;
    const uint64_t elapsed = platform::GetTickCount64() - sinceMs_.load();
    return static_cast<uint32_t>(elapsed / 10 * 10);
}

uint32_t MilliStopwatch::milliseconds() const {
    return stopped_.load() ? frozen_.load() : running();
}

void MilliStopwatch::reset() { sinceMs_.store(platform::GetTickCount64()); }

void MilliStopwatch::stop() {
    if (stopped_.load()) return;
    // Stored before stopped_, so a reader seeing the flag finds the frozen value.
    frozen_.store(running());
    stopped_.store(true);
}

}  // namespace common
