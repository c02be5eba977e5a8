// Discovery over real sockets: the console in the test's private network,
// the real host behind the veth pair in a second one, as on another PC.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "common/base/message.h"
#include "common/net/multicast_socket.h"
#include "common/net/socket_util.h"
#include "console/multi/tests/manager_rig.h"
#include "platform/localid.h"
#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
using console_test::ManagerRig;

constexpr uint64_t kConsoleId = 0x0000123456789ABCull;

uint64_t idOf(const console::DiscoveryAnswer& a) {
    uint64_t id = 0;
    for (int i = 7; i >= 0; --i) id = id << 8 | a[16 + i];
    return id;
}

std::optional<console::DiscoveryAnswer> entryOf(const console::TZRPWManager& m, uint64_t id) {
    for (const auto& a : m.List_OnlineInfo_tp())
        if (idOf(a) == id) return a;
    return std::nullopt;
}

// Beacons as they reach the host's namespace: a raw socket there sees every
// UDP datagram, beside the host's own socket on the port.
class GroupListener {
public:
    // The namespace takes the group's datagrams only while someone there has
    // joined it: joined here too, so the host's start-up time does not count.
    bool open() {
        closeAll();
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_UDP);
        member_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ip_mreq join{};
        join.imr_multiaddr.s_addr = htonl(0xE4E4E4DA);
        join.imr_interface.s_addr = htonl(INADDR_ANY);
        return fd_ >= 0 && member_ >= 0 && ::setsockopt(member_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
    }
    ~GroupListener() { closeAll(); }
    void closeAll() {
        if (fd_ >= 0) ::close(fd_);
        if (member_ >= 0) ::close(member_);
        fd_ = member_ = -1;
    }
    // Every beacon to the group that arrived by now.
    std::vector<std::vector<uint8_t>> beacons() {
        uint8_t packet[70000];
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, 0) == 1) {
            const ssize_t n = ::recv(fd_, packet, sizeof packet, 0);
            if (n < 20) break;
            const size_t ipHead = (packet[0] & 0x0F) * 4u;
            if (static_cast<size_t>(n) < ipHead + 8) continue;
            const uint8_t* udp = packet + ipHead;
            const uint16_t port = udp[2] << 8 | udp[3];
            const bool toGroup = packet[16] == 228 && packet[17] == 228 && packet[18] == 228 && packet[19] == 218;
            if (port == 54345 && toGroup) seen_.emplace_back(udp + 8, udp + (n - ipHead));
        }
        return seen_;
    }

private:
    int fd_ = -1;
    int member_ = -1;
    std::vector<std::vector<uint8_t>> seen_;
};

class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
    void TearDown() override {
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    // The real host on the far end of the link; its id is its v1's.
    void startHost() {
        const auto mac = platform::adapterMacOf("v1");
        ASSERT_TRUE(mac);
        hostId_ = platform::localIdFromMac(*mac);
        fs::create_directories(tree_.path() / "Config");
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::string why;
        host_ = testsupport::startInSecondNetwork(tree_.path() / "wallhost", {}, tree_.path(), &why);
        ASSERT_GT(host_, 0) << why;
    }
    // Ticks in threes (a beacon each) until the host's answer is listed.
    bool tickUntilAnswered(console::TZRPWManager& m) {
        return testsupport::waitFor(
            [&] {
                for (int i = 0; i < 3; ++i) m.OnUpdateTimer();
                return testsupport::waitFor([&] { return entryOf(m, hostId_).has_value(); }, 1500ms);
            },
            90s);
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    uint64_t hostId_ = 0;
};

TEST_F(Discovery, BeaconsLeaveOnEveryThirdTick) {
    startHost();
    GroupListener listener;
    bool opened = false;
    std::string why;
    // The host's network may still be coming up: its interface takes the group once it is.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return testsupport::runInNetworkOf(host_, [&] { opened = listener.open(); }, &why) && opened; }, 20s))
        << why;
    ManagerRig rig(true);
    rig.settings.localId = kConsoleId;
    auto& m = rig.make();
    ASSERT_TRUE(m.DiscoveryActive());
    for (int tick = 1; tick <= 9; ++tick) {
        m.OnUpdateTimer();
        const size_t expected = tick / 3;
        if (tick % 3 == 0) {
            EXPECT_TRUE(testsupport::waitFor([&] { return listener.beacons().size() == expected; }, 5s)) << tick;
        } else {
            // What was sent is on the link at once; give a stray beacon a moment to show.
            testsupport::waitFor([&] { return listener.beacons().size() > expected; }, 300ms);
            EXPECT_EQ(listener.beacons().size(), expected) << "after tick " << tick;
        }
    }
    common::ByteWriter w;
    w.u32(0x4B575853);
    w.u16(30019);
    w.zeros(7);
    w.u8(13);
    w.u16(9000);
    w.u64(kConsoleId);
    for (const auto& b : listener.beacons()) EXPECT_EQ(b, w.data());
}

TEST_F(Discovery, TheRealHostIsListedAndGoesOnTheEleventhSilentTick) {
    startHost();
    ManagerRig rig(true);
    rig.settings.localId = kConsoleId;
    auto& m = rig.make();
    ASSERT_TRUE(m.DiscoveryActive());
    ASSERT_TRUE(tickUntilAnswered(m)) << "the host never answered";
    // One more beacon, and the answer to it with no tick after it (counted
    // before the beacon: the answer may come before the ticks return).
    const uint64_t taken = m.GetStats().AnswersTaken;
    for (int i = 0; i < 3; ++i) m.OnUpdateTimer();
    ASSERT_TRUE(testsupport::waitFor([&] { return m.GetStats().AnswersTaken > taken; }, 30s));
    const auto entry = entryOf(m, hostId_);
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)[console::kDiscoveryAgeAt], 0);
    EXPECT_EQ((*entry)[13], 13);
    EXPECT_EQ((*entry)[14] | (*entry)[15] << 8, 9000);
    EXPECT_EQ((*entry)[4] | (*entry)[5] << 8, 30006) << "the host's component id";
    EXPECT_EQ(m.List_OnlineInfo_tp().size(), 1u);

    ASSERT_TRUE(platform::endProcess(host_, 5s));
    host_ = 0;
    testsupport::endProcessesRunningFrom(tree_.path());
    for (int tick = 1; tick <= 10; ++tick) {
        m.OnUpdateTimer();
        const auto aged = entryOf(m, hostId_);
        ASSERT_TRUE(aged) << "gone after tick " << tick;
        EXPECT_EQ((*aged)[console::kDiscoveryAgeAt], tick);
    }
    m.OnUpdateTimer();
    EXPECT_FALSE(entryOf(m, hostId_)) << "still listed after the eleventh silent tick";
}

