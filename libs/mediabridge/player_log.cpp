/*
 * Formats the player's messages and writes them to standard error when their level reaches the
 * configured one. info, warn and error differ only in the level they hand to the shared write
 * step; warnEvery adds a rate limit held in two atomics, so calls from several threads need no
 * lock. playerLog gives out one shared object, which makes that limit common to its users.
 */
#include "libs/mediabridge/player_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace mediabridge {
namespace {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

Level configuredLevel() {
    // Runs once, on the first message, so later changes to WALL_LOG have no effect. An unknown
    // text counts as info.
    static const Level level = [] {
        const char* text = std::getenv("WALL_LOG");
        if (!text) return Level::Info;
        if (std::strcmp(text, "debug") == 0) return Level::Debug;
        if (std::strcmp(text, "warning") == 0) return Level::Warning;
        if (std::strcmp(text, "error") == 0) return Level::Error;
        return Level::Info;
    }();
    return level;
}

void write(Level level, const char* fmt, va_list args) {
    if (level < configuredLevel()) return;
    static constexpr const char* kNames[] = {"debug", "info", "warning", "error"};
    char line[1024];
    // Cuts the message to 1023 characters plus the terminator.
    std::vsnprintf(line, sizeof line, fmt, args);
    std::fprintf(stderr, "[%s] mediabridge/player: %s\n", kNames[static_cast<int>(level)], line);
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PlayerLog::info(const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    write(Level::Info, fmt, args);
    va_end(args);
}

void PlayerLog::warn(const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    write(Level::Warning, fmt, args);
    va_end(args);
}

void PlayerLog::error(const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    write(Level::Error, fmt, args);
    va_end(args);
}

void PlayerLog::warnEvery(std::chrono::milliseconds period, const char* fmt, ...) const {
    const int64_t now = nowMs();
    int64_t last = lastRateLimitedMs_.load();
    // With a 5000 ms period and a last line at 20000, a call at 23000 is counted and dropped, one
    // at 25000 passes. If two threads pass together, the exchange lets one write.
    if (now - last < period.count() || !lastRateLimitedMs_.compare_exchange_strong(last, now)) {
        ++heldBack_;
        return;
    }
    const uint32_t held = heldBack_.exchange(0);
    if (held > 0) warn("(%u similar lines held back)", held);
    va_list args;
    va_start(args, fmt);
    write(Level::Warning, fmt, args);
    va_end(args);
}

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

const PlayerLog& playerLog() {
    static const PlayerLog log;
    return log;
}

}  // namespace mediabridge
