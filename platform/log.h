#pragma once
// Logging for every area: one category per area, printf-style, to standard error.
// The level comes from WALL_LOG (debug, info, warning, error; default info).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    explicit Log(std::string_view category) : category_(category) {}

    void debug(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void info(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void warn(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    // For hot paths: at most one line per period; the lines held back are counted.
    void warnEvery(std::chrono::milliseconds period, const char* fmt, ...)
        const __attribute__((format(printf, 3, 4)));

    static bool enabled(LogLevel level);

private:
    std::string category_;
    mutable std::atomic<uint64_t> lastRateLimitedMs_{0};
    mutable std::atomic<uint32_t> heldBack_{0};
};

}  // namespace platform
