#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock; never goes back, unaffected by clock changes.
uint64_t GetTickCount64();
// The 32-bit tick that the system's records and heads carry (wraps after ~49 days).
inline uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }
void Sleep(uint32_t milliseconds);

}  // namespace platform
