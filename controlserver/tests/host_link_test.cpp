// The host link against a fake host on loopback: login and heartbeat, the
// host's pushes, and what is dropped.
#include <gtest/gtest.h>

#include "common/net/udp_client.h"
#include "controlserver/tests/host_link_rig.h"
#include "platform/clock.h"
#include "testsupport/private_network.h"
#include "testsupport/row_name.h"

using namespace csrv;
using namespace csrvtest;

namespace {

TEST(HostLink, LoginSendsTheServersLoginAndTakesOverTheHostFacts) {
    HostLinkRig rig;
    TQDMX_MessageManager link(rig.links(), rig.settings);
    ASSERT_TRUE(link.Start());
    sockaddr_in from{};
    const auto login = rig.host.receive(3s, &from);
    ASSERT_TRUE(login);
    const auto head = RMessageHead_Head::read(*login);
    ASSERT_TRUE(head);
    EXPECT_EQ(login->size(), 24u);
    EXPECT_EQ(head->Head_r.Version_u8, 18);
    EXPECT_EQ(head->ACK_b8, 1);
    EXPECT_EQ(head->MainType_e8, kMainSession);
    EXPECT_EQ(head->SubType_e16, 0);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);
    EXPECT_EQ(head->Recevier_e16, kComponentHost);

    common::ByteWriter announce;
    makeReply(*head, 1, kComponentHost, 28).writeTo(announce);
    const Bytes body = encodeHostLoginBody(sampleFacts(), true);
    announce.u32(static_cast<uint32_t>(body.size()));
    ASSERT_TRUE(rig.host.sendTo(from, announce.data()));
    ASSERT_TRUE(rig.host.sendTo(from, body));
    ASSERT_TRUE(testsupport::waitFor([&] { return link.Logined_b8p(); }, 3s));
    ASSERT_TRUE(link.HostFacts());
    EXPECT_EQ(encodeHostLoginBody(*link.HostFacts(), true), encodeHostLoginBody(sampleFacts(), true));
    EXPECT_EQ(link.ID_ZRPW_u64p(), sampleFacts().HostId);
    EXPECT_EQ(link.LanguageKind_n32p(), 4);
    EXPECT_EQ(link.WallColor_n32p(), -2);
    EXPECT_TRUE(link.CaseCycling_b8p());
}

struct BadReply {
    std::string name;
    uint16_t subType;
    std::optional<uint32_t> announced;  // the size the head announces
    Bytes body;
};
class RefusedLogin : public ::testing::TestWithParam<BadReply> {};

TEST_P(RefusedLogin, LeavesTheLinkDownAndCountsIt) {
    const auto& row = GetParam();
    HostLinkRig rig;
    TQDMX_MessageManager link(rig.links(), rig.settings);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(rig.answerLogin(row.body, row.subType, row.announced));
    ASSERT_TRUE(testsupport::waitFor([&] { return link.Stats().LoginFailures == 1; }, 5s));
    EXPECT_FALSE(link.Logined_b8p());
    EXPECT_FALSE(link.HostFacts());
}

Bytes facts() { return encodeHostLoginBody(sampleFacts(), true); }
Bytes cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedLogin,
    ::testing::Values(BadReply{"Refused", 2, std::nullopt, facts()},
                      BadReply{"BodyShorterThanAnnounced", 1, static_cast<uint32_t>(facts().size() + 4), facts()},
                      BadReply{"BodyCutInsideAText", 1, std::nullopt, cut(facts(), facts().size() - 3)},
                      BadReply{"AnnouncesFourBytes", 1, 4u, Bytes{1, 2, 3, 4}}),
    testsupport::RowName{});

TEST(HostLink, NoLoginAttemptWhileTheHostsWindowIsMissing) {
    HostLinkRig rig;
    rig.hostWindow = false;
    rig.settings.watchdogPeriodMs = 60000;
    TQDMX_MessageManager link(rig.links(), rig.settings);
    ASSERT_TRUE(link.Start());
    link.Heart_QDMX();
    EXPECT_FALSE(rig.host.receive(500ms));
}

