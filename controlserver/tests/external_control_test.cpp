// External control over real TCP and UDP sockets, and the serial line's port setting.
#include "controlserver/start/external_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

#include "controlserver/start/case_call_serial.h"
#include "platform/tests/pty_pair.h"
#include "platform/text.h"
#include "testsupport/loopback.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using testsupport::waitFor;

namespace {

class ExternalControl : public ::testing::Test {
protected:
    void SetUp() override {
        settings.tcpPort = testsupport::freeTcpPort();
        settings.udpPort = testsupport::freeUdpPort();
        settings.serial = false;
        settings.sweepPeriod = 200ms;
        control = std::make_unique<TExternalControl>(
            settings, ExternalControlLinks{[this](int n) {
                                               std::lock_guard lock(mutex_);
                                               calls_.push_back(n);
                                               return true;
                                           },
                                           [] { return true; }, [] { return std::u16string(); }});
        ASSERT_TRUE(control->Open());
    }
    std::vector<int> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    static std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

    ExternalControlSettings settings;
    std::unique_ptr<TExternalControl> control;

private:
    std::mutex mutex_;  // guards calls_
    std::vector<int> calls_;
};

TEST_F(ExternalControl, TcpElementsCutAcrossSegmentsCallTheirCases) {
    auto s = testsupport::PlainStream::connectTo(settings.tcpPort);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s.sendAll(bytes("<CMD:CALL_")));
    EXPECT_FALSE(waitFor([&] { return !calls().empty(); }, 100ms));
    ASSERT_TRUE(s.sendAll(bytes("CASE_7><cmd:call_case_0>")));
    ASSERT_TRUE(s.sendAll(bytes("<CMD:CALL_CASE_1>")));
    EXPECT_TRUE(waitFor([&] { return calls() == std::vector<int>{7, 1}; }, 3s));
}

TEST_F(ExternalControl, UdpDatagramInLowerCaseWithBlanksCallsItsCase) {
    testsupport::PlainDatagramSocket sender;
    const auto to = testsupport::loopbackAddress(settings.udpPort);
    ASSERT_TRUE(sender.sendTo(to, bytes("<cmd: call_case_ 3>")));
    ASSERT_TRUE(sender.sendTo(to, bytes("<CMD:CALL_CASE_0>")));
    ASSERT_TRUE(sender.sendTo(to, bytes("noise")));
    ASSERT_TRUE(sender.sendTo(to, bytes("<CMD:CALL_CASE_5>")));
    EXPECT_TRUE(waitFor([&] { return calls() == std::vector<int>{3, 5}; }, 3s));
}

struct PortSetting {
    const char* name;
    const char* ini;
    int port;
};

class CaseCallPort : public ::testing::TestWithParam<PortSetting> {};

TEST_P(CaseCallPort, IsReadFromSysCfg) {
    testsupport::ScratchDir dir;
    const auto file = dir.path() / "SysCfg.ini";
    if (*GetParam().ini) std::ofstream(file) << GetParam().ini;
    EXPECT_EQ(caseCallPort(file), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Settings, CaseCallPort,
                         ::testing::Values(PortSetting{"Set", "[COM]\nCASE=2\n", 2},
                                           PortSetting{"Zero", "[COM]\nCASE=0\n", 0},
                                           PortSetting{"Negative", "[COM]\nCASE=-1\n", -1},
                                           PortSetting{"NotANumber", "[COM]\nCASE=two\n", -1},
                                           PortSetting{"MissingKey", "[COM]\nSCREEN=1\n", -1},
                                           PortSetting{"MissingFile", "", -1}),
                         testsupport::RowName{});

// A case element written to the serial line calls its case; the port comes
// from the host's SysCfg.ini, "port<n>" leads to a pseudo-terminal.
TEST(CaseCallSerial, ReadsCaseCallsFromTheConfiguredPort) {
    serialtest::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    testsupport::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "Config");
    std::ofstream(dir.path() / "Config" / "SysCfg.ini") << "[COM]\nCASE=4\n";
    std::filesystem::create_symlink(pty.slavePath(), dir.path() / "port4");
    std::mutex mutex;
    std::vector<int> calls;
    std::atomic<bool> hostUp{false};
    CaseCallSerialSettings settings;
    settings.devicePattern = (dir.path() / "port{n}").string();
    settings.retryPeriod = 50ms;
    TCaseCallSerialReader reader(settings,
                                 CaseCallSerialLinks{[&](int n) {
                                                         std::lock_guard lock(mutex);
                                                         calls.push_back(n);
                                                     },
                                                     [&] { return hostUp.load(); },
                                                     [&] { return platform::toUtf16((dir.path() / "wallhost").string()); }});
    const std::string text = "<CMD:CALL_CASE_2>";
    // Nothing is read while the host link is down.
    ASSERT_EQ(::write(pty.master(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_FALSE(waitFor([&] {
        std::lock_guard lock(mutex);
        return !calls.empty();
    }, 200ms));
    hostUp = true;
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return calls == std::vector<int>{2};
    }, 3s));
}

}  // namespace
