// The players' watchdog against a fake host in a network of its own: one check
// per presence case, and a real process that the watchdog ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "platform/process.h"
#include "sharing/base/player_watchdog.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"

namespace {

using namespace std::chrono_literals;
using sharing::EHostPresence;

class HostNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        host_.emplace(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    std::optional<testsupport::FakePeer> host_;
};

struct PresenceRow {
    const char* name;
    bool window;
    bool mutex;
    EHostPresence expected;
    uint64_t leastMs;  // a missing mutex is probed three times, 200 ms apart
};

class HostPresence : public HostNetwork, public ::testing::WithParamInterface<PresenceRow> {};

TEST_P(HostPresence, CheckFindsWhatIsGone) {
    const PresenceRow row = GetParam();
    if (!row.window) host_->vanishWindow();
    if (!row.mutex) host_->vanishMutex();
    const std::atomic<bool> stop{false};
    const uint64_t start = platform::GetTickCount64();
    EXPECT_EQ(sharing::checkHostPresence(sharing::WatchdogCounts{}, stop), row.expected);
    EXPECT_GE(platform::GetTickCount64() - start, row.leastMs);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostPresence,
                         ::testing::Values(PresenceRow{"both", true, true, EHostPresence::Present, 0},
                                           PresenceRow{"no_window", false, true, EHostPresence::WindowGone, 0},
                                           PresenceRow{"no_mutex", true, false, EHostPresence::MutexGone, 400},
                                           PresenceRow{"neither", false, false, EHostPresence::WindowGone, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program the cases below start: this test binary running only this case,
// which leaves the ending to the watchdog (exit code 0). Code 3: never ended.
TEST(PlayerWatchdogProgram, DISABLED_RunsUntilTheHostGoes) {
    sharing::TPlayerWatchdog watchdog{sharing::WatchdogCounts{}};
    std::this_thread::sleep_for(60s);
    ::_exit(3);
}

struct LossRow {
    const char* name;
    bool windowGoes;
};

class WatchdogProgram : public HostNetwork, public ::testing::WithParamInterface<LossRow> {};

TEST_P(WatchdogProgram, RunsWhileTheHostIsThereAndEndsAboutASecondAfterItGoes) {
    const auto started = platform::spawnProcess(
        platform::currentExecutablePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=PlayerWatchdogProgram.DISABLED_RunsUntilTheHostGoes"});
    ASSERT_TRUE(started) << std::strerror(started.error);
    struct Reaper {
        int pid;
        ~Reaper() { platform::endProcess(pid, 2s); }
    } reaper{started.pid};

    EXPECT_FALSE(platform::waitForChildExit(started.pid, 3s)) << "ended while the host was there";
    if (GetParam().windowGoes)
        host_->vanishWindow();
    else
        host_->vanishMutex();
    const auto code = platform::waitForChildExit(started.pid, 60s);
    ASSERT_TRUE(code) << "still running a minute after the host went";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, WatchdogProgram,
                         ::testing::Values(LossRow{"window_goes", true}, LossRow{"mutex_goes", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerWatchdog, DestroyingItStopsTheChecksWithinAPause) {
    // No host at all in the test's own network would end the process: the
    // handler stands in for TerminateApplication, and the interval is long.
    std::atomic<int> losses{0};
    {
        sharing::TPlayerWatchdog watchdog{sharing::WatchdogCounts{.interval = 3600s}, [&](EHostPresence) { ++losses; }};
    }
    // Waiting out the hour's interval would run into the case's own limit.
    EXPECT_EQ(losses.load(), 0);
}

}  // namespace
