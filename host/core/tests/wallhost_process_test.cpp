// The host as a process: started from a scratch copy of the staged tree, inside
// a network namespace of the test's own, with a stand-in control server.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "host/core/host_names.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::map<std::string, fs::file_time_type> listing(const fs::path& root) {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = fs::last_write_time(e.path());
    return files;
}

class WallHostProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::copy_file(CONTROLSERVER_STANDIN, tree_.path() / kControlServerProgram,
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 5s);
        if (const auto pid = controlServerPid()) platform::endProcess(*pid, 5s);
    }
    int startHost() {
        const auto host = platform::spawnProcess(tree_.path() / "wallhost", {});
        EXPECT_TRUE(host);
        started_.push_back(host.pid);
        return host.pid;
    }
    std::optional<int> controlServerPid() {
        std::ifstream in(tree_.path() / "Bin/KWX/controlserver.pid");
        int pid = 0;
        if (in >> pid && pid > 0) return pid;
        return std::nullopt;
    }

    testsupport::ScratchTree tree_;
    std::vector<int> started_;
};

TEST_F(WallHostProcess, SecondHostEndsBeforeTouchingTheRunningWall) {
    const int first = startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    ASSERT_TRUE(testsupport::waitFor([&] { return controlServerPid().has_value(); }, 10s));
    const auto before = listing(tree_.path());

    const int second = startHost();
    EXPECT_EQ(platform::waitForChildExit(second, 10s), 0);
    EXPECT_EQ(listing(tree_.path()), before) << "the second host changed the tree";
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_EQ(platform::windowOwnerPid(kHostWindowCaption), first);
}

}  // namespace
