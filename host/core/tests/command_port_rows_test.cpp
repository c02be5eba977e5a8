// Rows that later parts register with a running command port: their messages
// reach the main thread as owned copies, over real UDP.
#include <gtest/gtest.h>

#include <thread>

#include "common/base/window_messages.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/tests/command_port_rig.h"
#include "platform/tests/test_app.h"
#include "testsupport/row_name.h"

using namespace cmdtest;

namespace {

// Checks that handlers registered on a running command port get whole messages as copies on the
// main thread, and that other messages are counted and dropped. A datagram goes from a plain
// socket to the port's listener, is posted through postToMainWindow to a receiver in the test's
// event loop, and ends in a recorder that appends to seen. Deliveries need that loop to run, so
// cases wait for them with waitDelivering; the port's counters are polled with a plain wait.
constexpr uint16_t kClockStatus = 320;  // the LED clock program's 34-byte state report
constexpr size_t kClockStatusBytes = 34;
constexpr size_t kMediaHeartbeatBytes = 56;

// The thread is noted inside the handler, so a case can tell where the delivery ran.
struct Seen {
    RWallCommand message;
    std::thread::id thread;
};

// A command port whose main window is this test's event loop.
struct RowsRig {
    RowsRig() {
        platformtest::app();
        receiver = std::make_unique<platform::MessageReceiver>("test");
        receiver->table().route(kMsgWallCommand, [this](platform::MessageEvent& e) {
            // A posted message that is not a port delivery is counted instead; the cases expect
            // that count to stay 0.
            if (!runPortDelivery(e)) ++wallCommands;
        });
        // The poster is put in place through the rig's adjust hook, which runs before the manager
        // is built from the environment.
        port = std::make_unique<Rig>(CommandPortSettings{}, [this](TQFW_Environment& e) {
            e.postToMainWindow = [target = receiver.get()](int m, int64_t w, int64_t l, auto payload) {
                return platform::postMessage(target, m, w, l, std::move(payload));
            };
        });
    }
    // Appends without a lock, which holds as long as deliveries run on the thread that reads seen.
    PortMessageHandler recorder() {
        return [this](const RWallCommand& m) { seen.push_back({m, std::this_thread::get_id()}); };
    }
    bool registerBoth() {
        return port->manager->RegisterQuery(kClockStatus, kClockStatusBytes, recorder()) &&
               port->manager->RegisterHeartbeat(kComponentMediaPlayer, kMediaHeartbeatBytes, recorder());
    }
    bool sendAndDeliver(const RawUdp& from, const Bytes& m) {
        // Taken before the send, so that the wait ends on a new delivery and not on one already
        // recorded.
        const size_t before = seen.size();
        return port->send(from, m) && platformtest::waitDelivering([&] { return seen.size() > before; }, 3s);
    }

    std::unique_ptr<platform::MessageReceiver> receiver;
    // Declared after the receiver and so destroyed before it: the poster holds a bare pointer to
    // the receiver.
    std::unique_ptr<Rig> port;
    std::vector<Seen> seen;  // main thread only
    int wallCommands = 0;
};

Bytes clockStatus(size_t bytes = kClockStatusBytes) {
    // The head takes 24 bytes, so 34 leaves a 10-byte body and 24 an empty one. A smaller number
    // would wrap around, as size_t has no negative values.
    return peerMessage(kMainQuery, kClockStatus, kComponentLedClock, testsupport::patternBytes(bytes - 24));
}
Bytes mediaHeartbeat(size_t bytes = kMediaHeartbeatBytes, uint16_t sender = kComponentMediaPlayer) {
    return peerMessage(kMainForward, 6004, sender, testsupport::patternBytes(bytes - 24));
}

TEST(PortRows, RegisteredWhileThePortRunsReachTheMainThreadAsCopies) {
    RowsRig rig;
    ASSERT_TRUE(rig.port->manager->CommandPortActive_b8p());
    const RawUdp clock, player;
    // Before the parts exist their messages are counted and dropped.
    ASSERT_TRUE(rig.port->send(clock, clockStatus()));
    ASSERT_TRUE(rig.port->send(player, mediaHeartbeat()));
    // Both early datagrams must be used up before the rows exist. One still under way would be
    // delivered after registration and upset the counts below.
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.port->manager->Stats().Unrouted == 2; }, 2s));

    ASSERT_TRUE(rig.registerBoth());
    ASSERT_TRUE(rig.sendAndDeliver(clock, clockStatus()));
    ASSERT_TRUE(rig.sendAndDeliver(player, mediaHeartbeat()));
    ASSERT_EQ(rig.seen.size(), 2u);
    // The message is built a second time for comparison, so the handler must have received the
    // whole datagram, head included.
    EXPECT_EQ(rig.seen[0].message.Data_pu8, clockStatus());
    EXPECT_EQ(ntohs(rig.seen[0].message.PeerAddrIn_r.sin_port), clock.port());
    EXPECT_EQ(rig.seen[1].message.Data_pu8, mediaHeartbeat());
    EXPECT_EQ(ntohs(rig.seen[1].message.PeerAddrIn_r.sin_port), player.port());
    for (const Seen& s : rig.seen) EXPECT_EQ(s.thread, std::this_thread::get_id()) << "not on the main thread";
    EXPECT_EQ(rig.port->manager->Stats().Posted, 2u);
    EXPECT_EQ(rig.wallCommands, 0);
}

