#include <gtest/gtest.h>

#include <cstdlib>

#include "host/core/tests/command_port_rig.h"
#include "testsupport/wait.h"

using namespace cmdtest;

namespace {

Bytes beacon(uint64_t consoleId = 0x1122334455667788ULL) {
    common::ByteWriter w;
    w.u32(kRecordFileMagic);
    w.u16(kComponentMultiConsole);
    w.zeros(6);
    w.u8(0);
    w.u8(13);
    w.u16(9000);
    w.u64(consoleId);
    return w.take();
}

struct BeaconCase {
    const char* name;
    Bytes datagram;
    bool answered;
};
void PrintTo(const BeaconCase& c, std::ostream* os) { *os << c.name; }


Bytes changed(size_t at, uint8_t value) {
    Bytes b = beacon();
    b[at] = value;
    return b;
}
Bytes resized(size_t n) {
    Bytes b = beacon();
    b.resize(n, 0);
    return b;
}

const BeaconCase kBeacons[] = {
    {"ConsoleBeacon", beacon(), true},
    {"OneByteShort", resized(23), false},
    {"OneByteLong", resized(25), false},
    {"TwelveAtByte13", changed(13, 12), false},
    {"OtherMagic", changed(0, 0x54), false},
    {"OtherMarkAt14", changed(14, 0x29), false},
};

class DiscoveryBeacon : public ::testing::TestWithParam<BeaconCase> {};

TEST_P(DiscoveryBeacon, IsRecognisedOnlyWhenExact) {
    EXPECT_EQ(isDiscoveryRequest(GetParam().datagram), GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(Beacons, DiscoveryBeacon, ::testing::ValuesIn(kBeacons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryAnswer, CarriesThePortsIdAndBothRectangles) {
    const Bytes request = beacon();
    const Bytes a = discoveryAnswer(request, {32123, 36963, kHostId, kDesktop, kWallBounds});
    ASSERT_EQ(a.size(), kDiscoveryAnswerSize);
    common::ByteReader r(a);
    EXPECT_EQ(r.u32(), kRecordFileMagic);
    EXPECT_EQ(r.u16(), kComponentHost);
    EXPECT_EQ(r.u16(), 32123);
    EXPECT_EQ(r.u16(), 36963);
    const auto copied = r.bytes(6);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), request.begin() + 10));
    EXPECT_EQ(r.u64(), kHostId);
    EXPECT_EQ((common::TRect{r.i32(), r.i32(), r.i32(), r.i32()}), kDesktop);
    EXPECT_EQ((common::TRect{r.i32(), r.i32(), r.i32(), r.i32()}), kWallBounds);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
}

// The group needs the route that only the test namespace has (scripts/netns-run.sh).
std::string whyNoMulticast(const std::string& group) {
    if (!std::getenv("WALL_IN_NETNS")) return "not inside the test namespace (run under scripts/netns-run.sh)";
    RawUdp probe("0.0.0.0");
    const auto to = common::net::makeAddress(group, 9);
    if (::connect(probe.fd(), reinterpret_cast<const sockaddr*>(&*to), sizeof *to) != 0)
        return "no route for " + group;
    return {};
}

class DiscoveryOverTheGroup : public ::testing::TestWithParam<BeaconCase> {};

TEST_P(DiscoveryOverTheGroup, AnswersTheConsoleDirectlyOrNotAtAll) {
    const BeaconCase c = GetParam();
    Rig rig;
    const auto& s = rig.manager->Settings();
    if (const auto why = whyNoMulticast(s.discoveryGroup); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.manager->DiscoveryActive_b8p());
    RawUdp console("0.0.0.0");
    common::net::setIntOption(console.fd(), IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    ASSERT_TRUE(console.sendTo(*common::net::makeAddress(s.discoveryGroup, s.discoveryPort), c.datagram));
    const auto answer = console.receive(c.answered ? 2000ms : 500ms);
    if (!c.answered) {
        EXPECT_FALSE(answer);
        EXPECT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().DiscoveryIgnored == 1; }, 2s));
        return;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, discoveryAnswer(c.datagram, {s.consoleTcpPort, s.commandPort, kHostId, kDesktop, kWallBounds}));
    // The answer can arrive before the listener counts it.
    EXPECT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().DiscoveryAnswered == 1; }, 2s));
}

INSTANTIATE_TEST_SUITE_P(Beacons, DiscoveryOverTheGroup,
                         ::testing::Values(kBeacons[0], kBeacons[1], kBeacons[2], kBeacons[3]),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
