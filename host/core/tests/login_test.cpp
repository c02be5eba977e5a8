/*
 * Sends real datagrams from the rig's peer sockets to a command port and checks what comes back,
 * what the manager counts and whom it holds to be logged in. A login request is the way in: an
 * accepted one brings a head, then a body, then the clock and weather information, and for the
 * control server a round of pushes about a second later. From then on heartbeats keep the login
 * alive and silence ends it. The sends to a peer depend on that same login state, so most cases
 * log in through the rig before they test anything else.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "common/base/window_messages.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/tests/command_port_rig.h"
#include "platform/clock.h"
#include "platform/tests/test_app.h"
#include "testsupport/wait.h"

using namespace cmdtest;

namespace {

// Taking a view lets the loops below pass plain literals, whose length is found from their closing
// zero.
void appendCounted(common::ByteWriter& w, std::u16string_view text) { writeCountedString(w, text); }

// The login body as the control server and the sub-controller read it, written
// out field by field from the rig's values.
Bytes expectedLoginBody(bool withServerPart) {
    common::ByteWriter w;
    // The server part is in two places: the host id in front of everything and three more strings
    // at the very end. Without it the body begins with the bytes 7, 5, 3, 1 and stops after the
    // fourth string.
    if (withServerPart) w.u64(kHostId);
    for (uint8_t b : {7, 5, 3, 1}) w.u8(b);  // app kind, desktop kind, device kind, hidden split lines
    // This 3 and the 2052 after it are the same pair that the SendToPeers language case expects,
    // there as Value_n32 and as the number behind the head.
    w.u32(3);
    w.u32(2052);
    w.u8(1);  // case cycling
    w.u8(2);  // case-cycle kind
    w.i32(0x00112233);
    w.i32(-2);
    for (auto t : {u"2.4.1.7", u"/wall/wallhost", u"/wall/System/", u"/wall/MaterialFiles/"}) appendCounted(w, t);
    if (withServerPart)
        for (auto t : {u"/wall/Bin/HApp/Web.ifm", u"/wall/VPCase/CaseInfo.ifm", u"/wall/VCI/"}) appendCounted(w, t);
    return w.take();
}

// The sender goes into the request's head and also selects the socket it is sent from. serverPart
// is read only for a sender that is answered.
struct LoginCase {
    const char* name;
    uint16_t sender;
    bool answered;
    bool serverPart;
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }


class LoginOfAPeer : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginOfAPeer, GetsTheHeadAndTheBodyItAnnounces) {
    const LoginCase c = GetParam();
    // The main window: the clock's and the weather's information is sent from there.
    platformtest::app();
    // The port's deliveries are posted to this receiver, which lives on the test's thread, so they
    // run only while the test is delivering messages.
    platform::MessageReceiver mainWindow("test");
    mainWindow.table().route(kMsgWallCommand, [](platform::MessageEvent& e) { runPortDelivery(e); });
    std::thread::id infoThread;
    Rig rig({}, [&](TQFW_Environment& e) {
        e.postToMainWindow = [&](int m, int64_t w, int64_t l, auto payload) {
            return platform::postMessage(&mainWindow, m, w, l, std::move(payload));
        };
    });
    // Notes the running thread as well as the port, so that the end of the case can prove the
    // information was given on the main thread.
    rig.manager->RegisterLoginInfo(ELoginInfo::Weather, [&, log = rig.hooks](uint16_t p) {
        infoThread = std::this_thread::get_id();
        std::lock_guard lock(log->mutex);
        log->weatherPorts.push_back(p);
    });
    ASSERT_TRUE(rig.manager->CommandPortActive_b8p());
    // The refused console also sends from the control server's socket. It is therefore the
    // component in the head that gets it turned away, and the silence is observed where an answer
    // to the server would arrive.
    const RawUdp& peer = c.sender == kComponentSubController ? rig.subController : rig.server;
    ASSERT_TRUE(rig.send(peer, peerMessage(kMainSession, 0, c.sender)));
    if (!c.answered) {
        EXPECT_FALSE(peer.receive(500ms));
        EXPECT_EQ(rig.manager->Stats().UnknownPeer, 1u);
        EXPECT_FALSE(rig.manager->Logined_BXOG_b8p());
        EXPECT_FALSE(rig.manager->Logined_QFW_b8p());
        return;
    }
    // The answer is two datagrams. The first has 28 bytes, a 24-byte head and a 32-bit number, and
    // that number must equal the size of the second, which is the body alone with no head of its
    // own.
    const auto replies = peer.receiveMany(2);
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[0].size(), 28u);
    common::ByteReader r(replies[0]);
    const auto head = RMessageHead_Head::read(r);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 28u);
    EXPECT_EQ(head->ACK_b8, 0);
    EXPECT_EQ(head->MainType_e8, kMainSession);
    EXPECT_EQ(head->SubType_e16, 1);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    EXPECT_EQ(head->Recevier_e16, c.sender);
    EXPECT_EQ(r.u32(), replies[1].size());
    EXPECT_EQ(replies[1], expectedLoginBody(c.serverPart));
    // The peer is logged in once both went out; the clock and weather follow.
    const bool server = c.sender == kComponentControlServer;
    // The datagrams can reach the peer a moment before the port marks it as logged in, so the flag
    // is waited for instead of read once.
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return server ? rig.manager->Logined_BXOG_b8p() : rig.manager->Logined_QFW_b8p(); }, 2s));
    const uint16_t port = server ? rig.server.port() : rig.subController.port();
    // Has to deliver messages while it waits: the information runs as a posted message on this
    // thread, and a plain wait would never let it run.
    EXPECT_TRUE(platformtest::waitDelivering([&] { return rig.hooks->copy(rig.hooks->weatherPorts).size() == 1; }, 2s));
    EXPECT_EQ(infoThread, std::this_thread::get_id()) << "not on the main thread";
    // Only the weather was waited for, so this line relies on the clock's information being given
    // before it.
    EXPECT_EQ(rig.hooks->copy(rig.hooks->ledClockPorts), std::vector<uint16_t>{port});
    EXPECT_EQ(rig.hooks->copy(rig.hooks->weatherPorts), std::vector<uint16_t>{port});
}

INSTANTIATE_TEST_SUITE_P(
    Requesters, LoginOfAPeer,
    ::testing::Values(LoginCase{"ControlServer", kComponentControlServer, true, true},
                      LoginCase{"SubController", kComponentSubController, true, false},
                      LoginCase{"MultiConsoleRefused", kComponentMultiConsole, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The case file belongs to the part of the body that only the control server gets. When it cannot
// be supplied the login is refused as a whole: no head goes out ahead of a body that will not
// follow, and the refusal is counted once.
TEST(Login, WithAnUnwiredValueSendsNothingAndStaysLoggedOut) {
    Rig rig({}, [](TQFW_Environment& e) { e.caseFile = nullptr; });
    ASSERT_TRUE(rig.send(rig.server, peerMessage(kMainSession, 0, kComponentControlServer)));
    EXPECT_FALSE(rig.server.receive(500ms));
    EXPECT_FALSE(rig.manager->Logined_BXOG_b8p());
    EXPECT_EQ(rig.manager->Stats().Refused, 1u);
    // The sub-controller's reply has no case file, so it still logs in.
    EXPECT_TRUE(rig.logIn(rig.subController, kComponentSubController));
}

struct HeartbeatCase {
    const char* name;
    uint16_t component;
};
void PrintTo(const HeartbeatCase& c, std::ostream* os) { *os << c.name; }


class HeartbeatOfAPeer : public ::testing::TestWithParam<HeartbeatCase> {};

// The same heartbeat is sent twice from a socket that belongs to neither peer, first without a
// login and then with one. Before the login it is only counted in NotLoggedIn; afterwards it is
// echoed and renews the peer's login time.
TEST_P(HeartbeatOfAPeer, IsEchoedToThePeersPortOnlyAfterLogin) {
    const uint16_t component = GetParam().component;
    Rig rig;
    const RawUdp& peer = component == kComponentSubController ? rig.subController : rig.server;
    const RawUdp stranger;  // a heartbeat's echo goes to the peer's port, not to the sender
    const Bytes heartbeat = peerMessage(kMainSession, 5, component);

    ASSERT_TRUE(rig.send(stranger, heartbeat));
    EXPECT_FALSE(peer.receive(500ms));
    EXPECT_EQ(rig.manager->Stats().NotLoggedIn, 1u);

    ASSERT_TRUE(rig.logIn(peer, component));
    const uint64_t loggedInAt = component == kComponentSubController ? rig.manager->LoginTime_QFW_u64p()
                                                                     : rig.manager->LoginTime_BXOG_u64p();
    // The renewed time must be strictly greater than the first one. A heartbeat handled in the
    // same millisecond as the login would get an equal stamp, so the clock has to move on before
    // it is sent.
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::GetTickCount64() > loggedInAt; }, 1s));
    ASSERT_TRUE(rig.send(stranger, heartbeat));
    const auto echo = peer.receive(2s);
    ASSERT_TRUE(echo);
    // The expected echo is the heartbeat itself with only sender and receiver rewritten, so a
    // change to any other field of the head fails the comparison.
    auto expected = RMessageHead_Head::read(heartbeat);
    expected->Sender_e16 = kComponentHost;
    expected->Recevier_e16 = component;
    EXPECT_EQ(*echo, expected->bytes());
    EXPECT_FALSE(stranger.receive(200ms));
    const uint64_t refreshed = component == kComponentSubController ? rig.manager->LoginTime_QFW_u64p()
                                                                    : rig.manager->LoginTime_BXOG_u64p();
    EXPECT_GT(refreshed, loggedInAt);
}

INSTANTIATE_TEST_SUITE_P(Peers, HeartbeatOfAPeer,
                         ::testing::Values(HeartbeatCase{"ControlServer", kComponentControlServer},
                                           HeartbeatCase{"SubController", kComponentSubController}),
                         [](const auto& info) { return std::string(info.param.name); });

// Neither peer sends anything after its login, so both must go. The wait allows the time-out, one
// full check period, because a peer may expire just after a check, and two seconds for a slow
// machine.
TEST(Login, SilentPeerIsLoggedOutAfterTheTimeOutWithinACheckPeriod) {
    CommandPortSettings s;
    s.heartbeatTimeoutMs = 1000;
    Rig rig(s);
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    ASSERT_TRUE(rig.logIn(rig.subController, kComponentSubController));
    const uint64_t since = platform::GetTickCount64();
    const auto checkPeriod = std::chrono::milliseconds(s.roundMs * s.checkEveryRounds);
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return !rig.manager->Logined_BXOG_b8p() && !rig.manager->Logined_QFW_b8p(); },
        std::chrono::milliseconds(s.heartbeatTimeoutMs) + checkPeriod + 2s));
    EXPECT_GT(platform::GetTickCount64() - since, s.heartbeatTimeoutMs);
    // Logging out also puts the login time back to 0, so no old stamp remains to be read.
    EXPECT_EQ(rig.manager->LoginTime_BXOG_u64p(), 0u);
}

// Both times are in milliseconds on one clock; the case expires when nowMs is more than the
// time-out later than lastSignMs.
struct ExpiryCase {
    const char* name;
    uint64_t lastSignMs;
    uint64_t nowMs;
    bool expired;
};
void PrintTo(const ExpiryCase& c, std::ostream* os) { *os << c.name; }


class LoginExpiry : public ::testing::TestWithParam<ExpiryCase> {};

// Tries the bare rule and the PeerLogin built on it with the same numbers. From 5000, a check at
// 15000 is exactly 10000 later and keeps the login, while 15001 ends it. With a sign at 5000 and a
// check at 4990, a plain unsigned subtraction would wrap to a huge age, so that order has to count
// as fresh.
TEST_P(LoginExpiry, CountsOnlyMoreThanTheTimeOut) {
    const ExpiryCase c = GetParam();
    const CommandPortSettings real;
    EXPECT_EQ(loginExpired(c.lastSignMs, c.nowMs, real.heartbeatTimeoutMs), c.expired);
    PeerLogin login;
    login.login(c.lastSignMs);
    // The return value tells whether this call ended the login, and the flag must agree with it.
    EXPECT_EQ(login.expireAt(c.nowMs, real.heartbeatTimeoutMs), c.expired);
    EXPECT_EQ(login.Logined_b8.load(), !c.expired);
}

INSTANTIATE_TEST_SUITE_P(
    RealTimeOut, LoginExpiry,
    ::testing::Values(ExpiryCase{"Fresh", 5000, 5001, false}, ExpiryCase{"ExactlyTenSeconds", 5000, 15000, false},
                      ExpiryCase{"OneMillisecondMore", 5000, 15001, true},
                      // A heartbeat stamped after the check read the clock.
                      ExpiryCase{"SignAfterNow", 5000, 4990, false},
                      ExpiryCase{"LongSilent", 0, 60000, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The real setting in real time (about 12 s, run beside the other cases):
// both peers stay silent after their login.
TEST(LoginExpiry, SilentPeersWithTheRealSettingGoBetweenTenAndAboutTwelveSeconds) {
    const CommandPortSettings real;
    Rig rig(real);  // the rig picks its own ports and keeps the timing
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    ASSERT_TRUE(rig.logIn(rig.subController, kComponentSubController));
    // Measured from the port's own login stamps, not from when logIn returned, since the time-out
    // is counted from those.
    const uint64_t serverSince = rig.manager->LoginTime_BXOG_u64p();
    const uint64_t subSince = rig.manager->LoginTime_QFW_u64p();
    // Zero means still logged in. Each peer keeps the first moment it was seen gone, so the one
    // that goes later does not blur the other's time.
    uint64_t serverGone = 0, subGone = 0;
    ASSERT_TRUE(testsupport::waitFor([&] {
        const uint64_t now = platform::GetTickCount64();
        if (!serverGone && !rig.manager->Logined_BXOG_b8p()) serverGone = now;
        if (!subGone && !rig.manager->Logined_QFW_b8p()) subGone = now;
        return serverGone && subGone;
    }, 20s)) << "a silent peer is still logged in after 20 s";
    // Checked every 41st round: at worst a check just missed the time-out.
    const uint64_t latest = real.heartbeatTimeoutMs + uint64_t{real.roundMs} * real.checkEveryRounds;
    const uint64_t slack = 1000;  // a loaded machine stretches the thread's rounds
    for (const auto& [who, gone, since] : {std::tuple{"control server", serverGone, serverSince},
                                           std::tuple{"sub-controller", subGone, subSince}}) {
        // The bound is written out instead of taken from the settings, so shortening the default
        // time-out fails here.
        EXPECT_GT(gone - since, uint64_t{10000}) << who;
        EXPECT_LE(gone - since, latest + slack) << who;
    }
}

// The expected list is built from the same table as the registrations, so it follows the table's
// order. Each count is first waited for and then watched a while longer, because a push that came
// twice would show only after the right number had been reached.
TEST(LoginPush, ComesOnceAboutASecondAfterEachControlServerLoginInItsOrder) {
    Rig rig;
    for (const auto& row : kLoginPushSteps)
        if (row.step != ELoginPush::ScrollingTitles)  // one owner not there yet: its step is skipped
            rig.manager->RegisterLoginPush(row.step, [hooks = rig.hooks, step = row.step] {
                std::lock_guard lock(hooks->mutex);
                hooks->pushes.push_back(step);
            });
    std::vector<ELoginPush> once;
    for (const auto& row : kLoginPushSteps)
        if (row.step != ELoginPush::ScrollingTitles) once.push_back(row.step);
    auto pushes = [&] { return rig.hooks->copy(rig.hooks->pushes); };

    EXPECT_FALSE(testsupport::waitFor([&] { return !pushes().empty(); }, 1500ms));  // no login, no push
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    ASSERT_TRUE(testsupport::waitFor([&] { return pushes().size() >= once.size(); }, 3s));
    EXPECT_FALSE(testsupport::waitFor([&] { return pushes().size() > once.size(); }, 2s));
    EXPECT_EQ(pushes(), once);

    // Logging in again must bring a second full round; only the number is compared this time, not
    // the order.
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    ASSERT_TRUE(testsupport::waitFor([&] { return pushes().size() >= 2 * once.size(); }, 3s));
    EXPECT_FALSE(testsupport::waitFor([&] { return pushes().size() > 2 * once.size(); }, 1500ms));
}

// A condition that is not met holds the push back without losing it: once the panel exists the
// push comes, though no further login was sent.
TEST(LoginPush, WaitsForItsConditions) {
    Rig rig;
    // Atomic because the port runs the condition and the push while this thread is polling.
    std::atomic<bool> panelExists{false};
    std::atomic<int> pushed{0};
    rig.manager->PushConditions().add("operator panel", [&] { return panelExists.load(); });
    rig.manager->RegisterLoginPush(ELoginPush::AllViewerInfo, [&] { ++pushed; });
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    EXPECT_FALSE(testsupport::waitFor([&] { return pushed > 0; }, 1500ms));
    panelExists = true;
    EXPECT_TRUE(testsupport::waitFor([&] { return pushed == 1; }, 3s));
}

// Each language send looks at its own peer's login. With only the sub-controller logged in, the
// call for the control server still returns -1, and the other returns the 28 bytes sent: the
// 24-byte head and the language number.
TEST(SendToPeers, LanguageGoesOnlyToALoggedInPeerAndTestsThatPeer) {
    Rig rig;
    EXPECT_EQ(rig.manager->SendLanguageIDToQFW(), -1);
    ASSERT_TRUE(rig.logIn(rig.subController, kComponentSubController));
    EXPECT_EQ(rig.manager->SendLanguageIDToBXOG(), -1);
    ASSERT_EQ(rig.manager->SendLanguageIDToQFW(), 28);
    const auto m = rig.subController.receive(2s);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 28u);
    common::ByteReader r(*m);
    const auto head = RMessageHead_Head::read(r);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->SubType_e16, 220);
    EXPECT_EQ(head->Session_u16, 1);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    EXPECT_EQ(head->Recevier_e16, kComponentSubController);
    EXPECT_EQ(head->Head_r.Size_u32, 28u);
    EXPECT_EQ(head->Value_n32, 3);
    EXPECT_EQ(r.u32(), 2052u);
    EXPECT_FALSE(rig.server.receive(200ms));
}

TEST(SendToPeers, RefusesWhatIsNoMessageOrHasNoPeer) {
    Rig rig;
    const Bytes message = makeHead(kMainCommand, 501, kComponentHost, kComponentControlServer).bytes();
    const Bytes plain = {1, 2, 3, 4};
    const auto n = static_cast<uint32_t>(message.size());
    EXPECT_EQ(rig.manager->SendDataToBXOG(message.data(), n, true), -1);  // not logged in
    ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    EXPECT_EQ(rig.manager->SendDataToBXOG(nullptr, n, true), -1);
    EXPECT_EQ(rig.manager->SendDataToBXOG(message.data(), 0, true), -1);
    // Four bytes cannot hold a head, so they are refused when the last argument asks for a
    // message; with false the same bytes go out as they are.
    EXPECT_EQ(rig.manager->SendDataToBXOG(plain.data(), 4, true), -1);
    EXPECT_EQ(rig.manager->SendDataToBXOG(plain.data(), 4, false), 4);
    EXPECT_EQ(rig.manager->SendDataToBXOG(message.data(), n, true), static_cast<int32_t>(n));
    // Exactly the two accepted sends arrive, in their order, which also shows that the refused
    // calls put nothing on the wire. It relies on logIn having already taken the login's own
    // replies off the socket.
    EXPECT_EQ(rig.server.receiveMany(2), (std::vector<Bytes>{plain, message}));
    rig.manager->Reset_BXOG();
    EXPECT_FALSE(rig.manager->Logined_BXOG_b8p());
    EXPECT_EQ(rig.manager->SendDataToBXOG(message.data(), n, true), -1);
    // Without the sub-controller's window neither notice goes out.
    ASSERT_TRUE(rig.logIn(rig.subController, kComponentSubController));
    EXPECT_EQ(rig.manager->RestartQFW_ResetWorkArea(), -1);
    EXPECT_EQ(rig.manager->ClipCursorToQFW(), -1);
}

}  // namespace
