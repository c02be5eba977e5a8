/*
 * Splits the wall clock into local calendar fields, joins such fields back into epoch seconds, and
 * separately reads a steady clock whose values make sense only as differences.
 */
#include "libs/camera/util/timestamp.h"

#include <chrono>

namespace camsdk {

TimeStamp TimeStamp::now() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Seconds and the milliseconds field come from one reading, so they belong together:
    // 1700000000123 ms gives 1700000000 and 123.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    TimeStamp t;
    t.year = static_cast<uint16_t>(local.tm_year + 1900);
    t.month = static_cast<uint16_t>(local.tm_mon + 1);
    t.day = static_cast<uint16_t>(local.tm_mday);
    t.weekday = static_cast<uint8_t>(local.tm_wday);
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    t.second = static_cast<uint8_t>(local.tm_sec);
    t.milliseconds = static_cast<uint16_t>(ms % 1000);
    return t;
}

int64_t TimeStamp::toSeconds() const {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies to that date; the weekday is not
    // needed and the milliseconds are dropped.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

uint64_t tickCountMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace camsdk
