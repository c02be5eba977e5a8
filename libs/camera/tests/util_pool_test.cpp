/*
 * Drives ThreadPool and Timer with small tasks that record their progress in atomics or a locked
 * vector, which the tests poll through waitFor(). GateTask keeps its worker busy until the gate
 * opens, so a test can hold the pool in a known state, look at its counts and then let the work
 * finish. The pool tests call cleanup() before their gate goes out of scope, because the workers
 * refer to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/camera/util/thread.h"
#include "libs/camera/util/thread_pool.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Counts how many run at once; each holds its worker until let go.
struct Gate {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    std::atomic<bool> open{false};
};

class GateTask : public camsdk::PoolTask {
public:
    explicit GateTask(Gate& gate) : gate_(gate) {}
    bool run() override {
        const int now = ++gate_.running;
        // Raises most to now unless another worker already stored a higher count. A failed
        // exchange reloads most, so the loop compares again with the fresh value.
        int most = gate_.most;
        while (now > most && !gate_.most.compare_exchange_weak(most, now)) {
        }
        while (!gate_.open) std::this_thread::sleep_for(1ms);
        --gate_.running;
        ++gate_.done;
        // false ends the task; true would make the worker call run() again.
        return false;
    }

private:
    Gate& gate_;
};

TEST(CamThreadPool, ZeroZeroMakesOneWorkerAndOneBusyAtMost) {
    camsdk::ThreadPool pool;
    // Both limits are raised to 1, so the first task occupies the one worker and the other three
    // wait.
    ASSERT_TRUE(pool.initialize(0, 0));
    EXPECT_EQ(pool.workerCount(), 1u);
    Gate gate;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.addTask(new GateTask(gate)));
    ASSERT_TRUE(testsupport::waitFor([&] { return gate.running == 1; }, 10s));
    std::this_thread::sleep_for(200ms);  // room for a second worker to appear, which it must not
    EXPECT_EQ(gate.most.load(), 1);
    EXPECT_EQ(pool.workerCount(), 1u);
    gate.open = true;
    EXPECT_TRUE(testsupport::waitFor([&] { return gate.done == 4; }, 10s));
    EXPECT_EQ(gate.most.load(), 1);
    pool.cleanup();
}

TEST(CamThreadPool, GrowsToItsMaximumAndNoFurther) {
    camsdk::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1, 3));
    Gate gate;
    for (int i = 0; i < 6; ++i) pool.addTask(new GateTask(gate));
    ASSERT_TRUE(testsupport::waitFor([&] { return gate.running == 3; }, 10s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(gate.most.load(), 3);
    gate.open = true;
    EXPECT_TRUE(testsupport::waitFor([&] { return gate.done == 6; }, 10s));
    pool.cleanup();
}

TEST(CamThreadPool, TrimKeepsTheMinimum) {
    // Even a limit of 0 needs a difference of at least one whole second, because idle time is
    // compared with > in seconds. The 50 ms period only makes the passes frequent.
    camsdk::ThreadPool pool({.trimPeriodMs = 50, .idleLimitSeconds = 0});
    ASSERT_TRUE(pool.initialize(2, 5));
    Gate gate;
    for (int i = 0; i < 5; ++i) pool.addTask(new GateTask(gate));
    ASSERT_TRUE(testsupport::waitFor([&] { return gate.running == 5; }, 10s));
    // All five tasks are inside run(), so their workers are all on the busy list and none is
    // missed between lists.
    EXPECT_EQ(pool.workerCount(), 5u);
    gate.open = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return gate.done == 5; }, 10s));
    EXPECT_TRUE(testsupport::waitFor([&] { return pool.workerCount() == 2; }, 20s)) << pool.workerCount();
    std::this_thread::sleep_for(1500ms);  // further trims pass over the minimum
    EXPECT_EQ(pool.workerCount(), 2u);
    // And the kept workers still work.
    Gate again;
    again.open = true;
    pool.addTask(new GateTask(again));
    EXPECT_TRUE(testsupport::waitFor([&] { return again.done == 1; }, 10s));
    pool.cleanup();
}

TEST(CamThreadPool, SecondInitializeWithOneCleanupKeepsRunning) {
    camsdk::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1, 2));
    ASSERT_TRUE(pool.initialize(1, 2));
    // Takes the user count from 2 to 1, which leaves the pool running. The later cleanup() brings
    // it to 0 and shuts the pool down for good.
    pool.cleanup();
    Gate gate;
    gate.open = true;
    ASSERT_TRUE(pool.addTask(new GateTask(gate)));
    EXPECT_TRUE(testsupport::waitFor([&] { return gate.done == 1; }, 10s));
    pool.cleanup();
    EXPECT_FALSE(pool.addTask(new GateTask(gate)));  // released, never run
    EXPECT_FALSE(pool.initialize(1, 1));
}

class OrderTask : public camsdk::PoolTask {
public:
    OrderTask(int priority, std::vector<int>& order, std::mutex& mutex)
        : PoolTask(priority), order_(order), mutex_(mutex) {}
    bool run() override {
        std::lock_guard lock(mutex_);
        order_.push_back(priority());
        return false;
    }

private:
    std::vector<int>& order_;
    std::mutex& mutex_;
};

TEST(CamThreadPool, HigherPriorityFirstThenFirstCome) {
    camsdk::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(1, 1));
    Gate gate;
    // Occupies the one worker so that the numbered tasks pile up in the queue.
    pool.addTask(new GateTask(gate));
    ASSERT_TRUE(testsupport::waitFor([&] { return gate.running == 1; }, 10s));
    std::vector<int> order;
    std::mutex mutex;
    for (int p : {1, 3, 2, 3, 0}) pool.addTask(new OrderTask(p, order, mutex));
    gate.open = true;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            std::lock_guard lock(mutex);
            return order.size() == 5;
        },
        10s));
    // The dispatcher may already hold the first task it took while the gate ran.
    std::vector<int> rest(order.begin() + 1, order.end());
    // If the dispatcher took the 1 early, the rest is 3, 3, 2, 0. Read backwards it must ascend,
    // which allows equal neighbours.
    EXPECT_TRUE(std::is_sorted(rest.rbegin(), rest.rend())) << ::testing::PrintToString(order);
    pool.cleanup();
}

class CountTask : public camsdk::TimerTask {
public:
    CountTask(uint32_t periodMs, std::atomic<int>& runs) : TimerTask(periodMs), runs_(runs) {}
    void run() override { ++runs_; }
    // The tasks live on the test's stack, so the default release(), which deletes, must not run.
    void release() override { ++released; }
    static inline std::atomic<int> released{0};

private:
    std::atomic<int>& runs_;
};

TEST(CamTimer, RunsPeriodicTasksAndReleasesThemOnStop) {
    std::atomic<int> fast{0}, slow{0};
    CountTask::released = 0;
    // A task first runs about one period after it is added, so with ten minutes slow has to stay
    // 0.
    CountTask a(20, fast), b(600000, slow);
    camsdk::Timer timer;
    timer.addTask(&a);
    timer.addTask(&b);
    EXPECT_TRUE(testsupport::waitFor([&] { return fast >= 3; }, 10s));
    EXPECT_EQ(slow.load(), 0);
    timer.stop();
    EXPECT_EQ(CountTask::released.load(), 2);
}

TEST(CamTimer, CancelledTaskIsReleasedAtTheNextPass) {
    std::atomic<int> runs{0};
    CountTask::released = 0;
    CountTask a(20, runs);
    camsdk::Timer timer;
    timer.addTask(&a);
    ASSERT_TRUE(testsupport::waitFor([&] { return runs >= 1; }, 10s));
    a.cancel();
    EXPECT_TRUE(testsupport::waitFor([&] { return CountTask::released == 1; }, 10s));
    timer.stop();
    // The pass that released the task also took it off the list, so stop() does not release it
    // again.
    EXPECT_EQ(CountTask::released.load(), 1);
}

}  // namespace
