// Logins against a fake control server that fails in every way a real one
// can, the one send path, and the power commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/net/tcp_client.h"
#include "console/multi/host_wire.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "testsupport/loopback.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console_test::FakeControlServer;
using console_test::LinkRig;
using console_test::LoginAnswer;

namespace {

console::PZRPWInfo fakeHost(uint16_t port) {
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = port;
    h->Password_pc16 = u"secret";
    return h;
}

struct AnswerCase {
    const char* name;
    LoginAnswer answer;
    int result;
};

class LoginAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LoginAnswers, GiveTheirResult) {
    const auto& c = GetParam();
    FakeControlServer fake;
    fake.setAnswer(c.answer);
    LinkRig rig;
    auto h = fakeHost(fake.port());
    EXPECT_EQ(rig.links->Login_BXOG(h), c.result);
    EXPECT_EQ(h->Logined_b8.load(), c.result == console::kLoginOk);
    EXPECT_EQ(fake.connectionCount(), 1);
    ASSERT_EQ(fake.logins().size(), 1u);
    EXPECT_EQ(fake.logins()[0], console::loginRequest(u"admin", u"secret"));
    if (c.result != console::kLoginOk) {
        EXPECT_EQ(h->LoginID_u64.load(), 0u);
        EXPECT_FALSE(h->ClientSocket_t.load()->Active_b8p());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fake, LoginAnswers,
    ::testing::Values(AnswerCase{"Accept", LoginAnswer::Accept, 1}, AnswerCase{"RefuseTwo", LoginAnswer::RefuseTwo, 0},
                      AnswerCase{"RefuseThree", LoginAnswer::RefuseThree, -1},
                      AnswerCase{"OtherSubType", LoginAnswer::OtherSubType, -2},
                      AnswerCase{"WrongMainType", LoginAnswer::WrongMainType, -2},
                      AnswerCase{"Garbage", LoginAnswer::Garbage, -2},
                      AnswerCase{"ShortBody", LoginAnswer::ShortBody, -2},
                      AnswerCase{"Overdeclared", LoginAnswer::Overdeclared, -2},
                      AnswerCase{"Late", LoginAnswer::Late, -2},
                      AnswerCase{"CloseAtRequest", LoginAnswer::CloseAtRequest, -2},
                      AnswerCase{"CloseAfterHead", LoginAnswer::CloseAfterHead, -2},
                      AnswerCase{"CloseInBody", LoginAnswer::CloseInBody, -2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostLogin, NoListenerGivesMinusThree) {
    uint16_t port;
    {
        testsupport::PlainListener gone;
        port = gone.port();
    }
    LinkRig rig;
    EXPECT_EQ(rig.links->Login_BXOG(fakeHost(port)), console::kLoginNoConnection);
    EXPECT_EQ(rig.links->Login_BXOG(nullptr), console::kLoginNoConnection);
}

TEST(HostLogin, AlreadyLoggedInDoesNothing) {
    FakeControlServer fake;
    LinkRig rig;
    auto h = fakeHost(fake.port());
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    EXPECT_EQ(rig.links->Login_BXOG(h), console::kLoginAlready);
    EXPECT_EQ(fake.connectionCount(), 1);
}

TEST(HostLogin, ReplyFillsTheRecordAndSavesOnlyChanges) {
    FakeControlServer fake;
    console_test::FakeReply reply;
    reply.mac = u"00-11-22-33-44-55-66";  // 20 characters
    fake.setReply(reply);
    LinkRig rig;
    auto h = fakeHost(fake.port());
    h->MAC_pc16 = u"old";
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    fs::remove(rig.file());
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    EXPECT_EQ(h->Head_r.ID_u64, reply.hostId);
    EXPECT_EQ(h->LoginID_u64.load(), reply.loginId);
    EXPECT_EQ(h->Head_r.DesktopRect_r, reply.desktop);
    EXPECT_EQ(h->Head_r.WorkArea_r, reply.workArea);
    EXPECT_EQ(h->AppKind_u8, 1);
    EXPECT_EQ(h->DktKind_u8, 2);
    EXPECT_EQ(h->RegDevKind_u8, 3);
    EXPECT_TRUE(h->HideSplitLine_b8);
    EXPECT_TRUE(h->CaseCycling_b8);
    EXPECT_EQ(h->CaseCycleKind_u8.load(), 4);
    EXPECT_EQ(h->ViewerColor_n32.load(), reply.viewerColor);
    EXPECT_EQ(h->WallColor_n32.load(), reply.wallColor);
    EXPECT_EQ(h->Version_pc16, reply.paths[0]);
    EXPECT_EQ(h->QDMX_ViewerCycleTeamsPath_pc16, reply.paths[6]);
    EXPECT_EQ(h->MAC_pc16, u"00-11-22-33-44-55");
    EXPECT_TRUE(fs::exists(rig.file()));

    // The same reply again: nothing to save. An empty MAC keeps the old.
    h->Logined_b8 = false;
    fs::remove(rig.file());
    reply.mac.clear();
    fake.setReply(reply);
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    EXPECT_EQ(h->MAC_pc16, u"00-11-22-33-44-55");
    EXPECT_FALSE(fs::exists(rig.file()));
}

TEST(HostLogin, AbsentStringsKeepTheirValues) {
    FakeControlServer fake;
    console_test::FakeReply reply;
    reply.paths[0].clear();  // L = 2
    fake.setReply(reply);
    LinkRig rig;
    auto h = fakeHost(fake.port());
    h->Version_pc16 = u"4.0";
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    EXPECT_EQ(h->Version_pc16, u"4.0");
}

// ---- the send path

struct SendCase {
    const char* name;
    bool record, loggedIn, link, data;
    uint32_t size;
    bool signed_, check;
    int64_t result;
};

class SendPath : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendPath, SendsOnlyWhatMayGo) {
    const auto& c = GetParam();
    FakeControlServer fake;
    LinkRig rig;
    auto h = fakeHost(fake.port());
    if (c.link) { ASSERT_EQ(rig.links->Login_BXOG(h), 1); }
    h->Logined_b8 = c.loggedIn;
    auto message = console::loginIdMessage(0, kMainCommand, 600, 77);
    if (!c.signed_) message[0] = 0;
    const auto got = rig.links->SendDataToBXOG(c.record ? h : nullptr, c.data ? message.data() : nullptr, c.size, c.check);
    EXPECT_EQ(got, c.result);
    if (c.result > 0 && c.signed_) {
        ASSERT_TRUE(testsupport::waitFor([&] { return !fake.received().empty(); }, 10s));
        EXPECT_EQ(fake.received()[0], message);
    } else if (c.link && c.result < 0) {
        // A heartbeat behind it shows that nothing came before.
        h->Logined_b8 = true;
        const auto beat = console::sessionHead(5);
        ASSERT_EQ(rig.links->SendDataToBXOG(h, beat.data(), 24, true), 24);
        ASSERT_TRUE(testsupport::waitFor([&] { return !fake.received().empty(); }, 10s));
        EXPECT_EQ(fake.received()[0], beat);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendPath,
    ::testing::Values(SendCase{"MissingRecord", false, true, true, true, 32, true, true, -1},
                      SendCase{"NotLoggedIn", true, false, true, true, 32, true, true, -1},
                      SendCase{"NoLink", true, true, false, true, 32, true, true, -1},
                      SendCase{"NoData", true, true, true, false, 32, true, true, -1},
                      SendCase{"SizeZero", true, true, true, true, 0, true, true, -1},
                      SendCase{"BadSignChecked", true, true, true, true, 32, false, true, -1},
                      SendCase{"BadSignUnchecked", true, true, true, true, 32, false, false, 32},
                      SendCase{"Good", true, true, true, true, 32, true, true, 32}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- power commands reach the fake only

std::vector<uint8_t> fixture(uint8_t kind, uint16_t subType, uint64_t loginId) {
    std::vector<uint8_t> m = {0x57, 0x4B, 32, kind, 32, 0, 0, 0, 0, 2, static_cast<uint8_t>(subType),
                              static_cast<uint8_t>(subType >> 8), 0, 0, 0x43, 0x75, 0x3E, 0x75, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) m.push_back(static_cast<uint8_t>(loginId >> (8 * i)));
    return m;
}

TEST(HostPower, CommandsAreTheirFixtures) {
    FakeControlServer fake;
    LinkRig rig;
    auto h = fakeHost(fake.port());
    EXPECT_FALSE(rig.links->StartupZRPW_Screen(h));  // not logged in
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    const uint64_t id = h->LoginID_u64;
    EXPECT_TRUE(rig.links->StartupZRPW_Screen(h));
    EXPECT_TRUE(rig.links->ShutdownZRPW_Screen(h));
    EXPECT_TRUE(rig.links->ShutdownZRPW(h));
    ASSERT_TRUE(testsupport::waitFor([&] { return fake.received().size() == 3; }, 10s));
    const auto got = fake.received();
    EXPECT_EQ(got[0], fixture(1, 548, id));
    EXPECT_EQ(got[1], fixture(1, 549, id));
    EXPECT_EQ(got[2], fixture(0, 549, id));
}

// ---- the work-area query

TEST(HostWorkArea, QueryTakesTheAnswer) {
    FakeControlServer fake;
    LinkRig rig;
    auto h = fakeHost(fake.port());
    rig.manager->UpdateZRPWWorkArea(h);  // not logged in: no connection
    EXPECT_EQ(fake.connectionCount(), 0);
    ASSERT_EQ(rig.links->Login_BXOG(h), 1);
    rig.manager->UpdateZRPWWorkArea(h);
    EXPECT_EQ(fake.connectionCount(), 2);
    EXPECT_EQ(h->Head_r.WorkArea_r, (common::TRect{10, 20, 1930, 1100}));
    EXPECT_EQ(h->Head_r.LimitShow_b8, 1);
}

// ---- the login thread hands over to the main form

TEST(HostLoginThread, HandsOverAndGetsReady) {
    FakeControlServer fake;
    LinkRig rig(true);
    auto h = fakeHost(fake.port());
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_TRUE(rig.until([&] { return h->LoginReady_b8 && !h->Logining_b8; }));
    EXPECT_EQ(rig.count(1), 1u);
    // Ready once, and heartbeats every 3 s after it (one may precede it, as
    // the link is logged in while the fetches run).
    ASSERT_TRUE(rig.until([&] {
        const auto got = fake.received();
        const auto ready = std::find(got.begin(), got.end(), console::sessionHead(4));
        return ready != got.end() && std::find(ready, got.end(), console::sessionHead(5)) != got.end();
    }));
    const auto got = fake.received();
    EXPECT_EQ(std::count(got.begin(), got.end(), console::sessionHead(4)), 1);
}

// A heartbeat pass while the reply is on its way leaves the login's link alone.
TEST(HostLoginThread, HeartbeatPassesSpareALoginUnderWay) {
    FakeControlServer fake;
    fake.setAnswer(LoginAnswer::Slow);
    LinkRig rig(true);
    auto h = fakeHost(fake.port());
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_TRUE(rig.until([&] { return !rig.logins.empty(); }));
    EXPECT_EQ(rig.logins[0].result, console::kLoginOk);
}

TEST(HostLoginThread, RefusalsAreRetriedAfterTheBackOff) {
    FakeControlServer fake;
    fake.setAnswer(LoginAnswer::RefuseTwo);
    LinkRig rig(true);
    auto h = fakeHost(fake.port());
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_TRUE(rig.until([&] { return rig.count(0) >= 2; }));
    EXPECT_GE(rig.logins[1].tick - rig.logins[0].tick, console::kRetryAfterFailureMs);
    EXPECT_EQ(rig.count(1), 0u);
}

}  // namespace
