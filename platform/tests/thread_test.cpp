/*
 * Runs real detached threads against the gate and the nice-value calls, using atomics to pass
 * state between the thread and the test.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

TEST(ThreadGate, HoldsAThreadUntilOpened) {
    platform::ThreadGate gate(false);
    std::atomic<bool> passed{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(platform::startDetachedThread(0, [&] {
        gate.pass();
        passed = true;
        done = true;
    }));
    EXPECT_FALSE(testsupport::waitFor([&] { return passed.load(); }, 100ms));
    gate.open();
    // The thread cannot be joined and uses this function's locals by reference, so the test waits
    // for its last write before returning.
    EXPECT_TRUE(testsupport::waitFor([&] { return done.load(); }, 2s));
}

TEST(ThreadNice, LowerPriorityIsAlwaysAllowed) {
    std::atomic<uint32_t> tid{0};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(platform::startDetachedThread(0, [&] {
        tid = platform::currentThreadId();
        testsupport::waitFor([&] { return release.load(); }, 5s);
        done = true;
    }));
    // The id is known only once the thread has stored it; release then keeps the thread alive
    // while its nice value is changed and read.
    ASSERT_TRUE(testsupport::waitFor([&] { return tid.load() != 0; }, 2s));
    ASSERT_TRUE(platform::setThreadNice(tid, 7));
    int nice = 0;
    ASSERT_TRUE(platform::getThreadNice(tid, nice));
    EXPECT_EQ(nice, 7);
    release = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return done.load(); }, 2s));
}

}  // namespace
