#pragma once
// The scheduled restart: every SplitDay_u8 days at RestartTime_u32 (milliseconds
// of the day) the host ends and the PC reboots, so a long-running wall starts
// fresh; a host started more than the given days ago restarts at once.
#include <chrono>

#include "common/config/local_basic_info.h"

// Local calendar days and time of day, as the plan counts them.
struct LocalMoment {
    int64_t day = 0;             // whole days since some fixed date
    uint32_t millisOfDay = 0;
};
LocalMoment localMoment(std::chrono::system_clock::time_point t);

bool restartDue(const common::RAutoRestartInfo& plan, LocalMoment started, LocalMoment now);
