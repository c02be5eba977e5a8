// Players registering with the host link over loopback, their heartbeats,
// the commands sent on to them and their end.
#include <gtest/gtest.h>

#include "controlserver/tests/host_link_rig.h"
#include "testsupport/row_name.h"

using namespace csrv;
using namespace csrvtest;

namespace {

// Writes the two 64-bit ids first and the counted UTF-16 text last. The registry test reads the
// same three fields in the same order out of the relayed list, after each entry's kind and index.
Bytes registrationBody(uint64_t window, uint64_t viewer, std::u16string_view context) {
    common::ByteWriter w;
    w.u64(window);
    w.u64(viewer);
    writeCountedString(w, context);
    return w.take();
}

// The index travels in the 32-bit value of the head, not in the body. The ack byte decides whether
// a web player is answered at all.
Bytes registration(uint16_t subType, uint16_t kind, uint64_t window, uint64_t viewer, std::u16string_view context,
                   uint16_t index = 0, uint8_t ack = 1) {
    return message(kMainQuery, subType, kind, registrationBody(window, viewer, context), index, 0, ack);
}

// A console command sent on to a player: viewer id at 40.
Bytes playerCommand(uint16_t subType, uint64_t viewer, int32_t value32 = 0) {
    // Three 64-bit fields after the 24-byte head put the viewer id at 24 + 16 = 40.
    common::ByteWriter body;
    body.u64(1);  // login id
    body.u64(0);
    body.u64(viewer);
    return message(kMainCommand, subType, kComponentHost, body.take(), value32);
}

// One row of expectations per registration type. indexInReply is set just for the kinds whose
// reply must repeat the index the player sent.
struct FirstRegistration {
    std::string name;
    uint16_t subType;
    uint16_t kind;
    uint8_t ack;
    bool answered;
    bool indexInReply;
};
class PlayerRegistration : public ::testing::TestWithParam<FirstRegistration> {};

TEST_P(PlayerRegistration, AddsTheEntryAnswersAsTheKindDoesAndSendsTheList) {
    const auto& row = GetParam();
    HostLinkRig rig;
    auto link = rig.loggedIn();
    ASSERT_TRUE(rig.toLink(rig.player, registration(row.subType, row.kind, 77, 900, u"clip.mp4", 3, row.ack)));
    // The relayed list shows that the player was entered, also in the row where no reply will
    // come.
    ASSERT_TRUE(rig.waitRelayed(1));
    // Silence can only be shown by waiting, so the unanswered row uses a short timeout to keep the
    // run quick.
    const auto reply = rig.player.receive(row.answered ? 2s : 300ms);
    ASSERT_EQ(reply.has_value(), row.answered);
    if (reply) {
        ASSERT_EQ(reply->size(), 32u);
        const auto head = RMessageHead_Head::read(*reply);
        EXPECT_EQ(head->Sender_e16, kComponentControlServer);
        EXPECT_EQ(head->Recevier_e16, row.kind);
        EXPECT_EQ(head->Head_r.Size_u32, 32u);
        // The reply is the 24-byte head plus one 64-bit entry id, 32 bytes in all. The id must be
        // non-zero and fit in the lower 32 bits.
        const uint64_t id = *u64At(*reply, 24);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(id >> 32, 0u);
        if (row.indexInReply) {
            EXPECT_EQ(head->Value_n32 & 0xFFFF, 3);
        }
    }
    const Bytes list = rig.relayedNow()[0];
    const auto head = RMessageHead_Head::read(list);
    EXPECT_EQ(head->SubType_e16, 218);
    EXPECT_EQ(head->Head_r.Version_u8, 18);
    EXPECT_EQ(head->Value_n32, 1);
    // Head 24, then the fixed part of the entry: kind 2, index 2, window 8, viewer 8 and text
    // count 4, again 24. "clip.mp4" adds 8 characters of 2 bytes, so the list has 64 bytes.
    EXPECT_EQ(list.size(), 24u + 24u + 2u * 8u);
    common::ByteReader r(std::span<const uint8_t>(list).subspan(24));
    EXPECT_EQ(r.u16(), row.kind);
    // Every row sends index 3, but types 478 and 479 are listed with index 0; the others keep the
    // 3.
    EXPECT_EQ(r.u16(), row.subType == 478 || row.subType == 479 ? 0 : 3);
    EXPECT_EQ(r.u64(), 77u);
    EXPECT_EQ(r.u64(), 900u);
    EXPECT_EQ(readCountedString(r), u"clip.mp4");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlayerRegistration,
    ::testing::Values(FirstRegistration{"Media", 478, kComponentMediaPlayer, 1, true, false},
                      FirstRegistration{"WebWithAck", 479, kComponentWebPlayer, 1, true, false},
                      FirstRegistration{"WebWithoutAck", 479, kComponentWebPlayer, 0, false, false},
                      FirstRegistration{"Office", 480, kComponentOfficePlayer, 1, true, false},
                      FirstRegistration{"Kind30020", 491, kComponentPlayer30020, 1, true, true},
                      FirstRegistration{"Kind30021", 492, kComponentPlayer30021, 1, true, true}),
    testsupport::RowName{});

TEST(PlayerRegistry, SecondMediaRegistrationGetsNoAnswerAndChangesNothing) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    rig.toLink(rig.player, registration(478, kComponentMediaPlayer, 77, 900, u"a.mp4"));
    ASSERT_TRUE(rig.player.receive(2s));
    // Another window and file, but the same kind and viewer 900 as the first, which makes it a
    // duplicate. The entry count stays at 1 and no second list goes out.
    rig.toLink(rig.player, registration(478, kComponentMediaPlayer, 78, 900, u"b.mp4"));
    EXPECT_FALSE(rig.player.receive(400ms));
    EXPECT_EQ(rig.relayedNow().size(), 1u);
    EXPECT_EQ(link->Players().Count(), 1u);
    EXPECT_NE(link->Players().PlayerListMessage(), Bytes{});
}