// What the listener drops once the rows exist; a whole message still goes through after each.
struct DropCase {
    const char* name;
    Bytes message;
    // A pointer to a member, so that a row can name the counter it expects to rise.
    uint64_t CommandPortStats::*counter;
};

class PortRowDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(PortRowDrop, IsCountedAndReachesNoPart) {
    const DropCase c = GetParam();
    RowsRig rig;
    ASSERT_TRUE(rig.registerBoth());
    const RawUdp peer;
    ASSERT_TRUE(rig.port->send(peer, c.message));
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.port->manager->Stats().*c.counter == 1; }, 2s));
    // A good message sent after the dropped one shows that the listener goes on. With seen at 1
    // afterwards, the dropped one was not delivered ahead of it.
    ASSERT_TRUE(rig.sendAndDeliver(peer, clockStatus()));
    EXPECT_EQ(rig.seen.size(), 1u);
    EXPECT_EQ(rig.wallCommands, 0);
}

// The short rows lie just below the registered sizes, 33 of 34 and 55 of 56 bytes. A console's
// heartbeat counts as an unknown peer, while a player without a row counts as unrouted.
INSTANTIATE_TEST_SUITE_P(
    Messages, PortRowDrop,
    ::testing::Values(
        DropCase{"QueryNoPartTakes", peerMessage(kMainQuery, 321, kComponentLedClock), &CommandPortStats::Unrouted},
        DropCase{"QueryOneByteShort", clockStatus(kClockStatusBytes - 1), &CommandPortStats::Short},
        DropCase{"QueryHeadOnly", clockStatus(24), &CommandPortStats::Short},
        DropCase{"HeartbeatOfAnUnregisteredPlayer", mediaHeartbeat(56, kComponentPicturePlayer),
                 &CommandPortStats::Unrouted},
        DropCase{"HeartbeatOneByteShort", mediaHeartbeat(kMediaHeartbeatBytes - 1), &CommandPortStats::Short},
        DropCase{"HeartbeatOfAConsole", mediaHeartbeat(56, kComponentMultiConsole), &CommandPortStats::UnknownPeer}),
    testsupport::RowName());

TEST(PortRows, OneOwnerPerMessageAndNoneForThePortsOwn) {
    RowsRig rig;
    auto& port = *rig.port->manager;
    ASSERT_TRUE(rig.registerBoth());
    EXPECT_FALSE(port.RegisterQuery(kClockStatus, kClockStatusBytes, rig.recorder())) << "second owner";
    EXPECT_FALSE(port.RegisterHeartbeat(kComponentMediaPlayer, 56, rig.recorder())) << "second owner";
    for (uint16_t own : {471, 473, 475}) EXPECT_FALSE(port.RegisterQuery(own, 24, rig.recorder())) << own;
    EXPECT_FALSE(port.RegisterQuery(330, 23, rig.recorder())) << "shorter than a head";
    EXPECT_FALSE(port.RegisterQuery(330, 24, nullptr)) << "no handler";
    // The same sub type is accepted after two refusals, so a refused registration does not claim
    // it.
    EXPECT_TRUE(port.RegisterQuery(330, 24, rig.recorder()));
    EXPECT_FALSE(port.RegisterHeartbeat(kComponentMultiConsole, 24, rig.recorder())) << "no player";
    EXPECT_FALSE(port.RegisterHeartbeat(30003, 24, rig.recorder())) << "below the players";
    EXPECT_FALSE(port.RegisterHeartbeat(30019, 24, rig.recorder())) << "above the players";
    // Both ends of the player range, 30004 and 30018, are accepted; 30003 and 30019 just outside
    // were refused above.
    EXPECT_TRUE(port.RegisterHeartbeat(30004, 24, rig.recorder()));
    EXPECT_TRUE(port.RegisterHeartbeat(30018, 24, rig.recorder()));
}

// Without a poster the copy is refused and counted, never lost silently.
TEST(PortRows, WithoutAMainWindowTheCopyIsRefused) {
    // Built without the adjust hook, so postToMainWindow stays as the environment's default leaves
    // it.
    Rig rig;
    ASSERT_TRUE(rig.manager->RegisterQuery(kClockStatus, kClockStatusBytes, [](const RWallCommand&) {}));
    ASSERT_TRUE(rig.send(rig.server, clockStatus()));
    EXPECT_TRUE(testsupport::waitFor([&] { return rig.manager->Stats().Refused == 1; }, 2s));
    EXPECT_EQ(rig.manager->Stats().Posted, 0u);
}

}  // namespace
