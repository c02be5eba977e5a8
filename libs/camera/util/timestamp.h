#pragma once
// The SDK's 12-byte local time stamp, with milliseconds.
#include <cstdint>
#include <ctime>

namespace camsdk {

#pragma pack(push, 1)
struct TimeStamp {
    uint16_t year = 0;
    uint16_t month = 0;  // 1-12
    uint16_t day = 0;
    uint8_t weekday = 0;  // 0 = Sunday
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint16_t milliseconds = 0;

    static TimeStamp now();
    // Seconds since the epoch (local time read back), for comparisons.
    int64_t toSeconds() const;
};
#pragma pack(pop)
static_assert(sizeof(TimeStamp) == 12);

// Milliseconds of a steady clock: the SDK's tick count.
uint64_t tickCountMs();

}  // namespace camsdk
