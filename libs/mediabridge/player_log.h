#pragma once
// The player's log lines on standard error. The library is a plain C library
// that must not pull in the programs' logging (which links Qt), so it keeps
// this small twin of the level rule: WALL_LOG (debug, info, warning, error;
// default info) chooses what is written.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace mediabridge {

class PlayerLog {
public:
    void info(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void warn(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    void error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
    // For hot paths (callbacks, decode loops): at most one line per period.
    void warnEvery(std::chrono::milliseconds period, const char* fmt, ...) const
        __attribute__((format(printf, 3, 4)));

private:
    mutable std::atomic<int64_t> lastRateLimitedMs_{-1000000};
    mutable std::atomic<uint32_t> heldBack_{0};
};

// The one category of the player.
const PlayerLog& playerLog();

// FFmpeg's text for one of its status codes.
std::string ffmpegErrorText(int code);

}  // namespace mediabridge
