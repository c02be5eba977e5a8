// Commands and queries of a logged-in console: what reaches the host, the
// players and the remote views, and what the console gets back.
#include "controlserver/tests/net_server_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace csrvtest;
using testsupport::waitFor;

namespace {

using Commands = LoggedInRig;

struct Forwarded {
    const char* name;
    uint16_t subType;
};

class Forward : public Commands, public ::testing::WithParamInterface<Forwarded> {};

TEST_P(Forward, ReachesTheHostUnchangedButTheReceiver) {
    loginNow();
    auto m = withLogin(kMainCommand, GetParam().subType, 64, id);
    // Starts at 32 to leave what withLogin wrote alone. Each filler byte equals its own index, so
    // a lost or shifted byte would show in the comparison.
    for (size_t i = 32; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(stream.sendAll(m));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    // Changed in the expected copy only after sending. Comparing the whole message then proves
    // that no byte besides the receiver differs.
    putU16(m, 16, kComponentHost);
    EXPECT_EQ(fakes.hostMessages()[0], m);
}

INSTANTIATE_TEST_SUITE_P(Rows, Forward,
                         ::testing::Values(Forwarded{"Activate501", 501}, Forwarded{"Split504", 504},
                                           Forwarded{"CaseShow515", 515}, Forwarded{"Play519", 519},
                                           Forwarded{"ScreensOff549", 549}, Forwarded{"DeviceReload855", 855},
                                           Forwarded{"Clock1000", 1000}, Forwarded{"ClockLine1002", 1002},
                                           Forwarded{"ClockColour1003", 1003}, Forwarded{"Weather1050", 1050},
                                           Forwarded{"WeatherColour1053", 1053}, Forwarded{"Weather1055", 1055}),
                         testsupport::RowName{});

TEST_F(Commands, SubTypesOutsideTheTablesAreSkipped) {
    loginNow();
    // Nothing can be waited for when a message is skipped, so a forwarded 501 follows these on the
    // same stream. Once it has arrived, the ones ahead of it have been dealt with.
    for (const uint16_t sub : {502, 516, 521, 528, 536, 613, 1006, 1056})
        ASSERT_TRUE(stream.sendAll(withLogin(kMainCommand, sub, 40, id)));
    ASSERT_TRUE(stream.sendAll(withLogin(kMainCommand, 501, 40, id)));
    ASSERT_TRUE(waitFor([&] { return !fakes.hostMessages().empty(); }, 3s));
    // One message, and it is the 501: had any of the eight gone through, it would have come first.
    EXPECT_EQ(fakes.hostMessages().size(), 1u);
    EXPECT_EQ(u16At(fakes.hostMessages()[0], 10), 501);
}

TEST_F(Commands, NewViewerIdIsAnsweredAndForwarded) {
    loginNow();
    auto m = withLogin(kMainCommand, 505, 64, id);
    m[8] = 1;  // ACK: the console wants the id
    ASSERT_TRUE(stream.sendAll(m));
    const auto answer = readMessage(stream, 3s);
    ASSERT_TRUE(answer);
    // The 24-byte head and the new 8-byte id, nothing more.
    ASSERT_EQ(answer->size(), 32u);
    EXPECT_EQ(u16At(*answer, 14), kComponentControlServer);
    EXPECT_EQ(u16At(*answer, 16), kComponentTouchConsole);
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    // Console and host must get the same number, or they would speak of different viewers.
    EXPECT_EQ(u64At(fakes.hostMessages()[0], 24), u64At(*answer, 24));
}

// keptPush is the sub-type under which the host's push is held, query the one the console asks
// with. loginIdInside picks the request form: 32 bytes with the login id, or the bare 24-byte
// head.
struct Kept {
    const char* name;
    uint16_t query;
    uint16_t keptPush;
    bool loginIdInside;
};

class KeptAnswer : public Commands, public ::testing::WithParamInterface<Kept> {};

TEST_P(KeptAnswer, SendsTheKeptPushWhole) {
    const auto row = GetParam();
    Bytes pushed = head(kMainQuery, row.keptPush, 60, kComponentHost);
    // Marks the very end, so an answer cut short would not match.
    pushed.back() = 0x7E;
    fakes.kept[row.keptPush] = pushed;
    loginNow();
    ASSERT_TRUE(stream.sendAll(row.loginIdInside ? withLogin(kMainQuery, row.query, 32, id)
                                                 : head(kMainQuery, row.query, 24)));
    const auto answer = readMessage(stream, 3s);
    ASSERT_TRUE(answer);
    // Compared whole, head included: the console gets the host's own message and not one built
    // anew.
    EXPECT_EQ(*answer, pushed);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptAnswer,
                         ::testing::Values(Kept{"PreviewCases484", 484, 202, true},
                                           Kept{"DeviceStates482", 482, 252, false},
                                           Kept{"OnlineDevices483", 483, 250, false}),
                         testsupport::RowName{});

// Query connections are side connections: they present the login id.
TEST_F(Commands, LanguageAndLimitWallOnASideConnection) {
    loginNow();
    // This connection never logs in itself; the id from the first one, carried in each request,
    // speaks for it.
    auto side = connect();
    ASSERT_TRUE(side.sendAll(withLogin(kMainQuery, 470, 32, id)));
    const auto language = readMessage(side, 3s);
    ASSERT_TRUE(language);
    ASSERT_EQ(language->size(), 28u);
    // An answer has its own sub-type: query 470 is answered by 220, and 471 further down by 219.
    EXPECT_EQ(u16At(*language, 10), 220);
    EXPECT_EQ(u32At(*language, 20), 2u);
    EXPECT_EQ(u32At(*language, 24), 2052u);
    ASSERT_TRUE(side.sendAll(withLogin(kMainQuery, 471, 32, id)));
    const auto limit = readMessage(side, 3s);
    ASSERT_TRUE(limit);
    ASSERT_EQ(limit->size(), 40u);
    EXPECT_EQ(u16At(*limit, 10), 219);
    EXPECT_EQ(u16At(*limit, 18), 1);
    // The width and height limits are the last eight bytes of the 40.
    EXPECT_EQ(u32At(*limit, 32), 1920u);
    EXPECT_EQ(u32At(*limit, 36), 1080u);
}

TEST_F(Commands, DeviceListGoesToTheHostFromTheServer) {
    loginNow();
    // A bare head without a login id: it comes on the logged-in connection itself.
    auto m = head(kMainQuery, 253, 40);
    ASSERT_TRUE(stream.sendAll(m));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    // Unlike the commands in Forward, here the sender is rewritten as well as the receiver.
    EXPECT_EQ(u16At(fakes.hostMessages()[0], 14), kComponentControlServer);
    EXPECT_EQ(u16At(fakes.hostMessages()[0], 16), kComponentHost);
}

// size and viewerAt describe what the console sends, sentSize what the player gets. Seek610 goes
// in as 56 bytes with the viewer id at 48 and comes out as 32: the head and the eight bytes of the
// position. value32 goes to offset 20.
struct PlayerCase {
    const char* name;
    uint16_t subType;
    uint32_t size;
    size_t viewerAt;
    uint16_t kind;
    int32_t value32;
    uint16_t receiver;
    size_t sentSize;
};

class Player : public Commands, public ::testing::WithParamInterface<PlayerCase> {};

TEST_P(Player, GetsItsShortCommand) {
    const auto row = GetParam();
    loginNow();
    auto m = head(kMainCommand, row.subType, row.size);
    putU64(m, 24, 0x0102030405060708ull);  // seek position or speed bytes
    putU64(m, row.viewerAt, 0xABCD);
    // For sub-type 757 this number picks the player kind: 30020 here must come out both as the
    // kind and as the receiver. The other rows leave it 0.
    putI32(m, 20, row.value32);
    ASSERT_TRUE(stream.sendAll(m));
    ASSERT_TRUE(waitFor([&] { return fakes.playerSends().size() == 1; }, 3s));
    const auto sent = fakes.playerSends()[0];
    EXPECT_EQ(sent.kind, row.kind);
    EXPECT_EQ(sent.viewer, 0xABCDu);
    ASSERT_EQ(sent.message.size(), row.sentSize);
    // The length field has to name the shortened size, not the one the console sent.
    EXPECT_EQ(u32At(sent.message, 4), row.sentSize);
    EXPECT_EQ(u16At(sent.message, 16), row.receiver);
    // 517 is passed on at its full 64 bytes with the control server still as receiver, so the
    // checks for shortened commands leave it out.
    if (row.subType != 517) { EXPECT_EQ(u16At(sent.message, 14), kComponentControlServer); }
    // A 24-byte command has nothing behind its head to compare. For Speed611 this covers bytes 24
    // to 27, for Seek610 bytes 24 to 31.
    if (row.sentSize > 24 && row.subType != 517) {
        EXPECT_EQ(Bytes(sent.message.begin() + 24, sent.message.end()),
                  Bytes(m.begin() + 24, m.begin() + static_cast<long>(row.sentSize)));
    }
}

// Each row but WebPage517 loses 24 bytes on the way, the viewer id and the 16 bytes before it: 56
// becomes 32, 52 becomes 28, 48 becomes 24.
INSTANTIATE_TEST_SUITE_P(
    Rows, Player,
    ::testing::Values(PlayerCase{"Seek610", 610, 56, 48, kComponentMediaPlayer, 0, kComponentMediaPlayer, 32},
                      PlayerCase{"Speed611", 611, 52, 44, kComponentMediaPlayer, 0, kComponentMediaPlayer, 28},
                      PlayerCase{"Pause612", 612, 48, 40, kComponentMediaPlayer, 0, kComponentMediaPlayer, 24},
                      PlayerCase{"Stop615", 615, 48, 40, kComponentMediaPlayer, 0, kComponentMediaPlayer, 24},
                      PlayerCase{"Slide755", 755, 48, 40, kComponentOfficePlayer, 0, kComponentOfficePlayer, 24},
                      PlayerCase{"Kind30020", 757, 48, 40, 30020, 30020, 30020, 24},
                      PlayerCase{"Kind30021", 757, 48, 40, 30021, 30021, 30021, 24},
                      PlayerCase{"WebPage517", 517, 64, 40, kComponentWebPlayer, 0, kComponentControlServer, 64}),
    testsupport::RowName{});

TEST_F(Commands, APlayerCommandTooShortForItsViewerIdIsDropped) {
    loginNow();
    // A seek has its viewer id at 48 to 55, so 48 bytes end just where the id should begin. The
    // 501 behind it shows that the message was passed over and the connection still works.
    ASSERT_TRUE(stream.sendAll(head(kMainCommand, 610, 48)));
    ASSERT_TRUE(stream.sendAll(withLogin(kMainCommand, 501, 40, id)));
    ASSERT_TRUE(waitFor([&] { return fakes.hostMessages().size() == 1; }, 3s));
    EXPECT_TRUE(fakes.playerSends().empty());
}

}  // namespace
