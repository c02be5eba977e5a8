/*
 * Turns a clock reading into a local day number and the milliseconds of that day, and decides from
 * two such moments whether the planned restart is due.
 */
#include "host/core/start/restart_plan.h"

#include <ctime>

namespace {
constexpr uint32_t kRestartWindowMs = 10000;
}

LocalMoment localMoment(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Days from the local civil date (days_from_civil), independent of the time zone offset.
    const int y = local.tm_year + 1900 - (local.tm_mon < 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned m = static_cast<unsigned>(local.tm_mon + 1);
    // The year is counted from March, so a leap day falls at its end: March 1 gives 0, January 1
    // gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(local.tm_mday) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    LocalMoment moment;
    moment.day = static_cast<int64_t>(era) * 146097 + doe;
    moment.millisOfDay = static_cast<uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + ms);
    return moment;
}

bool restartDue(const common::RAutoRestartInfo& plan, LocalMoment started, LocalMoment now) {
    if (!plan.Enabled_b8) return false;
    // Started on day 100 with a split of 7, day 107 gives 0 and waits for the time of day, while
    // day 108 gives 1 and is due at once.
    const int64_t days = now.day - started.day - plan.SplitDay_u8;
    if (days < 0) return false;
    if (days > 0) return true;
    // A plan of 10800000 (03:00) is due up to and including 10810000. If nobody asks within those
    // ten seconds, the restart becomes due when the next day begins.
    return now.millisOfDay >= plan.RestartTime_u32 && now.millisOfDay <= plan.RestartTime_u32 + kRestartWindowMs;
}
