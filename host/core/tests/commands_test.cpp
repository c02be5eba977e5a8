/*
 * Sends real UDP datagrams to the host's command port and checks the answers, the hand-over to the
 * main window and the counters. A test builds a Rig, which holds the manager and its peer sockets,
 * and may pass a function that wires environment callbacks such as postToMainWindow. The port
 * works on its own thread, so counters are polled and silence is checked with a timed receive.
 * Tests with a window also need platformtest::app() and must pump messages with waitDelivering, or
 * the posted commands never reach their route.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/base/window_messages.h"
#include "host/core/tests/command_port_rig.h"
#include "host/core/port/wall_command.h"
#include "platform/presence.h"
#include "platform/tests/test_app.h"
#include "testsupport/wait.h"

using namespace cmdtest;

namespace {

struct LimitCase {
    const char* name;
    bool shown;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }


class WallLimitQuery : public ::testing::TestWithParam<LimitCase> {};

TEST_P(WallLimitQuery, AnswersFortyBytesAsTheControlServerReadsThem) {
    const bool shown = GetParam().shown;
    // The inner lambda holds its own copy of the flag, so the environment can keep it without a
    // reference into this test.
    Rig rig({}, [shown](TQFW_Environment& e) { e.limitShown = [shown] { return shown; }; });
    ASSERT_TRUE(rig.send(rig.server, peerMessage(kMainQuery, 471, kComponentControlServer)));
    const auto answer = rig.server.receive(2s);
    ASSERT_TRUE(answer);
    // 24 bytes of head plus four 32-bit rectangle edges: 24 + 4 * 4 = 40.
    ASSERT_EQ(answer->size(), 40u);
    common::ByteReader r(*answer);
    const auto head = RMessageHead_Head::read(r);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 40u);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    // The answer is addressed to the component the query named as its sender.
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    // The head's value carries the shown flag, while the rectangle follows in both cases: a hidden
    // limit still reports its edges.
    EXPECT_EQ(head->Value_n16, shown ? 1 : 0);
    EXPECT_EQ((common::TRect{r.i32(), r.i32(), r.i32(), r.i32()}), kLimit);
}

INSTANTIATE_TEST_SUITE_P(Limit, WallLimitQuery, ::testing::Values(LimitCase{"Shown", true}, LimitCase{"Hidden", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DepotFolderQuery, AnnouncesTheSizeThenSendsFourCountedFolders) {
    Rig rig;
    // The control server's depot asks in the sub-controller's name.
    ASSERT_TRUE(rig.send(rig.server, peerMessage(kMainQuery, 475, kComponentSubController)));
    // Two datagrams make up this answer. The first is a head plus one u32, 24 + 4 = 28 bytes; the
    // second has no head and starts straight with the first string.
    const auto replies = rig.server.receiveMany(2);
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[0].size(), 28u);
    common::ByteReader r(replies[0]);
    const auto head = RMessageHead_Head::read(r);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, 28u);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    EXPECT_EQ(head->Recevier_e16, kComponentSubController);
    // The announced number is the byte length of the whole second datagram, not a count of
    // folders.
    EXPECT_EQ(r.u32(), replies[1].size());
    common::ByteReader body(replies[1]);
    std::vector<std::u16string> folders;
    // An unreadable string becomes "?", so it shows up as a mismatch in the list below instead of
    // dereferencing an empty optional.
    for (int i = 0; i < 4; ++i) folders.push_back(readCountedString(body).value_or(u"?"));
    EXPECT_FALSE(body.failed());
    // Nothing may follow the fourth string, so the announced size covers exactly these four.
    EXPECT_EQ(body.remaining(), 0u);
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"/wall/MaterialFiles/", u"/wall/MaterialFiles/Video/",
                                                    u"/wall/MaterialFiles/Image/", u"/wall/MaterialFiles/Office/"}));
}

TEST(VideoDeviceProgram, GetsItsHeadBackFromTheHost) {
    Rig rig;
    const RawUdp device;
    const Bytes hello = peerMessage(kMainForward, 6000, kComponentVideoDevice);
    ASSERT_TRUE(rig.send(device, hello));
    const auto answer = device.receive(2s);
    ASSERT_TRUE(answer);
    // The expectation starts from the head that was sent and changes only sender and receiver, so
    // every other field must come back as it went out.
    auto expected = RMessageHead_Head::read(hello);
    expected->Sender_e16 = kComponentHost;
    expected->Recevier_e16 = kComponentVideoDevice;
    EXPECT_EQ(*answer, expected->bytes());
}

TEST(PlayerHeartbeat, ReachesItsHookWithTheWholeMessageAndSender) {
    platformtest::app();
    // Declared before the Rig and so destroyed after it: the poster below keeps a raw pointer to
    // this receiver.
    auto receiver = std::make_unique<platform::MessageReceiver>("test");
    // A heartbeat takes the same posted route as a wall command; runPortDelivery then runs the
    // delivery while the test pumps messages.
    receiver->table().route(kMsgWallCommand, [](platform::MessageEvent& e) { runPortDelivery(e); });
    Rig rig({}, [&](TQFW_Environment& e) {
        e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
            return platform::postMessage(target, m, w, l, std::move(payload));
        };
    });
    auto log = rig.hooks;
    ASSERT_TRUE(rig.manager->RegisterHeartbeat(kComponentMediaPlayer, kMessageHeadSize, [log](const RWallCommand& m) {
        // The hook and the test's copy() share this log, so the entry is added under its mutex.
        std::lock_guard lock(log->mutex);
        log->heartbeats.push_back({RMessageHead_Head::read(m.Data_pu8)->Sender_e16, m.Data_pu8,
                                   ntohs(m.PeerAddrIn_r.sin_port)});
    }));
    const RawUdp player;
    const Bytes heartbeat = peerMessage(kMainForward, 6004, kComponentMediaPlayer, testsupport::patternBytes(32));
    const Bytes foreign = peerMessage(kMainForward, 6004, kComponentMultiConsole);
    // The foreign message goes first from the same socket. Once the heartbeat has come through,
    // the foreign one has had its turn, which lets the UnknownPeer check at the end do without a
    // wait. No heartbeat is registered for its component, so it must not reach the hook.
    ASSERT_TRUE(rig.send(player, foreign));
    ASSERT_TRUE(rig.send(player, heartbeat));
    ASSERT_TRUE(platformtest::waitDelivering([&] { return !rig.hooks->copy(rig.hooks->heartbeats).empty(); }, 2s));
    const auto seen = rig.hooks->copy(rig.hooks->heartbeats);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sender, kComponentMediaPlayer);
    EXPECT_EQ(seen[0].data, heartbeat);
    EXPECT_EQ(seen[0].port, player.port());
    EXPECT_EQ(rig.manager->Stats().UnknownPeer, 1u);
}

// A command-port message that does not hold together.
struct BadCase {
    const char* name;
    Bytes datagram;
    // A pointer to member lets each row name the one counter it must raise; the test applies it to
    // a fresh Stats() on each poll.
    uint64_t CommandPortStats::*counter;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }


// Overwrites the head's size field, bytes 4 to 7 with the lowest byte first, and leaves the real
// length alone. A size of 40 is written as 28 00 00 00 in hex. The message must have at least
// eight bytes.
Bytes withSize(Bytes m, uint32_t size) {
    m[4] = size & 0xFF;
    m[5] = (size >> 8) & 0xFF;
    m[6] = (size >> 16) & 0xFF;
    m[7] = size >> 24;
    return m;
}

Bytes login() { return peerMessage(kMainSession, 0, kComponentControlServer); }
// The counterpart of withSize: the datagram gets longer while its size field keeps the old value.
Bytes grown(Bytes m, size_t extra) {
    m.resize(m.size() + extra, 0xAB);
    return m;
}

class BadDatagram : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDatagram, IsDroppedAndCounted) {
    const BadCase c = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.send(rig.server, c.datagram));
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().*c.counter == 1; }, 2s));
    // Checked after the counter has moved, so the 300 ms of silence begin when the datagram has
    // already been judged.
    EXPECT_FALSE(rig.server.receive(300ms));
    // Most rows are damaged logins, so one that slipped through would show here as a logged-in
    // server.
    EXPECT_FALSE(rig.manager->Logined_BXOG_b8p());
    // The port goes on answering what is whole.
    EXPECT_TRUE(rig.logIn(rig.server, kComponentControlServer));
}

// A claim larger than the datagram counts as Truncated, and bytes past the claim count as
// Oversized. The first row has 23 bytes, one short of a head; the second claims 40 with only a
// head sent; the third has 8 bytes more than it claims. The last row claims 25 bytes for a query
// sent without a body.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BadDatagram,
    ::testing::Values(BadCase{"ShorterThanAHead", [] { auto m = login(); m.resize(23); return m; }(),
                              &CommandPortStats::Truncated},
                      BadCase{"SizeBeyondTheDatagram", withSize(login(), 40), &CommandPortStats::Truncated},
                      BadCase{"BodyBeyondTheSize", grown(login(), 8), &CommandPortStats::Oversized},
                      BadCase{"WrongSign", [] { auto m = login(); m[1] = 0x4C; return m; }(),
                              &CommandPortStats::WrongSign},
                      BadCase{"QueryCutShort", withSize(peerMessage(kMainQuery, 471, kComponentControlServer), 25),
                              &CommandPortStats::Truncated}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptanceGate, WhileClosedEverythingIsDropped) {
    platformtest::app();
    auto receiver = std::make_unique<platform::MessageReceiver>("test");
    std::atomic<int> delivered{0};
    receiver->table().route(kMsgWallCommand, [&](platform::MessageEvent&) { ++delivered; });
    Rig rig({}, [&](TQFW_Environment& e) {
        e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
            return platform::postMessage(target, m, w, l, std::move(payload));
        };
    });
    std::atomic<bool> viewerFaceExists{false};
    // The condition is asked again as messages arrive, so the flag is atomic: the test flips it
    // while the port's thread may be reading it.
    rig.manager->AcceptanceConditions().add("viewer face", [&] { return viewerFaceExists.load(); });
    // A login, a query and a command, since the gate has to stop all three kinds and not just the
    // posted ones.
    const std::vector<Bytes> sent = {login(), peerMessage(kMainQuery, 471, kComponentControlServer),
                                     peerMessage(kMainCommand, 501, kComponentControlServer, Bytes(8, 1))};
    for (const auto& m : sent) ASSERT_TRUE(rig.send(rig.server, m));
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().GateClosed == sent.size(); }, 2s));
    EXPECT_FALSE(rig.server.receive(300ms));
    // Runs the full 300 ms on purpose: it pumps messages, so a command that had been posted would
    // be delivered and counted here.
    EXPECT_FALSE(platformtest::waitDelivering([&] { return delivered > 0; }, 300ms));
    EXPECT_FALSE(rig.manager->Logined_BXOG_b8p());
    // Opening the gate takes effect on the running port; nothing is restarted before the login.
    viewerFaceExists = true;
    EXPECT_TRUE(rig.logIn(rig.server, kComponentControlServer));
}

TEST(WallCommand, IsPostedToTheMainWindowAsACopyWithItsSender) {
    platformtest::app();
    auto receiver = std::make_unique<platform::MessageReceiver>("test");
    std::optional<RWallCommand> got;
    receiver->table().route(kMsgWallCommand, [&](platform::MessageEvent& e) {
        // Kept as a copy, so the checks below don't depend on how long the event's payload lives.
        if (auto* c = e.payloadAs<RWallCommand>()) got = *c;
    });
    Rig rig({}, [&](TQFW_Environment& e) {
        e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
            return platform::postMessage(target, m, w, l, std::move(payload));
        };
    });
    // A console's start-play command as the control server forwards it.
    const Bytes command = peerMessage(kMainCommand, 519, kComponentTouchConsole, testsupport::patternBytes(300));
    ASSERT_TRUE(rig.send(rig.server, command));
    ASSERT_TRUE(platformtest::waitDelivering([&] { return got.has_value(); }, 3s));
    // The payload is the whole datagram, head included, not just the 300 bytes of body.
    EXPECT_EQ(got->Data_pu8, command);
    // The address is that of the socket that sent the datagram, here the control server's,
    // although the head names the touch console as sender. Port and address are in network byte
    // order.
    EXPECT_EQ(ntohs(got->PeerAddrIn_r.sin_port), rig.server.port());
    EXPECT_EQ(ntohl(got->PeerAddrIn_r.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(rig.manager->Stats().Posted, 1u);
}

TEST(WallCommand, WithoutAPosterIsRefusedNotLost) {
    Rig rig;  // no main window wired
    ASSERT_TRUE(rig.send(rig.server, peerMessage(kMainCommand, 501, kComponentControlServer, Bytes(8, 0))));
    // With no poster wired the command is counted as Refused, so the failure can be seen in the
    // counters.
    EXPECT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().Refused == 1; }, 2s));
    EXPECT_EQ(rig.manager->Stats().Posted, 0u);
}

TEST(SubControllerWindow, LetsTheWorkAreaResetAndTheClipReleaseGoOut) {
    platformtest::app();
    CommandPortSettings s;
    // The process id keeps test runs at the same time from claiming each other's caption.
    s.subControllerCaption = "cmdport_test_qfw_" + std::to_string(::getpid());
    Rig rig(s);
    platform::MessageReceiver window("test");
    // The claim has to stay in scope: it stands for the sub-controller's window during the calls
    // below.
    auto presence = platform::WindowPresence::claim(s.subControllerCaption, &window);
    ASSERT_TRUE(presence);
    EXPECT_EQ(rig.manager->ClipCursorToQFW(), -1);  // not logged in
    ASSERT_TRUE(rig.logIn(rig.subController, kComponentSubController));
    // A notice that went out returns its length in bytes, 24 for a bare head; -1 above means
    // nothing was sent.
    EXPECT_EQ(rig.manager->RestartQFW_ResetWorkArea(), 24);
    rig.manager->DoClip(true);
    EXPECT_TRUE(rig.manager->Cliping_b8p());
    // Besides sending the notice this ends the clipping that DoClip(true) began, as the next check
    // shows.
    EXPECT_EQ(rig.manager->ClipCursorToQFW(), 24);
    EXPECT_FALSE(rig.manager->Cliping_b8p());
    const auto notices = rig.subController.receiveMany(2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], makeHead(kMainCommand, 545, kComponentHost, kComponentSubController).bytes());
    EXPECT_EQ(notices[1], makeHead(kMainCommand, 1901, kComponentHost, kComponentSubController).bytes());
}

TEST(Lifetime, DestroyingTheManagerEndsItsThreadAndPortAndClearsTheInstance) {
    // Other threads may already be alive, so the test compares with this count rather than with
    // zero.
    const int before = TThread::LiveCount();
    uint16_t port;
    {
        Rig rig;
        // Copied out because the manager is gone when the port is probed below.
        port = rig.manager->Settings().commandPort;
        EXPECT_EQ(TQFW_MessageManager::Instance(), rig.manager.get());
        EXPECT_EQ(rig.manager->BoundsRect_SubControlor_rp(), (common::TRect{0, 0, 1920, 1080}));
        rig.manager->DoClip(true);  // headless: the rounds keep going and say so once
        ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    }
    EXPECT_EQ(TQFW_MessageManager::Instance(), nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return TThread::LiveCount() <= before; }, 3s));
    const RawUdp probe;
    // Sending succeeds even with nobody listening, as UDP has no connection. The proof is the
    // missing answer to a login that a living port would have answered.
    EXPECT_TRUE(probe.sendTo(testsupport::loopbackAddress(port), peerMessage(kMainSession, 0, kComponentControlServer)));
    EXPECT_FALSE(probe.receive(300ms));
}

}  // namespace
