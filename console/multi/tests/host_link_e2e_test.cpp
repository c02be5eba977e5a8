// The console's links against the real host and the real control server it
// starts, run headless from a scratch copy of the staged tree in a private
// network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/config/host_names.h"
#include "common/net/tcp_client.h"
#include "console/multi/host_wire.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console_test::LinkRig;

namespace {

constexpr uint16_t kServerPort = 32123;

// The reply to a login of the test's own, or nullopt when none comes.
std::optional<console::LoginReply> probeLogin(std::u16string_view password) {
    auto s = testsupport::PlainStream::connectTo(kServerPort, 1s);
    if (!s || !s.sendAll(console::loginRequest(u"admin", password))) return std::nullopt;
    auto head = s.readExactly(kMessageHeadSize, 2s);
    if (!head || console::loginHeadResult(*head) != console::kLoginOk) return std::nullopt;
    const uint32_t size = RMessageHead_Head::read(*head)->Head_r.Size_u32;
    if (size <= kMessageHeadSize || size > 65536) return std::nullopt;
    auto body = s.readExactly(size - kMessageHeadSize, 2s);
    if (!body) return std::nullopt;
    head->insert(head->end(), body->begin(), body->end());
    return console::parseLoginReply(*head);
}

class ConsoleRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::create_directories(tree_.path() / "Config");
    }
    void TearDown() override {
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    void start(const std::string& config = {}) {
        if (!config.empty()) std::ofstream(tree_.path() / "Config/SysCfg.ini") << config;
        const auto started = console_test::startStagedHost(tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<LinkRig>(true);
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
    }
    // The control server among what the host started (tickerband runs from the tree too).
    std::optional<int> serverPid() const {
        for (int pid : testsupport::processesRunningFrom(tree_.path()))
            if (const auto exe = platform::processExecutablePath(pid);
                pid != host_ && exe && exe->filename() == std::filesystem::path(kControlServerProgram).filename())
                return pid;
        return std::nullopt;
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<LinkRig> rig_;
    console::PZRPWInfo record_;
};

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ConsoleRealHost, LogsInStaysAndTakesTheHostsValues) {
    const std::vector<uint8_t> templates = {'S', 'T', 'I', 1, 2, 3, 0, 4};
    const std::vector<uint8_t> logo = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 9, 9};
    fs::create_directories(tree_.path() / "Bin/HApp");
    std::ofstream(tree_.path() / "Bin/HApp/STI.ifm", std::ios::binary)
        .write(reinterpret_cast<const char*>(templates.data()), static_cast<std::streamsize>(templates.size()));
    std::ofstream(tree_.path() / "System/tmp.g", std::ios::binary)
        .write(reinterpret_cast<const char*>(logo.data()), static_cast<std::streamsize>(logo.size()));
    ASSERT_NO_FATAL_FAILURE(start());
    auto& rig = *rig_;
    ASSERT_TRUE(rig.until([&] { return record_->LoginReady_b8.load(); }, 90s));
    EXPECT_EQ(rig.count(console::kLoginOk), 1u);
    const auto probe = probeLogin(u"");
    ASSERT_TRUE(probe);
    EXPECT_NE(record_->Head_r.ID_u64, 0u);
    EXPECT_EQ(record_->Head_r.ID_u64, probe->HostID_u64);
    EXPECT_EQ(record_->Head_r.DesktopRect_r, probe->DesktopRect_r);
    EXPECT_EQ(record_->Head_r.WorkArea_r, probe->WorkArea_r);
    EXPECT_GT(record_->Head_r.DesktopRect_r.Width(), 0);
    if (probe->Texts[7] && !probe->Texts[7]->empty()) {
        EXPECT_EQ(record_->MAC_pc16, console::cutMac(*probe->Texts[7]));
    }
    const std::u16string* paths[] = {&record_->Version_pc16,          &record_->QDMX_EXEFile_pc16,
                                     &record_->QDMX_SystemPath_pc16,  &record_->QDMX_DepotPath_pc16,
                                     &record_->QDMX_WEBListFile_pc16, &record_->QDMX_CaseListFile_pc16,
                                     &record_->QDMX_ViewerCycleTeamsPath_pc16};
    for (size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(*paths[i], probe->Texts[i].value_or(u"")) << i;
    // The fetches ran before the hand-over.
    const auto local = rig.manager->GetSystemPath(record_->Head_r.ID_u64);
    EXPECT_EQ(bytesOf(local / "VST" / "STI.ifm"), templates);
    EXPECT_EQ(bytesOf(local / "Lg.png"), bytesOf(tree_.path() / "System/tmp.g"));
    EXPECT_TRUE(fs::exists(local / "Lg.png"));

    // Past the server's 12 s time-out on the heartbeats alone.
    const uint64_t loginId = record_->LoginID_u64;
    rig.until([] { return false; }, 15s);
    EXPECT_TRUE(record_->Logined_b8);
    EXPECT_EQ(record_->LoginID_u64.load(), loginId);
    EXPECT_EQ(rig.count(console::kLoginDropped), 0u);
    EXPECT_EQ(rig.count(console::kLoginOk), 1u);

    // A wrong password is refused; a port without a listener cannot be reached.
    auto wrong = console_test::host(0, u"127.0.0.1");
    wrong->Password_pc16 = u"wrong";
    EXPECT_EQ(rig.links->Login_BXOG(wrong), console::kLoginRefused);
    auto closed = console_test::host(0, u"127.0.0.1");
    closed->Head_r.Port_u16 = 1;
    EXPECT_EQ(rig.links->Login_BXOG(closed), console::kLoginNoConnection);
}

TEST_F(ConsoleRealHost, LogsInAgainAfterTheServerDied) {
    ASSERT_NO_FATAL_FAILURE(start("[CONTROLSERVER]\nGRACE=300\nCHECK=200\nFAILURES=2\n"));
    auto& rig = *rig_;
    ASSERT_TRUE(rig.until([&] { return record_->LoginReady_b8.load(); }, 90s));
    const auto first = serverPid();
    ASSERT_TRUE(first);
    ASSERT_TRUE(platform::endProcess(*first, 0ms));
    ASSERT_TRUE(rig.until([&] { return rig.count(console::kLoginDropped) >= 1; }, 60s));

    // The test's own login shows when the new server takes logins.
    uint64_t probeOk = 0;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents();
            if (!probeLogin(u"")) return false;
            probeOk = platform::GetTickCount64();
            return true;
        },
        90s));
    ASSERT_TRUE(rig.until([&] { return rig.count(console::kLoginOk) == 2; }, 60s));
    EXPECT_EQ(rig.count(console::kLoginDropped), 1u);
    // After the probe, not before: the console's login waited for the new server.
    EXPECT_GE(rig.logins.back().tick, probeOk > 1000 ? probeOk - 1000 : 0);
    // Failed attempts in between keep the back-off.
    std::vector<uint64_t> failures;
    for (const auto& l : rig.logins)
        if (l.result < 0 && l.result != console::kLoginDropped) failures.push_back(l.tick);
    for (size_t i = 1; i < failures.size(); ++i) EXPECT_GE(failures[i] - failures[i - 1], 3000u);
}

}  // namespace
