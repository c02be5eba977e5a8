#include "common/base/tthread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

#include "platform/clock.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Counts its passes until told to stop; reports through shared flags because
// the object deletes itself once Execute returns.
struct Probe {
    std::atomic<int> passes{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> sawTerminatedBeforeGone{false};
};

class CountingThread : public TThread {
public:
    explicit CountingThread(Probe& p, bool resume = true) : TThread(2048, "counting"), probe_(p) {
        if (resume) Resume();
    }
    void Close() { probe_.stop = true; }

protected:
    void Execute() override {
        while (!probe_.stop) {
            PassGate();
            ++probe_.passes;
            platform::Sleep(2);
        }
    }

private:
    Probe& probe_;
};

int liveBefore() { return TThread::LiveCount(); }

TEST(TThread, CreatedSuspendedRunsNothingUntilResume) {
    const int base = liveBefore();
    Probe probe;
    auto* t = new CountingThread(probe, false);
    EXPECT_TRUE(t->Actived_b8p());
    EXPECT_TRUE(t->Suspended_b8p());
    EXPECT_FALSE(testsupport::waitFor([&] { return probe.passes > 0; }, 100ms));
    t->Resume();
    EXPECT_FALSE(t->Suspended_b8p());
    EXPECT_TRUE(testsupport::waitFor([&] { return probe.passes > 0; }, 2s));
    t->Close();
    EXPECT_TRUE(testsupport::waitFor([&] { return TThread::LiveCount() <= base; }, 2s));
}

TEST(TThread, SuspendTwiceThenResumeOnceRunsAgain) {
    const int base = liveBefore();
    Probe probe;
    auto* t = new CountingThread(probe);
    ASSERT_TRUE(testsupport::waitFor([&] { return probe.passes > 0; }, 2s));
    t->Suspend();
    t->Suspend();
    platform::Sleep(30);  // let a pass in flight reach the gate
    const int held = probe.passes;
    EXPECT_FALSE(testsupport::waitFor([&] { return probe.passes > held + 1; }, 100ms));
    t->Resume();
    EXPECT_TRUE(testsupport::waitFor([&] { return probe.passes > held + 5; }, 2s));
    t->Close();
    EXPECT_TRUE(testsupport::waitFor([&] { return TThread::LiveCount() <= base; }, 2s));
}

class OneShot : public TThread {
public:
    OneShot(std::atomic<TThread*>& self) : TThread(0, "oneshot"), self_(self) {
        self_ = this;
        Resume();
    }
    ~OneShot() override { self_ = nullptr; }

protected:
    void Execute() override {}

private:
    std::atomic<TThread*>& self_;
};

TEST(TThread, MarksTerminatedThenFreesItselfAbout100msLater) {
    std::atomic<TThread*> self{nullptr};
    new OneShot(self);
    ASSERT_TRUE(testsupport::waitFor([&] {
        TThread* t = self.load();
        return t == nullptr || t->Terminated_b8p();
    }, 2s));
    const auto sawAt = std::chrono::steady_clock::now();
    ASSERT_NE(self.load(), nullptr) << "freed without the 100 ms grace";
    ASSERT_TRUE(testsupport::waitFor([&] { return self.load() == nullptr; }, 2s));
    EXPECT_GE(std::chrono::steady_clock::now() - sawAt, 50ms);
}

class Throwing : public TThread {
public:
    explicit Throwing(std::atomic<bool>& gone) : TThread(0, "throwing"), gone_(gone) { Resume(); }
    ~Throwing() override { gone_ = true; }

protected:
    void Execute() override { throw std::runtime_error("body failed"); }

private:
    std::atomic<bool>& gone_;
};

TEST(TThread, ExceptionInExecuteStillEndsAndFreesTheThread) {
    std::atomic<bool> gone{false};
    new Throwing(gone);
    EXPECT_TRUE(testsupport::waitFor([&] { return gone.load(); }, 2s));
}

TEST(TThread, PriorityReadsBackWhatWasSet) {
    const int base = liveBefore();
    Probe probe;
    auto* t = new CountingThread(probe);
    EXPECT_EQ(t->Priority_e8p(), tpNormal);
    t->SetPriority_e8p(tpLower);  // lowering needs no privilege
    EXPECT_EQ(t->Priority_e8p(), tpLower);
    t->SetPriority_e8p(tpTimeCritical);
    if (getuid() == 0) {
        EXPECT_EQ(t->Priority_e8p(), tpTimeCritical);
    }
    t->Close();
    EXPECT_TRUE(testsupport::waitFor([&] { return TThread::LiveCount() <= base; }, 2s));
}

}  // namespace