TEST(HostLink, HeartbeatsKeepTheLinkAndSilenceDropsIt) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    ASSERT_TRUE(link->Logined_b8p());
    link->Heart_QDMX();
    const auto beat = rig.host.receive(2s);
    ASSERT_TRUE(beat);
    EXPECT_EQ(RMessageHead_Head::read(*beat)->SubType_e16, 5);
    EXPECT_EQ(RMessageHead_Head::read(*beat)->Sender_e16, kComponentControlServer);

    // The host's answers to the heartbeats keep the link up past the silence limit.
    testsupport::PlainDatagramSocket hostSide;
    const uint64_t until = platform::GetTickCount64() + 2000;
    while (platform::GetTickCount64() < until) {
        rig.toLink(hostSide, message(kMainSession, 5, kComponentHost));
        ASSERT_TRUE(testsupport::waitFor([&] { return platform::GetTickCount64() - link->HeartTime_QDMX_u64p() < 100; }, 2s));
        link->Heart_QDMX();
        ASSERT_TRUE(link->Logined_b8p());
        platform::Sleep(200);
    }
    // Silence: the next tick past the limit logs out, the one after logs in again.
    platform::Sleep(1600);
    while (rig.host.receive(50ms)) {}
    link->Heart_QDMX();
    EXPECT_FALSE(link->Logined_b8p());
    link->Heart_QDMX();
    EXPECT_TRUE(rig.answerLogin(encodeHostLoginBody(sampleFacts(), true)));
    EXPECT_TRUE(testsupport::waitFor([&] { return link->Logined_b8p(); }, 3s));
}

TEST(HostLink, HostPushesAreKeptOrRelayedAsTheirSubTypeSays) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    testsupport::PlainDatagramSocket hostSide;
    for (uint16_t sub : {202, 203, 204, 206, 207, 208, 211, 212, 250, 252, 253})
        rig.toLink(hostSide, message(kMainQuery, sub, kComponentHost, Bytes(8, 1)));
    for (uint16_t sub : {213, 214}) rig.toLink(hostSide, message(kMainQuery, sub, kComponentHost));
    for (uint16_t sub : {501, 503, 509, 510, 512, 513, 514, 527, 535})
        rig.toLink(hostSide, message(kMainCommand, sub, kComponentHost));
    rig.toLink(hostSide, message(kMainQuery, 215, kComponentHost));    // no row: ignored
    rig.toLink(hostSide, message(kMainCommand, 502, kComponentHost));  // no row: ignored
    Bytes cut = message(kMainQuery, 212, kComponentHost, Bytes(8, 1));
    cut.resize(28);  // announces 32 bytes
    rig.toLink(hostSide, cut);
    ASSERT_TRUE(rig.waitRelayed(11));
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lock(rig.mutex);
        return rig.kept.size() == 11;
    }, 3s));
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Stats().Ignored == 2; }, 3s));
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Stats().Malformed == 1; }, 3s));
    EXPECT_EQ(rig.relayedNow().size(), 11u);
    std::lock_guard lock(rig.mutex);
    EXPECT_EQ(rig.kept[212].size(), 32u);
}

// Forty windows with their pictures: the host sends the list in fragments.
TEST(HostLink, AWindowListOfFortyPicturesIsKeptWhole) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    Bytes body(40 * (4 + 90000 + 40), 0);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const Bytes list = message(kMainQuery, 207, kComponentHost, body);
    TClientSocket_UDP hostSide;
    hostSide.SetSendBufferSize_n32p(0x400000);
    ASSERT_GT(hostSide.SendBuffer("127.0.0.1", rig.settings.ownPort, list.data(), static_cast<int32_t>(list.size())), 0);
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lock(rig.mutex);
        return rig.kept.count(207) != 0;
    }, 5s)) << "the list did not arrive whole";
    std::lock_guard lock(rig.mutex);
    EXPECT_EQ(rig.kept[207], list);
}

