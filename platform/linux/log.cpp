#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/clock.h"

namespace platform {
namespace {

LogLevel thresholdFromEnvironment() {
    const char* v = std::getenv("WALL_LOG");
    if (!v) return LogLevel::Info;
    if (!std::strcmp(v, "debug")) return LogLevel::Debug;
    if (!std::strcmp(v, "warning") || !std::strcmp(v, "warn")) return LogLevel::Warning;
    if (!std::strcmp(v, "error")) return LogLevel::Error;
    return LogLevel::Info;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void emit(LogLevel level, const std::string& category, const char* fmt, va_list args) {
    char text[2048];
    std::vsnprintf(text, sizeof text, fmt, args);
    static std::mutex mutex;  // keeps lines of two threads from mixing
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%10.3f %s %s: %s\n", GetTickCount64() / 1000.0, levelName(level),
                 category.c_str(), text);
}

}  // namespace

bool Log::enabled(LogLevel level) {
    static const LogLevel threshold = thresholdFromEnvironment();
    return level >= threshold;
}

#define WALL_LOG_AT(level)               \
    if (!enabled(level)) return;         \
    va_list args;                        \
    va_start(args, fmt);                 \
    emit(level, category_, fmt, args);   \
    va_end(args)

void Log::debug(const char* fmt, ...) const { WALL_LOG_AT(LogLevel::Debug); }
void Log::info(const char* fmt, ...) const { WALL_LOG_AT(LogLevel::Info); }
void Log::warn(const char* fmt, ...) const { WALL_LOG_AT(LogLevel::Warning); }
void Log::error(const char* fmt, ...) const { WALL_LOG_AT(LogLevel::Error); }

void Log::warnEvery(std::chrono::milliseconds period, const char* fmt, ...) const {
    if (!enabled(LogLevel::Warning)) return;
    const uint64_t now = GetTickCount64();
    uint64_t last = lastRateLimitedMs_.load();
    if (last != 0 && now - last < static_cast<uint64_t>(period.count())) {
        ++heldBack_;
        return;
    }
    if (!lastRateLimitedMs_.compare_exchange_strong(last, now)) {
        ++heldBack_;
        return;
    }
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::Warning, category_, fmt, args);
    va_end(args);
    if (const uint32_t held = heldBack_.exchange(0))
        warn("(%u similar lines held back)", held);
}

}  // namespace platform
