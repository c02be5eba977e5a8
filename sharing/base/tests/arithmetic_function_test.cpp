#include "sharing/base/arithmetic_function.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/localid.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;
using sharing::TArithmeticFunction;

struct MacRow {
    std::string name;
    std::string text;
    uint64_t value;
};

class MacText : public ::testing::TestWithParam<MacRow> {};

TEST_P(MacText, ReadsOnlyTheColonForm) {
    EXPECT_EQ(TArithmeticFunction::MacToUInt64(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacText,
    ::testing::Values(MacRow{"LowByteFirst", "00:11:22:33:44:55", 0x554433221100ULL},
                      MacRow{"LowerCaseHex", "aa:bb:cc:dd:ee:0f", 0x0FEEDDCCBBAAULL},
                      MacRow{"AllOnes", "FF:FF:FF:FF:FF:FF", 0xFFFFFFFFFFFFULL},
                      MacRow{"DashSeparators", "00-11-22-33-44-55", 0},
                      MacRow{"LastSeparatorDash", "00:11:22:33:44-55", 0},
                      MacRow{"SixteenLong", "00:11:22:33:44:5", 0},
                      MacRow{"EighteenLong", "00:11:22:33:44:55:", 0},
                      MacRow{"Empty", "", 0},
                      MacRow{"ColonMisplaced", "001:1:22:33:44:55", 0},
                      // a bad pair ends the reading; the bytes before it stay
                      MacRow{"BadPairKeepsTheBytesBefore", "00:11:2G:33:44:55", 0x1100ULL},
                      MacRow{"BadFirstPair", "X0:11:22:33:44:55", 0}),
    testsupport::RowName{});

TEST(MacText, TheValueGoesBackToItsText) {
    EXPECT_EQ(TArithmeticFunction::UInt64ToMac(0x554433221100ULL), "00:11:22:33:44:55");
    EXPECT_EQ(TArithmeticFunction::UInt64ToMac(UINT64_MAX), "FF:FF:FF:FF:FF:FF");  // top bytes unused
    const uint8_t bytes[3] = {0x0A, 0xFF, 0x00};
    EXPECT_EQ(TArithmeticFunction::BytesToHexStr(bytes, 3, '-'), "0A-FF-00");
    EXPECT_EQ(TArithmeticFunction::BytesToHexStr(bytes, 0, '-'), "");
    EXPECT_EQ(TArithmeticFunction::BytesToHexStr(bytes, -1, '-'), "");
    EXPECT_EQ(TArithmeticFunction::BytesToHexStr(nullptr, 3, '-'), "");
}

TEST(IntToIP, TheLowByteIsTheFirstOctet) {
    struct Row { uint32_t value; const char* text; };
    for (const Row row : {Row{0x0100A8C0u, "192.168.0.1"}, Row{0, "0.0.0.0"},
                          Row{UINT32_MAX, "255.255.255.255"}, Row{0x0100007Fu, "127.0.0.1"}})
        EXPECT_EQ(TArithmeticFunction::IntToIP(row.value), row.text);
}

TEST(CreateID, BothHalvesStayBelowTheLimit) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const uint64_t id = TArithmeticFunction::CreateID();
        EXPECT_LT(id & 0xFFFFFFFFu, 0x7FFFFFFEu);
        EXPECT_LT(id >> 32, 0x7FFFFFFEu);
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 1990u);  // random, not a counter stuck on one value
}

// In a namespace of its own the test knows the adapters: loopback and the veth
// pair, v0 holding 10.200.0.1/24.
TEST(LocalAdapters, TheLocalIdIsTheHostsAndTheRecordsShowTheAdapters) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    const uint64_t id = TArithmeticFunction::CreateLocalID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(id, platform::localId());
    auto mac = platform::firstAdapterMacText();
    ASSERT_TRUE(mac);
    std::replace(mac->begin(), mac->end(), '-', ':');
    EXPECT_EQ(TArithmeticFunction::GetNetCardMac(0, ':'), *mac);
    EXPECT_EQ(TArithmeticFunction::GetNetCardMac(2, ':'), "");  // v0 and v1 only
    EXPECT_EQ(TArithmeticFunction::GetNetCardMac(-1, ':'), "");

    const auto records = TArithmeticFunction::GetNetCardAdapterInfo();
    ASSERT_EQ(records.size(), 1u);  // v1 has no address, loopback is no adapter
    EXPECT_STREQ(records[0].AdapterName_ac8, "v0");
    EXPECT_STREQ(records[0].IpAddress_ac8, "10.200.0.1");
    EXPECT_STREQ(records[0].IpMask_ac8, "255.255.255.0");
    EXPECT_STREQ(records[0].Gateway_ac8, "");  // the default route has no gateway
    EXPECT_EQ(TArithmeticFunction::MacToUInt64(records[0].Mac_ac8), platform::localIdFromMac(*platform::adapterMacOf("v0")));
    EXPECT_EQ(records[0].DhcpEnabled_b8, 0);

    EXPECT_EQ(TArithmeticFunction::GetLocalIP(), "10.200.0.1");
    std::vector<std::string> list{"stale"};
    EXPECT_EQ(TArithmeticFunction::GetLocalIpList(&list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"10.200.0.1"});
    EXPECT_EQ(TArithmeticFunction::GetLocalIpList(nullptr), 0);
}

