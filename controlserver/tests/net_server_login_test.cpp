// Console logins over real loopback connections.
#include <set>

#include "common/base/bytes.h"
#include "common/base/free_object_manager.h"
#include "controlserver/tests/net_server_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace csrvtest;
using testsupport::waitFor;

namespace {

// Adds nothing to the rig; it gives these tests a suite name of their own.
class Login : public NetServerRig {};

TEST_F(Login, WrongPasswordIsRefusedAndClosed) {
    auto s = connect();
    ASSERT_TRUE(s.sendAll(loginRequest(u"op", u"wrong")));
    const auto reply = readMessage(s, 3s);
    ASSERT_TRUE(reply);
    // A refusal is the bare 24-byte head; the result at offset 10 tells the console why it is
    // being closed.
    EXPECT_EQ(reply->size(), 24u);
    EXPECT_EQ(u32At(*reply, 4), 24u);
    EXPECT_EQ(u16At(*reply, 10), 2);  // refused
    EXPECT_EQ(u16At(*reply, 14), kComponentControlServer);
    EXPECT_EQ(u16At(*reply, 16), kComponentMultiConsole);
    EXPECT_TRUE(s.seesClose(5s));
    // The refused login must not have been registered either.
    EXPECT_TRUE(fakes.loginIds().empty());
}

TEST_F(Login, HostLinkDownGivesNoReplyAndCloses) {
    fakes.hostUp = false;
    auto s = connect();
    // The same name and password log in elsewhere in this file, so the host link is the sole
    // reason for the close.
    ASSERT_TRUE(s.sendAll(loginRequest(u"op", u"secret")));
    EXPECT_TRUE(s.seesEndOfStream(5s));
    EXPECT_TRUE(fakes.loginIds().empty());
}

// The host asks every few seconds whether its control server still answers:
// an answer, never a refused login in the counts or the log, also while the
// host link is down (the probe is how the host finds a server gone deaf).
TEST_F(Login, TheHostsLivenessProbeIsAnsweredAndIsNoLoginAttempt) {
    for (const bool hostUp : {true, false}) {
        fakes.hostUp = hostUp;
        auto s = connect();
        ASSERT_TRUE(s.sendAll(controlServerProbe()));
        const auto reply = readMessage(s, 3s);
        ASSERT_TRUE(reply) << "host link up: " << hostUp;
        EXPECT_EQ(reply->size(), 24u);
        EXPECT_TRUE(s.seesClose(5s));
    }
    EXPECT_EQ(server->stats().loginsRefused, 0u);
    // One probe with the host link up and one with it down, both answered and neither counted as
    // refused.
    EXPECT_EQ(server->stats().probesAnswered, 2u);
    EXPECT_TRUE(fakes.loginIds().empty());

    fakes.hostUp = true;
    auto console = connect();
    // A console with an empty name and password must still count as a refused login, so empty
    // credentials alone may not be taken for the probe.
    ASSERT_TRUE(console.sendAll(loginRequest(u"", u"")));
    ASSERT_TRUE(readMessage(console, 3s));
    EXPECT_EQ(server->stats().loginsRefused, 1u) << "a console's empty login is still one";
}

// full depends on sender and kind together: the multi console gets the long body for kinds 1 and 2
// but not for 0, and the touch console gets the short one even with kind 2.
struct ReplyForm {
    const char* name;
    uint16_t sender;
    uint8_t kind;
    bool full;
};

class LoginReply : public NetServerRig, public ::testing::WithParamInterface<ReplyForm> {};

// The body the consoles read: ids, rectangles (full form), kinds, colours, paths, MAC.
TEST_P(LoginReply, HasTheLayoutTheConsoleReads) {
    const auto form = GetParam();
    // Placed before the login, because the server sends this push right behind the reply.
    fakes.kept[320] = head(kMainQuery, 320, 30, kComponentHost);
    auto s = connect();
    ASSERT_TRUE(s.sendAll(loginRequest(u"op", u"secret", form.sender, form.kind)));
    const auto reply = readMessage(s, 3s);
    ASSERT_TRUE(reply);
    const Bytes& r = *reply;
    EXPECT_EQ(u32At(r, 4), r.size());
    EXPECT_EQ(r[3], form.kind);
    EXPECT_EQ(r[8], 0);  // ACK
    EXPECT_EQ(u16At(r, 10), 1);
    EXPECT_EQ(u16At(r, 14), kComponentControlServer);
    EXPECT_EQ(u16At(r, 16), form.sender);
    // The full form puts the 8-byte host id in front of the login id and 32 bytes of rectangles
    // behind it. That is 40 bytes more, which moves the kinds from 32 to 72.
    const size_t id = form.full ? 32 : 24;
    const size_t kinds = form.full ? 72 : 32;
    if (form.full) {
        EXPECT_EQ(u64At(r, 24), fakes.host.HostID_u64);
        // The rectangles are eight 32-bit numbers from 40 to 71; these two checks read the third
        // and the last.
        EXPECT_EQ(u32At(r, 48), 3840u);
        EXPECT_EQ(u32At(r, 68), 1080u);
    }
    const uint64_t loginId = u64At(r, id);
    EXPECT_NE(loginId, 0u);
    EXPECT_EQ(loginId >> 32, 0u);
    EXPECT_EQ(fakes.loginIds(), std::vector<uint64_t>{loginId});
    EXPECT_EQ(Bytes(r.begin() + kinds, r.begin() + kinds + 8), (Bytes{3, 4, 5, 1, 1, 6, 0, 0}));
    EXPECT_EQ(u32At(r, kinds + 8), 0x123456u);
    EXPECT_EQ(u32At(r, kinds + 12), 0x654321u);
    // Eight bytes of kinds and two 4-byte colours come first, so the texts start at 88 in the full
    // form and at 48 in the short one.
    common::ByteReader texts(std::span<const uint8_t>(r).subspan(kinds + 16));
    EXPECT_EQ(readCountedString(texts), u"1.2.3");
    // Each string carries its own length, so those not checked must still be read to reach the
    // next.
    for (int i = 0; i < 3; ++i) readCountedString(texts);
    EXPECT_EQ(readCountedString(texts), u"");  // no web list: an empty counted string
    readCountedString(texts);
    EXPECT_EQ(readCountedString(texts), u"teams");
    if (form.full) { EXPECT_EQ(readCountedString(texts), u"AA-BB-CC-DD-EE-FF"); }
    EXPECT_FALSE(texts.failed());
    // Nothing may be left over: an extra field at the end would fail here, even if all the known
    // ones were right.
    EXPECT_EQ(texts.remaining(), 0u);
    // The kept clock follows the reply.
    const auto clock = readMessage(s, 3s);
    ASSERT_TRUE(clock);
    EXPECT_EQ(u16At(*clock, 10), 320);
}

INSTANTIATE_TEST_SUITE_P(Forms, LoginReply,
                         ::testing::Values(ReplyForm{"MultiConsoleKind2", kComponentMultiConsole, 2, true},
                                           ReplyForm{"MultiConsoleKind1", kComponentMultiConsole, 1, true},
                                           ReplyForm{"MultiConsoleKind0", kComponentMultiConsole, 0, false},
                                           ReplyForm{"TouchConsole", kComponentTouchConsole, 2, false}),
                         testsupport::RowName{});

TEST_F(Login, IdsAreNonZeroUniqueAndNotSequential) {
    std::vector<testsupport::PlainStream> streams;
    // A set drops duplicates, so six entries at the end prove six different ids. It also sorts
    // them for the step count.
    std::set<uint64_t> ids;
    for (int i = 0; i < 6; ++i) {
        streams.push_back(connect());
        const uint64_t id = login(streams.back());
        ASSERT_NE(id, 0u);
        EXPECT_EQ(id >> 32, 0u);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 6u);
    int steps = 0;
    // Six sorted ids have five gaps. Ids handed out by a plain counter would make all five equal
    // to 1, so at least one larger gap is asked for.
    for (auto it = std::next(ids.begin()); it != ids.end(); ++it) steps += (*it - *std::prev(it) == 1);
    EXPECT_LT(steps, 5);
}

TEST_F(Login, ReadyMarksTheLoginAndSendsThePlayerList) {
    auto s = connect();
    const uint64_t id = login(s);
    ASSERT_NE(id, 0u);
    // A bare head without the login id, so the server has to know from the connection whose login
    // is ready.
    ASSERT_TRUE(s.sendAll(head(kMainSession, 4, 24)));
    EXPECT_TRUE(waitFor([&] { return fakes.readyIds() == std::vector<uint64_t>{id}; }, 3s));
}

TEST_F(Login, ASecondLoginOnTheSameConnectionIsRefused) {
    auto s = connect();
    ASSERT_NE(login(s), 0u);
    ASSERT_TRUE(s.sendAll(loginRequest(u"op", u"secret")));
    const auto reply = readMessage(s, 3s);
    ASSERT_TRUE(reply);
    // Refused although name and password are right; the first login stays the only one registered.
    EXPECT_EQ(u16At(*reply, 10), 2);
    EXPECT_EQ(fakes.loginIds().size(), 1u);
}

}  // namespace
