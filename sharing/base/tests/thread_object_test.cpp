#include "sharing/base/thread_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "sharing/base/tthread.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;
using sharing::TThread;
using sharing::TThreadObject;

// Runs call on a helper thread: true when it returned within the time. A call
// that hangs is left behind (detached), so the case fails instead of hanging.
bool returnsWithin(std::function<void()> call, std::chrono::milliseconds timeout) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread runner([call = std::move(call), done] {
        call();
        *done = true;
    });
    const bool returned = testsupport::waitFor([&] { return done->load(); }, timeout);
    if (returned)
        runner.join();
    else
        runner.detach();
    return returned;
}

// A body that sees the stop only after its own loop, then keeps working
// 50 ms without looking: Terminate must wait for all of it.
TEST(ThreadObjectTerminate, WaitsForABodyThatIgnoresTheStop) {
    auto worker = std::make_unique<TThreadObject>(true);
    std::atomic<bool> bodyEnded{false};
    std::atomic<bool> bodyStarted{false};
    worker->SetOnExecute([&](TThreadObject& self) {
        bodyStarted = true;
        while (!self.Terminated()) std::this_thread::sleep_for(1ms);
        const auto until = std::chrono::steady_clock::now() + 50ms;
        while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        bodyEnded = true;
    });
    worker->Resume();
    ASSERT_TRUE(testsupport::waitFor([&] { return bodyStarted.load(); }, 2s));
    const auto before = std::chrono::steady_clock::now();
    worker->Terminate();
    EXPECT_TRUE(bodyEnded);
    EXPECT_TRUE(worker->Exited_b8m());
    EXPECT_GE(std::chrono::steady_clock::now() - before, 50ms);
    worker.reset();  // the owner frees it: a worker still running would show here
}

TEST(ThreadObjectTerminate, ReturnsAtOnceWhenNothingIsLeftToWaitFor) {
    // Never resumed: the body would never run, so there is no end to wait for.
    {
        std::atomic<int> runs{0};
        TThreadObject idle(true);
        idle.SetOnExecute([&](TThreadObject&) { ++runs; });
        EXPECT_TRUE(returnsWithin([&] { idle.Terminate(); }, 2s));
        EXPECT_TRUE(returnsWithin([&] { idle.Terminate(true); }, 2s));
        EXPECT_EQ(runs, 0);
    }
    // Finished.
    {
        TThreadObject done(true);
        done.SetOnExecute([](TThreadObject&) {});
        done.Resume();
        ASSERT_TRUE(testsupport::waitFor([&] { return done.Exited_b8m(); }, 2s));
        EXPECT_TRUE(returnsWithin([&] { done.Terminate(); }, 2s));
    }
    // From the body itself, which would otherwise wait on its own end.
    {
        std::atomic<bool> returnedInside{false};
        TThreadObject self(true);
        self.SetOnExecute([&](TThreadObject& me) {
            me.Terminate();
            me.Terminate(true);
            returnedInside = true;
        });
        self.Resume();
        EXPECT_TRUE(testsupport::waitFor([&] { return returnedInside.load(); }, 2s));
    }
}

TEST(ThreadObjectTerminate, AThrowingBodyStillCountsAsExited) {
    TThreadObject worker(true);
    worker.SetOnExecute([](TThreadObject&) { throw std::runtime_error("body fault"); });
    worker.Resume();
    EXPECT_TRUE(returnsWithin([&] { worker.Terminate(); }, 2s));
    EXPECT_TRUE(worker.Exited_b8m());
}

TEST(ThreadObjectTerminate, FreeingTheOwnerStopsAndJoinsARunningBody) {
    std::atomic<bool> bodyEnded{false};
    std::atomic<bool> bodyStarted{false};
    {
        TThreadObject worker(false, [&](TThreadObject& self) {
            bodyStarted = true;
            while (!self.Terminated()) std::this_thread::sleep_for(1ms);
            bodyEnded = true;
        }, nullptr);
        ASSERT_TRUE(testsupport::waitFor([&] { return bodyStarted.load(); }, 2s));
    }
    EXPECT_TRUE(bodyEnded);
}

TEST(ThreadObjectTerminate, ABodyMayFreeItsOwnObject) {
    std::atomic<bool> freed{false};
    auto* worker = new TThreadObject(true);
    worker->SetOnExecute([&](TThreadObject& self) {
        delete &self;
        freed = true;
    });
    worker->Resume();
    EXPECT_TRUE(testsupport::waitFor([&] { return freed.load(); }, 2s));
}

// The player engine's form: body and context at creation, Terminate(Sync),
// OnDestroy before the thread goes.
TEST(EngineThreadObject, SyncWaitsAndOnDestroyComesFirst) {
    int context = 7;
    std::atomic<void*> seenContext{nullptr};
    std::atomic<bool> bodyEnded{false};
    std::atomic<bool> bodyEndedAtDestroy{true};
    TThreadObject* destroyedSender = nullptr;
    auto worker = std::make_unique<TThreadObject>(false, [&](TThreadObject& self) {
        seenContext = self.Context_pm;
        while (!self.Terminated()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        bodyEnded = true;
    }, &context);
    worker->SetOnDestroy([&](TThreadObject& self) {
        destroyedSender = &self;
        bodyEndedAtDestroy = bodyEnded.load();
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return seenContext.load() != nullptr; }, 2s));
    EXPECT_EQ(seenContext.load(), &context);
    worker->Terminate(false);
    EXPECT_FALSE(worker->Terminating_b8m());
    worker->Terminate(true);
    EXPECT_TRUE(bodyEnded);
    EXPECT_FALSE(worker->Terminating_b8m());
    TThreadObject* raw = worker.get();
    worker.reset();
    EXPECT_EQ(destroyedSender, raw);
    EXPECT_TRUE(bodyEndedAtDestroy);
}

TEST(TThread64, RunsItsEventAfterResumeAndCallsOnDestroy) {
    std::atomic<int> runs{0};
    std::atomic<bool> terminatedSeen{false};
    bool destroyed = false;
    {
        TThread thread(true);
        thread.SetOnExecute([&](TThread& self) {
            ++runs;
            while (!self.Terminated()) std::this_thread::sleep_for(1ms);
            terminatedSeen = true;
        });
        thread.SetOnDestroy([&](TThread&) { destroyed = true; });
        EXPECT_FALSE(thread.Started());
        thread.Resume();
        ASSERT_TRUE(testsupport::waitFor([&] { return runs.load() == 1; }, 2s));
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(terminatedSeen);  // freeing asked it to stop and waited
    EXPECT_EQ(runs, 1);
}

TEST(TThread64, ANeverResumedThreadNeverRunsItsBody) {
    std::atomic<int> runs{0};
    {
        TThread thread(true);
        thread.SetOnExecute([&](TThread&) { ++runs; });
    }
    EXPECT_EQ(runs, 0);
}

TEST(TThread64, CreatedRunningWithoutABodyEnds) {
    TThread thread(false);
    EXPECT_TRUE(testsupport::waitFor([&] { return thread.Finished(); }, 2s));
}

}  // namespace
