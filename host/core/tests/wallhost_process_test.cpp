// The host as a process: started from a scratch copy of the staged tree, inside
// a network namespace of the test's own, with a stand-in control server.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/message.h"
#include "common/udp_server.h"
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
    void writeConfig(const std::string& text) {
        fs::create_directories(tree_.path() / "Config");
        std::ofstream(tree_.path() / "Config/SysCfg.ini") << text;
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());  // what the hosts started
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

TEST_F(WallHostProcess, KilledControlServerIsStartedAgain) {
    writeConfig("[CONTROLSERVER]\nGRACE=300\nCHECK=200\nFAILURES=2\n");
    startHost();
    ASSERT_TRUE(testsupport::waitFor([&] { return controlServerPid().has_value(); }, 10s));
    const int first = *controlServerPid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(testsupport::waitFor([&] {
        const auto now = controlServerPid();
        return now && *now != first && platform::isProcessRunning(*now);
    }, 20s));
}

// The control server's side of the command port, as the real one speaks it.
TEST_F(WallHostProcess, ControlServerLoginGetsBothReplyDatagrams) {
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    TServerSocket_UDP controlServer;
    controlServer.SetPort_u16p(12421);
    ASSERT_TRUE(controlServer.Open(false, "127.0.0.1"));
    auto login = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers);
    login.ACK_b8 = 1;
    const auto bytes = login.bytes();
    std::vector<uint8_t> got(65536);
    sockaddr_in from{};
    int32_t n = -1;
    ASSERT_TRUE(testsupport::waitFor([&] {  // the host answers once its port is open
        controlServer.SendBuffer("127.0.0.1", 36963, bytes.data(), static_cast<int32_t>(bytes.size()));
        n = controlServer.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 200);
        return n == 28;
    }, 10s));
    const auto head = RMessageHead_Head::read(std::span(got).first(28));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->SubType_e16, 1);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    common::ByteReader r(got.data() + 24, 4);
    const uint32_t announced = r.u32();
    n = controlServer.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 2000);
    EXPECT_EQ(n, static_cast<int32_t>(announced));
}

TEST_F(WallHostProcess, AllViewerQueryAnswersOneViewerPerMonitor) {
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    TServerSocket_UDP controlServer;
    controlServer.SetPort_u16p(12421);
    ASSERT_TRUE(controlServer.Open(false, "127.0.0.1"));
    auto query = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers);
    query.ACK_b8 = 1;
    const auto bytes = query.bytes();
    std::vector<uint8_t> got(65536);
    sockaddr_in from{};
    std::optional<RMessageHead_Head> head;
    ASSERT_TRUE(testsupport::waitFor([&] {
        controlServer.SendBuffer("127.0.0.1", 36963, bytes.data(), static_cast<int32_t>(bytes.size()));
        const int32_t n = controlServer.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 200);
        if (n >= 24) head = RMessageHead_Head::read(std::span(got).first(static_cast<size_t>(n)));
        return head && head->SubType_e16 == 212;
    }, 10s));
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
}

// A wall command reaches the viewers of the real host: a 2 x 2 split of the
// (headless, one-monitor) wall, then the viewer set asked with 473.
TEST_F(WallHostProcess, SplitCommandGivesFourViewers) {
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    TServerSocket_UDP controlServer;
    controlServer.SetPort_u16p(12421);
    ASSERT_TRUE(controlServer.Open(false, "127.0.0.1"));
    common::ByteWriter split;
    makeHead(kMainCommand, 504, kComponentControlServer, kComponentHost, 24 + 16, kVersionServerAndPlayers)
        .writeTo(split);
    split.u64(0);
    split.i32(2);
    split.i32(2);
    auto query = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, 24, kVersionServerAndPlayers);
    const auto ask = query.bytes();
    std::vector<uint8_t> got(65536);
    sockaddr_in from{};
    uint32_t viewers = 0;
    ASSERT_TRUE(testsupport::waitFor([&] {
        controlServer.SendBuffer("127.0.0.1", 36963, split.data().data(), static_cast<int32_t>(split.size()));
        controlServer.SendBuffer("127.0.0.1", 36963, ask.data(), static_cast<int32_t>(ask.size()));
        for (;;) {
            const int32_t n = controlServer.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
            if (n < 28) return false;
            const auto head = RMessageHead_Head::read(std::span(got).first(static_cast<size_t>(n)));
            if (!head || head->SubType_e16 != 212) continue;
            viewers = static_cast<uint32_t>(head->Value_n32);  // the count of viewer records
            if (viewers == 4) return true;
        }
    }, 15s)) << "last viewer count " << viewers;
}

}  // namespace