TEST(PlayerRegistry, MalformedRegistrationIsDropped) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    Bytes cutShort = registration(478, kComponentMediaPlayer, 77, 900, u"a.mp4");
    // 36 bytes leave 12 for the body: the whole window id and half of the viewer id.
    cutShort.resize(36);
    // The size field starts at byte 4. It has to agree with the shortened datagram, so that the
    // body is what fails to read and not the declared length. The full message is 54 bytes, so its
    // low byte is enough.
    cutShort[4] = 36;
    rig.toLink(rig.player, cutShort);
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Stats().Malformed == 1; }, 3s));
    EXPECT_EQ(link->Players().Count(), 0u);
}

TEST(PlayerRegistry, OfficePlayerGetsItsCommandsAndPageChangesAreRelayed) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    rig.toLink(rig.player, registration(480, kComponentOfficePlayer, 77, 900, u"deck.pptx", 1));
    ASSERT_TRUE(rig.player.receive(2s));
    // Commands come from a socket of their own, so what rig.player receives was sent on by the
    // link.
    testsupport::PlainDatagramSocket hostSide;
    rig.toLink(hostSide, playerCommand(755, 900));
    const auto command = rig.player.receive(2s);
    ASSERT_TRUE(command);
    // The command went in with 48 bytes and reaches the office player as the bare 24-byte head,
    // with size, sender and receiver rewritten to match.
    EXPECT_EQ(command->size(), 24u);
    const auto head = RMessageHead_Head::read(*command);
    EXPECT_EQ(head->SubType_e16, 755);
    EXPECT_EQ(head->Head_r.Size_u32, 24u);
    EXPECT_EQ(head->Recevier_e16, kComponentOfficePlayer);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);

    rig.toLink(hostSide, playerCommand(755, 901));  // no player in that viewer
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Stats().UnknownPlayer == 1; }, 3s));

    common::ByteWriter page;
    page.u64(0);  // the player's entry id
    page.u64(900);
    auto pageMessage = message(kMainQuery, 270, kComponentOfficePlayer, page.take());
    // Sets the low byte of the 16-bit value; the high byte stays 0, so the page reads as 6.
    pageMessage[18] = 6;  // Value_n16: the page
    rig.toLink(rig.player, pageMessage);
    // The first relayed message is the list from the registration, the second is the page change.
    // The entry's index moves from the registered 1 to 6.
    ASSERT_TRUE(rig.waitRelayed(2));
    EXPECT_EQ(link->Find_Player(kComponentOfficePlayer, 900)->CurrentIndex_u16, 6);
    EXPECT_EQ(RMessageHead_Head::read(rig.relayedNow()[1])->Recevier_e16, kComponentTouchConsole);
}

