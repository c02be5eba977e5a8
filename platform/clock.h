#pragma once
#include <atomic>
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock; never goes back, unaffected by clock changes.
uint64_t GetTickCount64();
// The 32-bit tick that the system's records and heads carry (wraps after ~49 days).
inline uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }
void Sleep(uint32_t milliseconds);
// Sleeps in short slices until the time has passed (true) or stop is raised
// (false), so that a thread's owner never waits long for it to end.
bool SleepUnless(const std::atomic<bool>& stop, uint32_t milliseconds);

}  // namespace platform
