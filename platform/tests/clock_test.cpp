#include <gtest/gtest.h>

#include <thread>

#include "platform/clock.h"

namespace {

TEST(SleepUnless, RunsTheWholeTimeWhenNobodyStopsIt) {
    std::atomic<bool> stop{false};
    const uint64_t started = platform::GetTickCount64();
    EXPECT_TRUE(platform::SleepUnless(stop, 120));
    EXPECT_GE(platform::GetTickCount64() - started, 120u);
}

TEST(SleepUnless, EndsSoonAfterTheStopIsRaised) {
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        platform::Sleep(50);
        stop = true;
    });
    // A long sleep that the stop cuts short; false says it was cut.
    EXPECT_FALSE(platform::SleepUnless(stop, 60'000));
    raiser.join();
}

TEST(SleepUnless, AStopAlreadyRaisedDoesNotSleep) {
    std::atomic<bool> stop{true};
    EXPECT_FALSE(platform::SleepUnless(stop, 60'000));
}

}  // namespace