std::vector<uint8_t> answer(size_t size, uint64_t id) {
    common::ByteWriter w;
    w.u32(0x4B575853);
    w.u16(30006);
    w.u16(32123);
    w.u16(36963);
    w.zeros(3);
    w.u8(13);
    w.u16(9000);
    w.u64(id);
    auto out = w.take();
    out.resize(size, 0x11);
    return out;
}

struct Fake {
    const char* name;
    std::vector<uint8_t> datagram;
};

TEST(DiscoveryAnswers, OnlyExactAnswersAreListed) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    ManagerRig rig(true);
    auto& m = rig.make();
    ASSERT_TRUE(m.DiscoveryActive());
    auto wrong13 = answer(56, 3);
    wrong13[13] = 12;
    auto wrong14 = answer(56, 4);
    wrong14[14] = 0x29;
    auto wrongMagic = answer(56, 5);
    wrongMagic[0] ^= 1;
    const Fake fakes[] = {
        {"55 bytes", answer(55, 1)}, {"57 bytes", answer(57, 2)}, {"byte 13", wrong13},
        {"9000 at 14", wrong14},     {"magic", wrongMagic},
    };
    testsupport::PlainDatagramSocket fake;
    const auto to = common::net::makeAddress("127.0.0.1", 54345);
    ASSERT_TRUE(to);
    for (const auto& f : fakes) ASSERT_TRUE(fake.sendTo(*to, f.datagram)) << f.name;
    ASSERT_TRUE(fake.sendTo(*to, answer(56, 6)));
    ASSERT_TRUE(fake.sendTo(*to, answer(56, 6)));
    ASSERT_TRUE(testsupport::waitFor([&] { return m.GetStats().AnswersTaken == 2; }, 10s));
    EXPECT_TRUE(testsupport::waitFor([&] { return m.GetStats().AnswersIgnored == std::size(fakes); }, 10s));
    const auto listed = m.List_OnlineInfo_tp();
    ASSERT_EQ(listed.size(), 1u) << "one entry per host";
    EXPECT_EQ(idOf(listed[0]), 6u);
    EXPECT_EQ(listed[0][console::kDiscoveryAgeAt], 0) << "the age replaces byte 12";
}

}  // namespace

namespace {

TEST(DiscoveryAnswers, TheManagersOwnTimerAgesThemOut) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    console_test::ManagerRig rig(true);
    rig.settings.tick = 20ms;
    auto& m = rig.make();
    ASSERT_TRUE(m.DiscoveryActive());
    testsupport::PlainDatagramSocket fake;
    ASSERT_TRUE(fake.sendTo(*common::net::makeAddress("127.0.0.1", 54345), answer(56, 6)));
    ASSERT_TRUE(testsupport::waitFor([&] { return m.GetStats().AnswersTaken == 1; }, 10s));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return m.List_OnlineInfo_tp().empty(); }, 20s));
}

}  // namespace
