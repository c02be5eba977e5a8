#include "host/core/start/restart_plan.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kThreeOClock = 3 * 3600 * 1000;

struct RestartCase {
    const char* name;
    bool enabled;
    uint8_t splitDay;
    LocalMoment started;
    LocalMoment now;
    bool due;
};

class RestartPlan : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartPlan, FiresOnlyInItsWindowOrWhenOverdue) {
    const auto& c = GetParam();
    common::RAutoRestartInfo plan;
    plan.Enabled_b8 = c.enabled;
    plan.SplitDay_u8 = c.splitDay;
    plan.RestartTime_u32 = kThreeOClock;
    EXPECT_EQ(restartDue(plan, c.started, c.now), c.due);
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartPlan, ::testing::Values(
    RestartCase{"NextDayAtThree", true, 1, {100, 0}, {101, kThreeOClock}, true},
    RestartCase{"NextDayTenSecondsLate", true, 1, {100, 0}, {101, kThreeOClock + 10000}, true},
    RestartCase{"NextDayJustAfterTheWindow", true, 1, {100, 0}, {101, kThreeOClock + 10001}, false},
    RestartCase{"NextDayBeforeThree", true, 1, {100, 0}, {101, kThreeOClock - 1}, false},
    RestartCase{"SameDay", true, 1, {100, 0}, {100, kThreeOClock}, false},
    RestartCase{"TwoDaysLaterAtOnce", true, 1, {100, 0}, {102, 5}, true},
    RestartCase{"Disabled", false, 1, {100, 0}, {105, kThreeOClock}, false},
    RestartCase{"ZeroSplitOnTheStartDay", true, 0, {100, kThreeOClock - 50}, {100, kThreeOClock}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalMoment, CountsCalendarDaysAndTimeOfDay) {
    using namespace std::chrono;
    const auto t = system_clock::now();
    const auto a = localMoment(t);
    const auto b = localMoment(t + hours(24));
    EXPECT_EQ(b.day - a.day, 1);
    EXPECT_LT(a.millisOfDay, 86400000u);
}

}  // namespace
