// The control server as a process: one instance at a time, the restart that
// replaces the running one, and its end when the host goes. Each case runs
// in a network namespace of its own (the program's presence names and ports
// are per namespace) and stands in for the host's window and mutex itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/config/host_names.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "common/base/message.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Launches a private copy of the server binary as child processes and judges them from outside: by
// which pid owns the server's window caption, by its mutex and by exit codes. SetUp must enter the
// private network before it claims the host's window and mutex, because those names belong to the
// namespace. The cases wait until a new server holds the caption before they act on it. Pids
// collected in started_ let TearDown end whatever a case leaves running.
class ControlServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // GTEST_SKIP returns from SetUp, so nothing is claimed and the case body does not run;
        // TearDown still does, with started_ empty.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::coreApp();
        program_ = dir_.path() / "Bin/KWX/controlserver";
        fs::create_directories(program_.parent_path());
        fs::copy_file(fs::path(WALL_STAGE_DIR) / "Bin/KWX/controlserver", program_);
        hostWindow_ = platform::WindowPresence::claim(kHostWindowCaption, &receiver_);
        hostMutex_ = platform::NamedMutex::claim(kHostMutexName);
        ASSERT_TRUE(hostWindow_ && hostMutex_);
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 5s);
    }
    int start(std::vector<std::string> arguments = {}) {
        const auto started = platform::spawnProcess(program_, arguments, program_.parent_path());
        EXPECT_TRUE(started);
        started_.push_back(started.pid);
        return started.pid;
    }
    // With no owner the optional is empty and compares unequal to the pid, so waiting loops can
    // poll this before the window exists.
    static bool holdsCaption(int pid) { return platform::windowOwnerPid(kControlServerWindowCaption) == pid; }

    testsupport::ScratchDir dir_;
    fs::path program_;
    // Declared ahead of hostWindow_, which was given its address, so that it is destroyed after
    // it.
    platform::MessageReceiver receiver_{"test-host"};
    std::optional<platform::WindowPresence> hostWindow_;
    std::optional<platform::NamedMutex> hostMutex_;
    std::vector<int> started_;
};

TEST_F(ControlServerProgram, SecondStartWithoutRestartEndsAtOnce) {
    const int first = start();
    // Without this wait the two starts would race, and the second could become the instance that
    // stays.
    ASSERT_TRUE(testsupport::waitFor([&] { return holdsCaption(first); }, 10s));
    const int second = start();
    EXPECT_EQ(platform::waitForChildExit(second, 5s), 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_TRUE(holdsCaption(first));
}

TEST_F(ControlServerProgram, StartWithRestartReplacesTheRunningOne) {
    const int first = start();
    ASSERT_TRUE(testsupport::waitFor([&] { return holdsCaption(first); }, 10s));
    const int second = start({";Restart;"});
    EXPECT_TRUE(platform::waitForChildExit(first, 10s).has_value()) << "the older instance is ended";
    EXPECT_TRUE(testsupport::waitFor([&] { return holdsCaption(second); }, 10s));
    EXPECT_TRUE(platform::mutexExists(kControlServerWindowCaption));
    EXPECT_TRUE(platform::isProcessRunning(second));
}

// The host's 545 makes the server start itself again with the restart marker.
TEST_F(ControlServerProgram, HostsRestartRequestBringsUpANewInstance) {
    const int first = start();
    ASSERT_TRUE(testsupport::waitFor([&] { return holdsCaption(first); }, 10s));
    testsupport::PlainDatagramSocket host;
    const auto request = makeHead(kMainCommand, 545, kComponentHost, kComponentControlServer).bytes();
    // Holding the caption does not prove that the command port is open, and a datagram sent too
    // early is lost. Each round therefore sends the request again and gives the server 200 ms to
    // exit.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            host.sendTo(testsupport::loopbackAddress(12421), request);
            return platform::waitForChildExit(first, 200ms).has_value();
        },
        10s));
    std::optional<int> second;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            second = platform::windowOwnerPid(kControlServerWindowCaption);
            return second && *second != first;
        },
        10s));
    // This instance was not launched through start(), so its pid has to be added by hand for
    // TearDown to end it.
    if (second) started_.push_back(*second);
}

TEST_F(ControlServerProgram, EndsWhenTheHostsWindowGoes) {
    const int server = start();
    ASSERT_TRUE(testsupport::waitFor([&] { return holdsCaption(server); }, 10s));
    // Only the window is given up; the mutex stays claimed, so the server has to react to the
    // window alone.
    hostWindow_.reset();
    EXPECT_EQ(platform::waitForChildExit(server, 10s), 0);
}

}  // namespace