// Holds a port of one kind on every address, as another program would.
class HeldPort {
public:
    HeldPort(uint16_t port, int type) : fd_(::socket(AF_INET, type, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~HeldPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

TEST(GetIdlePort, GoesBelowTheStartWhenThoseAboveAreTaken) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    for (const auto& [type, kind] : {std::pair{SOCK_DGRAM, uint8_t{1}}, std::pair{SOCK_STREAM, uint8_t{0}}}) {
        EXPECT_EQ(TArithmeticFunction::GetIdlePort(65535, kind), 65535);  // the top itself, when free
        std::vector<std::unique_ptr<HeldPort>> held;
        for (uint32_t port = 65530; port <= 65535; ++port) {
            held.push_back(std::make_unique<HeldPort>(static_cast<uint16_t>(port), type));
            ASSERT_TRUE(held.back()->bound()) << port;
        }
        EXPECT_FALSE(TArithmeticFunction::IsIdlePort(65532, kind));
        EXPECT_EQ(TArithmeticFunction::GetIdlePort(65530, kind), 65529);
        EXPECT_EQ(TArithmeticFunction::GetIdlePort(65535, kind), 65529);
        EXPECT_EQ(TArithmeticFunction::GetIdlePort(65529, kind), 65529);
        EXPECT_EQ(TArithmeticFunction::GetIdlePort(0, kind), 1);  // 0 starts at 1
    }
    // The other kind does not take the port.
    HeldPort udp(65000, SOCK_DGRAM);
    ASSERT_TRUE(udp.bound());
    EXPECT_FALSE(TArithmeticFunction::IsIdlePort(65000, 1));
    EXPECT_TRUE(TArithmeticFunction::IsIdlePort(65000, 0));
}

TEST(NativeWindows, NothingGivesNothing) {
    EXPECT_EQ(TArithmeticFunction::FmxObjectToWnd(nullptr), 0u);
    EXPECT_EQ(TArithmeticFunction::GetApplicationFileName(0), "");
}

// Copies of this test program take roles from their first argument: one waits
// to be ended, the other ends its older copies. Checked before the test main.
constexpr std::string_view kRoleWait = "--old-self-role=wait";
constexpr std::string_view kRoleEnd = "--old-self-role=end";

const bool kRoleRun = [] {
    std::ifstream in("/proc/self/cmdline");
    std::string self, role;
    std::getline(in, self, '\0');
    std::getline(in, role, '\0');
    if (role == kRoleWait) {
        for (int i = 0; i < 600; ++i) ::usleep(100 * 1000);  // a minute at most
        ::_exit(3);
    }
    if (role == kRoleEnd) ::_exit(TArithmeticFunction::Terminate_OldSelf() == 1 ? 0 : 4);
    return false;
}();

uint64_t ticksSinceBoot() {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    uptime >> seconds;
    return static_cast<uint64_t>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

TEST(TerminateOldSelf, EndsAnOlderCopyOfTheSameFileOnly) {
    // Copies in a scratch folder: this program itself, and the other cases
    // running beside it, are same-named but other files and must survive.
    testsupport::ScratchDir scratch;
    const auto program = scratch.path() / platform::currentExecutablePath().filename();
    std::filesystem::copy_file(platform::currentExecutablePath(), program);
    std::filesystem::create_directory(scratch.path() / "other");
    const auto other = scratch.path() / "other" / program.filename();
    std::filesystem::copy_file("/bin/sleep", other);

    const auto older = platform::spawnProcess(program, {std::string(kRoleWait)});
    ASSERT_TRUE(older);
    const auto sameName = platform::spawnProcess(other, {"60"});
    ASSERT_TRUE(sameName);
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return platform::processExecutablePath(older.pid) == program &&
                     platform::processExecutablePath(sameName.pid) == other; }, 5s));
    // Only an older copy is ended: the newer one must start at a later clock tick.
    const auto olderStart = platform::processStartTime(older.pid);
    ASSERT_TRUE(olderStart);
    ASSERT_TRUE(testsupport::waitFor([&] { return ticksSinceBoot() > *olderStart + 1; }, 2s));

    const auto newer = platform::spawnProcess(program, {std::string(kRoleEnd)});
    ASSERT_TRUE(newer);
    const auto newerExit = platform::waitForChildExit(newer.pid, 10s);
    const auto olderExit = platform::waitForChildExit(older.pid, 5s);
    EXPECT_EQ(newerExit, 0);             // ended exactly one, and not itself
    EXPECT_EQ(olderExit, 128 + SIGTERM);  // the older copy
    EXPECT_TRUE(platform::isProcessRunning(sameName.pid));  // the same-named other file
    EXPECT_TRUE(platform::isProcessRunning(platform::currentProcessId()));
    platform::endProcess(sameName.pid, 2s);
    if (!olderExit) platform::endProcess(older.pid, 2s);
}

}  // namespace