TEST(HostLink, HostStateChangesAreTakenAndRelayed) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    testsupport::PlainDatagramSocket hostSide;
    common::ByteWriter language;
    language.u32(1033);
    rig.toLink(hostSide, message(kMainQuery, 220, kComponentHost, language.take(), 9));
    rig.toLink(hostSide, message(kMainQuery, 224, kComponentHost, Bytes{0, 5}));
    rig.toLink(hostSide, message(kMainCommand, 547, kComponentHost, {}, 0x123456, 0));
    rig.toLink(hostSide, message(kMainCommand, 547, kComponentHost, {}, 0x654321, 1));
    rig.toLink(hostSide, message(kMainQuery, 320, kComponentHost, Bytes(6, 3)));
    rig.toLink(hostSide, message(kMainQuery, 330, kComponentHost, Bytes(6, 4)));
    ASSERT_TRUE(rig.waitRelayed(6));
    EXPECT_EQ(link->LanguageKind_n32p(), 9);
    EXPECT_EQ(link->CurrentLanguageID_u32p(), 1033u);
    EXPECT_FALSE(link->CaseCycling_b8p());
    EXPECT_EQ(link->CaseCycleKind_u8p(), 5);
    EXPECT_EQ(link->WallColor_n32p(), 0x123456);
    EXPECT_EQ(link->ViewerColor_n32p(), 0x654321);
    const auto cycling = RMessageHead_Head::read(rig.relayedNow()[1]);
    EXPECT_EQ(cycling->Sender_e16, kComponentControlServer);
    EXPECT_EQ(cycling->Recevier_e16, kComponentTouchConsole);
    EXPECT_EQ(link->MsgData_ClockerInfo(), rig.relayedNow()[4]);
    EXPECT_EQ(link->MsgData_WeatherShowerInfo(), rig.relayedNow()[5]);
}

TEST(HostLink, RestartRequestRelaysClosesTheConsolesAndRestarts) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    testsupport::PlainDatagramSocket hostSide;
    rig.toLink(hostSide, message(kMainCommand, 545, kComponentHost));
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.restarts == 1; }, 3s));
    EXPECT_EQ(rig.consolesClosed, 1);
    ASSERT_EQ(rig.relayedNow().size(), 1u);
    EXPECT_EQ(RMessageHead_Head::read(rig.relayedNow()[0])->Recevier_e16, kComponentTouchConsole);
}

TEST(HostLink, ForwardsToTheHostOnlyMessagesWithTheSign) {
    HostLinkRig rig;
    TQDMX_MessageManager link(rig.links(), rig.settings);
    const Bytes command = message(kMainCommand, 504, kComponentMultiConsole, Bytes(16, 2));
    EXPECT_EQ(link.SendDataToQDMX(command.data(), static_cast<uint32_t>(command.size()), true),
              static_cast<int32_t>(command.size()));
    EXPECT_EQ(rig.host.receive(2s), command);
    Bytes unsigned_ = command;
    unsigned_[1] = 0;
    EXPECT_EQ(link.SendDataToQDMX(unsigned_.data(), static_cast<uint32_t>(unsigned_.size()), true), -1);
    EXPECT_EQ(link.SendDataToQDMX(nullptr, 4, false), -1);
    EXPECT_EQ(link.SendDataToQDMX(command.data(), 0, false), -1);
}

TEST(HostLink, WatchdogEndsTheServerWhenTheHostGoes) {
    struct Row {
        bool window, mutex;
    };
    for (const Row row : {Row{false, true}, Row{true, false}}) {
        HostLinkRig rig;
        TQDMX_MessageManager link(rig.links(), rig.settings);
        ASSERT_TRUE(link.Start());
        platform::Sleep(300);
        EXPECT_EQ(rig.terminations, 0);
        rig.hostWindow = row.window;
        rig.hostMutex = row.mutex;
        EXPECT_TRUE(testsupport::waitFor([&] { return rig.terminations > 0; }, 3s))
            << "window " << row.window << " mutex " << row.mutex;
    }
}

// Only programs on this PC may reach the port: a datagram from the PC's
// network address is dropped even though it arrives on loopback.
TEST(HostLink, DatagramFromANetworkAddressIsDropped) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    HostLinkRig rig;
    auto link = rig.loggedIn();
    testsupport::PlainDatagramSocket outsider("10.200.0.1");
    ASSERT_TRUE(rig.toLink(outsider, message(kMainQuery, 212, kComponentHost, Bytes(8, 1))));
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Stats().NotLoopback == 1; }, 3s));
    testsupport::PlainDatagramSocket local;
    ASSERT_TRUE(rig.toLink(local, message(kMainQuery, 212, kComponentHost, Bytes(8, 1))));
    EXPECT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lock(rig.mutex);
        return rig.kept.count(212) == 1;
    }, 3s));
    EXPECT_EQ(link->Stats().NotLoopback, 1u);
}

}  // namespace
