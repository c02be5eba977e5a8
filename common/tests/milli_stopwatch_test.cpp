#include "common/base/milli_stopwatch.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Lets the monotonic clock move on by at least ms.
void letTimePass(uint64_t ms) {
    const uint64_t until = platform::GetTickCount64() + ms;
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::GetTickCount64() >= until; }, 5s));
}

TEST(MilliStopwatch, ReadsZeroUntilCountingStarts) {
    common::MilliStopwatch watch;
    letTimePass(20);
    EXPECT_EQ(watch.milliseconds(), 0u);
    EXPECT_FALSE(watch.counting());
}

TEST(MilliStopwatch, GrowsInStepsOfTenWhileCounting) {
    common::MilliStopwatch watch;
    watch.setCounting(true);
    EXPECT_TRUE(testsupport::waitFor([&] { return watch.milliseconds() >= 30; }, 5s));
    EXPECT_EQ(watch.milliseconds() % 10, 0u);
    watch.setCounting(false);
    EXPECT_EQ(watch.milliseconds(), 0u);
}

TEST(MilliStopwatch, ResetStartsAgainFromZero) {
    common::MilliStopwatch watch;
    watch.setCounting(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return watch.milliseconds() >= 50; }, 5s));
    watch.reset();
    EXPECT_LT(watch.milliseconds(), 50u);
    watch.setCounting(true);  // already on: keeps running, no restart
    EXPECT_TRUE(watch.counting());
}

TEST(MilliStopwatch, StopFreezesTheReading) {
    common::MilliStopwatch watch;
    watch.setCounting(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return watch.milliseconds() >= 20; }, 5s));
    watch.stop();
    const uint32_t frozen = watch.milliseconds();
    letTimePass(30);
    EXPECT_EQ(watch.milliseconds(), frozen);
    watch.setCounting(false);
    EXPECT_EQ(watch.milliseconds(), frozen);
}

}  // namespace