TEST(PlayerRegistry, WebPlayerGetsCommandsAfterItsFirstHeartbeat) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    // Ack 0 means no reply to wait for, so the relayed list is the sign that the entry exists.
    // Find_Player is dereferenced further down and relies on that.
    rig.toLink(rig.player, registration(479, kComponentWebPlayer, 77, 900, u"http://wall/", 0, 0));
    ASSERT_TRUE(rig.waitRelayed(1));
    testsupport::PlainDatagramSocket hostSide;
    const Bytes command = playerCommand(517, 900);
    rig.toLink(hostSide, command);
    EXPECT_FALSE(rig.player.receive(300ms)) << "no address before its heartbeat";
    common::ByteWriter beat;
    beat.u64(0);  // the player's entry id
    beat.u64(900);
    rig.toLink(rig.player, message(kMainForward, 6004, kComponentWebPlayer, beat.take()));
    // The command may only be repeated once the heartbeat has been handled, otherwise it could
    // overtake it and be lost like the first one.
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Find_Player(kComponentWebPlayer, 900)->HasAddress_b8; }, 3s));
    rig.toLink(hostSide, command);
    // Unlike the office player, the web player gets the command byte for byte, body included.
    EXPECT_EQ(rig.player.receive(2s), command);
}

TEST(PlayerRegistry, ClosedOrQuitPlayersLeaveAndTheConsolesGetTheList) {
    HostLinkRig rig;
    auto link = rig.loggedIn();
    rig.toLink(rig.player, registration(478, kComponentMediaPlayer, 77, 900, u"a.mp4"));
    rig.toLink(rig.player, registration(480, kComponentOfficePlayer, 78, 901, u"b.pptx"));
    ASSERT_TRUE(rig.waitRelayed(2));
    {
        // The link's watchdog looks at closedWindows while the test runs, so the set is changed
        // under the rig's mutex.
        std::lock_guard lock(rig.mutex);
        rig.closedWindows.insert(78);
    }
    // Window 78 belongs to the office player in viewer 901, so the media player in viewer 900 is
    // the one left.
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Players().Count() == 1; }, 3s)) << "the watchdog drops it";
    ASSERT_TRUE(rig.waitRelayed(3));
    EXPECT_EQ(RMessageHead_Head::read(rig.relayedNow()[2])->Value_n32, 1);

    testsupport::PlainDatagramSocket hostSide;
    // Same body layout as playerCommand: login id, a zero, then the viewer at 40.
    common::ByteWriter quit;
    quit.u64(1);
    quit.u64(0);
    quit.u64(900);
    rig.toLink(hostSide, message(kMainCommand, 600, kComponentHost, quit.take()));
    ASSERT_TRUE(testsupport::waitFor([&] { return link->Players().Count() == 0; }, 3s));
    ASSERT_TRUE(rig.waitRelayed(4));
    // When the last player leaves, a list is still sent, with a count of 0, so the consoles can
    // clear theirs.
    EXPECT_EQ(RMessageHead_Head::read(rig.relayedNow()[3])->Value_n32, 0);
}

}  // namespace
