#include "players/small/helperbase/helper_link.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/base/message.h"
#include "platform/clock.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/wait.h"

namespace helper {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

Bytes command(uint16_t subType, size_t size, uint16_t sign = kMessageSign) {
    auto head = makeHead(kMainCommand, subType, kComponentHost, kComponentLedClock, uint32_t(size));
    head.Head_r.Sign_u16 = sign;
    auto bytes = head.bytes();
    bytes.resize(size, 0x5a);
    return bytes;
}

// The host's end: a plain socket the link heartbeats to.
struct LinkRig {
    explicit LinkRig(ECityField city = ECityField::Without, std::vector<LinkCommand> commands = {}) {
        config.component = city == ECityField::With ? kComponentWeatherPanel : kComponentLedClock;
        config.statusSubType = city == ECityField::With ? 330 : 320;
        config.city = city;
        config.hostPort = host.port();
        config.heartbeatPeriod = 300ms;
        config.watchHost = false;
        link = std::make_unique<THelperLink>(config, std::move(commands));
    }
    // The next datagram of that sub type; records the link's address.
    std::optional<Bytes> next(uint16_t subType, std::chrono::milliseconds timeout = 2s) {
        std::optional<Bytes> got;
        testsupport::waitFor([&] {
            sockaddr_in from{};
            auto d = host.receive(50ms, &from);
            if (!d) return false;
            linkAddress = from;
            const auto head = RMessageHead_Head::read(*d);
            if (!head || head->SubType_e16 != subType) return false;
            got = std::move(d);
            return true;
        }, timeout);
        return got;
    }
    testsupport::PlainDatagramSocket host;
    LinkConfig config;
    std::unique_ptr<THelperLink> link;
    sockaddr_in linkAddress{};
};

TEST(HelperLink, HeartbeatsAtOnceAndThenEveryPeriod) {
    LinkRig rig;
    const uint64_t start = platform::GetTickCount64();
    const auto first = rig.next(kHeartbeatSubType, 1s);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, makeHead(kMainForward, 6004, kComponentLedClock, kComponentHost, 24, 18).bytes());
    ASSERT_TRUE(rig.next(kHeartbeatSubType, 2s));
    EXPECT_GE(platform::GetTickCount64() - start, 250u) << "the second waits for the period";
}

TEST(HelperLink, ReportsWhatWasPublished) {
    LinkRig clock;
    clock.link->publish({77, {-3, 2147483646}, u"ignored"});
    const auto report = clock.next(320);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 34u);
    const auto head = RMessageHead_Head::read(*report);
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->Head_r.Size_u32, 34u);
    EXPECT_EQ(head->Sender_e16, kComponentLedClock);
    common::ByteReader r(std::span<const uint8_t>(*report).subspan(24));
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u8(), 77);
    EXPECT_EQ(r.i32(), -3);
    EXPECT_EQ(r.i32(), 2147483646);
    EXPECT_FALSE(clock.next(320, 400ms)) << "one report per change";

    LinkRig weather(ECityField::With);
    weather.link->publish({9, {1, 2}, u"锡林浩特"});
    const auto withCity = weather.next(330);
    ASSERT_TRUE(withCity);
    ASSERT_EQ(withCity->size(), 38u + 2 * 4);
    common::ByteReader w(std::span<const uint8_t>(*withCity).subspan(34));
    EXPECT_EQ(readCountedString(w), u"锡林浩特");
}

struct CommandCase {
    const char* name;
    Bytes datagram;
    bool handled;
};

class HelperLinkCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(HelperLinkCommands, TakesWholeSignedCommandsOnly) {
    std::atomic<int> handled{0};
    std::atomic<size_t> size{0};
    LinkRig rig(ECityField::Without, {{1005, 32, [&](std::span<const uint8_t> d) { size = d.size(); ++handled; }},
                                      {1000, 24, [&](std::span<const uint8_t>) { ++handled; }}});
    ASSERT_TRUE(rig.next(kHeartbeatSubType));
    const auto& c = GetParam();
    ASSERT_TRUE(rig.host.sendTo(rig.linkAddress, c.datagram));
    // A marker after it: once the marker is handled, the case's datagram was seen.
    ASSERT_TRUE(rig.host.sendTo(rig.linkAddress, command(1000, 24)));
    ASSERT_TRUE(testsupport::waitFor([&] { return handled >= (c.handled ? 2 : 1); }, 2s));
    EXPECT_EQ(handled, c.handled ? 2 : 1);
    if (c.handled) { EXPECT_EQ(size, c.datagram.size()); }
    EXPECT_EQ(rig.link->dropped(), c.handled ? 0u : (c.name == std::string("unknown_sub_type") ? 0u : 1u));
}

INSTANTIATE_TEST_SUITE_P(Datagrams, HelperLinkCommands,
                         ::testing::Values(CommandCase{"whole", command(1005, 32), true},
                                           CommandCase{"longer", command(1005, 512), true},
                                           CommandCase{"one_byte_short", command(1005, 31), false},
                                           CommandCase{"head_only", command(1005, 24), false},
                                           CommandCase{"below_a_head", command(1005, 23), false},
                                           CommandCase{"foreign_sign", command(1005, 32, 0x1234), false},
                                           CommandCase{"unknown_sub_type", command(1006, 32), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelperLink, IgnoresCommandsFromAnotherAddress) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    std::atomic<int> handled{0};
    LinkRig rig(ECityField::Without, {{1000, 24, [&](std::span<const uint8_t>) { ++handled; }}});
    ASSERT_TRUE(rig.next(kHeartbeatSubType));
    testsupport::PlainDatagramSocket outside("10.200.0.1");
    ASSERT_TRUE(outside.sendTo(rig.linkAddress, command(1000, 24)));
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.link->dropped() == 1; }, 2s));
    EXPECT_EQ(handled, 0);
    ASSERT_TRUE(rig.host.sendTo(rig.linkAddress, command(1000, 24)));
    EXPECT_TRUE(testsupport::waitFor([&] { return handled == 1; }, 2s));
}

TEST(HelperLink, TheHostsWindowGoneEndsItInAboutASecond) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    LinkConfig config;
    config.component = kComponentLedClock;
    config.statusSubType = 320;
    std::atomic<uint64_t> goneAt{0};
    THelperLink link(config, {}, [&](sharing::EHostPresence) { goneAt = platform::GetTickCount64(); });
    ASSERT_TRUE(host.waitForDatagrams(1, 2s)) << "heartbeats to 36963";
    EXPECT_FALSE(testsupport::waitFor([&] { return goneAt != 0; }, 1500ms)) << "the host is there";
    const uint64_t vanished = platform::GetTickCount64();
    host.vanishWindow();
    ASSERT_TRUE(testsupport::waitFor([&] { return goneAt != 0; }, 3s));
    EXPECT_LE(goneAt - vanished, 1500u);
}

}  // namespace
}  // namespace helper
