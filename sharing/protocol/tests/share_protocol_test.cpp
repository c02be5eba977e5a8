#include "sharing/protocol/share_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/row_name.h"

namespace {

using namespace sharing;

// Bytes from hex text ("57 4B 12 ..."); blanks are only for reading.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

// --- golden bytes ----------------------------------------------------------

TEST(ShareProtocol, SearchAndAnnouncementGolden) {
    const auto search = makeSearch(40000);
    EXPECT_EQ(search, hex("57 4B 12 00 18 00 00 00  01 01 ED 01 01 00 34 75 35 75 00 00 40 9C 00 00"));

    const auto head = RMessageHead_Head::read(search);
    ASSERT_TRUE(head);
    const auto bytes = makeAnnouncement(*head, 0x0102030405060708ull, "10.200.0.1").bytes();
    auto expected = hex("57 4B 12 00 28 01 00 00  00 01 E1 00 01 00 35 75 34 75 00 00 40 9C 00 00") +
                    hex("08 07 06 05 04 03 02 01  21 30 00 00 00 00 00 00") + hex("31 30 2E 32 30 30 2E 30 2E 31") +
                    zeros(246);
    ASSERT_EQ(bytes.size(), kAnnouncementSize);
    EXPECT_EQ(bytes, expected);

    const auto back = RMessage_Announcement::read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Info_r.ID_u64, 0x0102030405060708ull);
    EXPECT_EQ(back->Info_r.Port_Cmd_u16, kPortControl);
    EXPECT_EQ(back->Info_r.IP_ac8, "10.200.0.1");
    EXPECT_FALSE(RMessage_Announcement::read(std::span(bytes).first(295)));
}

TEST(ShareProtocol, AnnouncedAddressKeepsItsNul) {
    const auto head = RMessageHead_Head::read(makeSearch(1));
    const auto bytes = makeAnnouncement(*head, 1, std::string(300, 'a')).bytes();
    ASSERT_EQ(bytes.size(), kAnnouncementSize);
    EXPECT_EQ(bytes[24 + 16 + 255], 0);
    EXPECT_EQ(RMessage_Announcement::read(bytes)->Info_r.IP_ac8.size(), 255u);
}

TEST(ShareProtocol, LoginAndAcceptGolden) {
    const auto login = makeLogin(0, 0x1122334455667788ull, 0xAABBull, u"Ann", 40001);
    const auto bytes = login.bytes();
    const auto expected = hex("57 4B 12 00 70 00 00 00  01 00 00 00 01 00 34 75 35 75 00 00 41 9C 00 00") +
                          zeros(8) + hex("88 77 66 55 44 33 22 11  BB AA 00 00 00 00 00 00") +
                          hex("41 00 6E 00 6E 00") + zeros(58);
    ASSERT_EQ(bytes.size(), kSharerLoginSize);
    EXPECT_EQ(bytes, expected);

    const auto read = RMessage_SharerLogin::read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name_ac16, u"Ann");
    EXPECT_EQ(read->Head_r.Value_n32 & 0xFFFF, 40001);

    const auto accept = makeLoginAccepted(*read, 77, 5).bytes();
    const auto acceptExpected = hex("57 4B 12 01 70 00 00 00  00 00 01 00 01 00 35 75 34 75 00 00 41 9C 00 00") +
                                hex("4D 00 00 00 00 00 00 00  88 77 66 55 44 33 22 11  05 00 00 00 00 00 00 00") +
                                hex("41 00 6E 00 6E 00") + zeros(58);
    EXPECT_EQ(accept, acceptExpected);
    EXPECT_FALSE(RMessage_SharerLogin::read(std::span(bytes).first(111)));
}

TEST(ShareProtocol, CastDesktopGolden) {
    RCastDesktopInfo info;
    info.YKFC_ID_u64 = 1;
    info.Sharer_ID_u64 = 2;
    info.Viewer_ID_u64 = 3;
    info.Context_u64 = 4;
    info.Port_u16 = kPortData;
    info.FrameRate_u8 = 30;
    info.StreamIndex_n8 = kLevelRefused;
    info.PicWidth_u16 = 1280;
    info.PicHeight_u16 = 720;
    const auto bytes =
        makeCastDesktop(kSubShareRequest, kComponentShareReceiver, kComponentSharingSender, info, 0, 1).bytes();
    const auto expected = hex("57 4B 12 00 40 00 00 00  01 04 60 09 01 00 35 75 34 75 00 00 00 00 00 00") +
                          hex("01 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00") +
                          hex("03 00 00 00 00 00 00 00  04 00 00 00 00 00 00 00") + hex("22 30 1E 80 00 05 D0 02");
    EXPECT_EQ(bytes, expected);

    const auto read = RMessage_CastDesktop::read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Info_r.StreamIndex_n8, kLevelRefused);
    EXPECT_EQ(read->Info_r.PicWidth_u16, 1280);

    const auto answer = makeCastAnswer(*read, kSubShareAccept).bytes();
    EXPECT_EQ(std::vector(answer.begin(), answer.begin() + 24),
              hex("57 4B 12 01 40 00 00 00  00 04 61 09 01 00 34 75 35 75 00 00 00 00 00 00"));
    EXPECT_TRUE(std::equal(answer.begin() + 24, answer.end(), bytes.begin() + 24));
}

TEST(ShareProtocol, CastDesktopOtherThanSixtyFourReadsAsNothing) {
    auto bytes = makeCastDesktop(kSubShareStop, 1, 2, {}).bytes();
    EXPECT_FALSE(RMessage_CastDesktop::read(std::span(bytes).first(63)));
    bytes[4] = 65;
    bytes.push_back(0);
    EXPECT_FALSE(RMessage_CastDesktop::read(bytes));
    bytes = makeCastDesktop(kSubShareStop, 1, 2, {}).bytes();
    bytes[9] = 2;  // MainType
    EXPECT_FALSE(RMessage_CastDesktop::read(bytes));
}

TEST(ShareProtocol, HeartbeatGolden) {
    const auto bytes = makeHeartMsg(0x1234).bytes();
    EXPECT_EQ(bytes, hex("57 4B 12 01 20 00 00 00  01 09 74 17 01 00 34 75 36 75 00 00 00 00 00 00") +
                         hex("34 12 00 00 00 00 00 00"));
    EXPECT_EQ(RScreencaster_HeartMsg::read(bytes)->SharerHWND_u64, 0x1234u);
}

TEST(ShareProtocol, SharerListGolden) {
    RSharerListEntry a{0x0A, true, 0x0100000A, u"PC"};
    RSharerListEntry b{123, false, 0, u""};
    const auto bytes = makeSharerList({a, b}).bytes();
    const auto expected = hex("57 4B 12 01 50 00 00 00  00 01 CC 00 01 00 35 75 36 75 00 00 02 00 00 00") +
                          hex("0A 00 00 00 00 00 00 00  01  0A 00 00 01") + hex("06 00 50 00 43 00 00 00") +
                          hex("06 00 31 00 30 00 00 00") + hex("7B 00 00 00 00 00 00 00  00  00 00 00 00") +
                          hex("02 00 00 00") + hex("08 00 31 00 32 00 33 00 00 00");
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 24u + (13 + 8 + 8) + (13 + 4 + 10));

    const auto read = RMessage_SharerList::read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Entries, (std::vector{a, b}));

    const auto empty = makeSharerList({}).bytes();
    EXPECT_EQ(empty, hex("57 4B 12 01 18 00 00 00  00 01 CC 00 01 00 35 75 36 75 00 00 00 00 00 00"));
    ASSERT_TRUE(RMessage_SharerList::read(empty));
    EXPECT_TRUE(RMessage_SharerList::read(empty)->Entries.empty());
}

TEST(ShareProtocol, ViewerQueryAnswerAndShareStoppedGolden) {
    const auto query = makeViewerQuery();
    EXPECT_EQ(query, hex("57 4B 12 00 18 00 00 00  01 01 EE 01 00 00 35 75 36 75 00 00 00 00 00 00"));

    const auto answer = makeViewerAnswer(*RMessageHead_Head::read(query), 9, 0x5000001).bytes();
    EXPECT_EQ(answer, hex("57 4B 12 01 30 00 00 00  00 01 EE 01 00 00 36 75 35 75 00 00 00 00 00 00") +
                          hex("09 00 00 00 00 00 00 00  01 00 00 05 00 00 00 00") + zeros(8));
    const auto back = RMessage_ViewerAnswer::read(answer);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ViewerID_u64, 9u);
    EXPECT_EQ(back->ViewerWindow_u64, 0x5000001u);
    EXPECT_FALSE(RMessage_ViewerAnswer::read(std::span(answer).first(47)));

    const auto stopped = makeShareStopped(9, 0x5000001, 77).bytes();
    EXPECT_EQ(stopped, hex("57 4B 12 00 30 00 00 00  01 02 08 02 01 00 35 75 36 75 00 00 00 00 00 00") +
                           hex("09 00 00 00 00 00 00 00  01 00 00 05 00 00 00 00  4D 00 00 00 00 00 00 00"));
    EXPECT_EQ(RMessage_ShareStopped::read(stopped)->SharerID_u64, 77u);
}

TEST(ShareProtocol, HostShareCommandGolden) {
    const auto bytes = makeHostShareCommand(kSubHostStart, 5, 6, 42).bytes();
    EXPECT_EQ(bytes, hex("57 4B 12 00 40 00 00 00  01 02 21 03 01 00 36 75 35 75 00 00 00 00 00 00") +
                         hex("05 00 00 00 00 00 00 00  06 00 00 00 00 00 00 00") + zeros(16) +
                         hex("06 00 34 00 32 00 00 00"));
    const auto read = RHostShareCommand::read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->SharerID_u64, 42u);
    EXPECT_EQ(read->ViewerWindow_u64, 6u);
}

TEST(ShareProtocol, HostShareCommandIdRules) {
    auto bytes = makeHostShareCommand(kSubHostStart, 5, 6, 42).bytes();
    bytes[58] = 'x';  // "x2": not a number
    EXPECT_EQ(RHostShareCommand::read(bytes)->SharerID_u64, 0u);
    bytes[56] = 2;  // a length below 3 counts as empty
    EXPECT_EQ(RHostShareCommand::read(bytes)->SharerID_u64, 0u);
    bytes[56] = 7;  // odd
    EXPECT_FALSE(RHostShareCommand::read(bytes));
    bytes[56] = 0x40;  // past the message
    EXPECT_FALSE(RHostShareCommand::read(bytes));
    EXPECT_FALSE(RHostShareCommand::read(std::span(bytes).first(57)));
}

TEST(ShareProtocol, RemoteMouseFromViewerInputGolden) {
    // 555 as the control server sends it: login id at 24, viewer id at 32, RMouseEvent at 40.
    auto input = hex("57 4B 12 02 48 00 00 00  00 02 2B 02 00 00 3F 75 3E 75 02 00 00 00 00 00") +
                 hex("AA 00 00 00 00 00 00 00  07 00 00 00 00 00 00 00");
    for (int i = 0; i < 32; ++i) input.push_back(static_cast<uint8_t>(0xC0 + i));
    const auto m = makeRemoteInput(input, 12345);
    ASSERT_TRUE(m);
    const auto bytes = m->bytes();
    // L = 2 x 5 + 2 = 12; size 90 + 12.
    auto expected = hex("57 4B 12 02 66 00 00 00  00 02 28 03 00 00 3F 75 34 75 02 00 00 00 00 00") +
                    hex("07 00 00 00 00 00 00 00") + zeros(24) + hex("0C 00") +
                    hex("31 32 33 34 35 00 00 00 00 00 00 00");
    expected.insert(expected.end(), input.begin() + 40, input.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 58u + 12 + 32);

    const auto back = RMessage_RemoteInput::read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->SharerID_text, "12345");
    EXPECT_EQ(back->ViewerID_u64, 7u);
    EXPECT_EQ(back->Event, std::vector(input.begin() + 40, input.end()));
}

TEST(ShareProtocol, RemoteKeyIsSizedAsMouse) {
    auto input = hex("57 4B 12 00 38 00 00 00  00 02 2C 02 00 00 3F 75 3E 75 41 00 00 00 00 00") + zeros(8) +
                 hex("08 00 00 00 00 00 00 00");
    for (int i = 0; i < 16; ++i) input.push_back(static_cast<uint8_t>(0xD0 + i));
    const auto bytes = makeRemoteInput(input, 7)->bytes();
    // L = 4; the key record at 62, then 16 unused bytes.
    ASSERT_EQ(bytes.size(), 94u);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 809);
    EXPECT_EQ(bytes[56], 4);
    EXPECT_EQ(std::vector(bytes.begin() + 58, bytes.begin() + 62), hex("37 00 00 00"));
    EXPECT_EQ(std::vector(bytes.begin() + 62, bytes.begin() + 78), std::vector(input.begin() + 40, input.end()));
    EXPECT_EQ(std::vector(bytes.begin() + 78, bytes.end()), zeros(16));
    EXPECT_EQ(RMessage_RemoteInput::read(bytes)->Event, std::vector(input.begin() + 40, input.end()));

    EXPECT_FALSE(makeRemoteInput(std::span(input).first(55), 7));  // shorter than a key message
    input[10] = 0x2D;                                              // 557
    EXPECT_FALSE(makeRemoteInput(input, 7));
}

TEST(ShareProtocol, RemoteInputLengthMustMatchSize) {
    auto bytes = makeRemoteInput(hex("57 4B 12 00 48 00 00 00  00 02 2B 02 00 00 3F 75 3E 75 00 00 00 00 00 00") +
                                     zeros(48),
                                 1)
                     ->bytes();
    ASSERT_TRUE(RMessage_RemoteInput::read(bytes));
    bytes[56] = 6;  // the event would start past where Size_u32 puts it
    EXPECT_FALSE(RMessage_RemoteInput::read(bytes));
    bytes[56] = 0xFF, bytes[57] = 0xFF;
    EXPECT_FALSE(RMessage_RemoteInput::read(bytes));
    bytes[56] = 4, bytes[57] = 0;
    EXPECT_FALSE(RMessage_RemoteInput::read(std::span(bytes).first(bytes.size() - 1)));
}

// --- level rule ------------------------------------------------------------

struct LevelRow {
    const char* name;
    int width, height;
    std::optional<int8_t> level;
};

class LevelRule : public ::testing::TestWithParam<LevelRow> {};

TEST_P(LevelRule, GivesLevel) {
    const auto& row = GetParam();
    EXPECT_EQ(levelForWindow(row.width, row.height), row.level);
}

INSTANTIATE_TEST_SUITE_P(Rows, LevelRule,
                         ::testing::Values(LevelRow{"w1025", 1025, 100, 0}, LevelRow{"w1024", 1024, 768, 1},
                                           LevelRow{"w705", 705, 400, 1}, LevelRow{"w704", 704, 704, 2},
                                           LevelRow{"tall1025", 100, 1025, 0}, LevelRow{"hd", 1280, 720, 0},
                                           LevelRow{"svga", 800, 600, 1}, LevelRow{"vga", 640, 480, 2},
                                           LevelRow{"empty", 0, 0, std::nullopt},
                                           LevelRow{"noHeight", 800, 0, std::nullopt},
                                           LevelRow{"negative", -5, 600, std::nullopt}),
                         testsupport::RowName());

// --- 204 list: whole or nothing --------------------------------------------

struct ListRow {
    const char* name;
    std::vector<uint8_t> bytes;
    bool reads;
};

std::vector<uint8_t> listHead(uint32_t size, int32_t count) {
    auto h = makeShareHead(kMainQuery, kSubSharerList, kComponentShareReceiver, kComponentHost, size, 1, 0);
    h.Value_n32 = count;
    return h.bytes();
}

// One entry: id 5, name by its raw length field and bytes, id text raw.
std::vector<uint8_t> entry(const std::vector<uint8_t>& name, const std::vector<uint8_t>& idText) {
    return hex("05 00 00 00 00 00 00 00  00  00 00 00 00") + name + idText;
}

std::vector<uint8_t> withHead(int32_t count, const std::vector<uint8_t>& body) {
    return listHead(static_cast<uint32_t>(24 + body.size()), count) + body;
}

const auto kId5 = hex("04 00 35 00 00 00");
const auto kName1 = hex("04 00 41 00 00 00");

std::vector<ListRow> listRows() {
    return {
        {"sound", withHead(1, entry(kName1, kId5)), true},
        {"emptyName", withHead(1, entry(hex("02 00 00 00"), kId5)), true},
        {"twoEntries", withHead(2, entry(kName1, kId5) + entry(kName1, kId5)), true},
        {"countAboveEntries", withHead(2, entry(kName1, kId5)), false},
        {"countFarAbove", withHead(0x7FFFFFFF, entry(kName1, kId5)), false},
        {"countNegative", withHead(-1, entry(kName1, kId5)), false},
        {"bytesBehindEntries", withHead(1, entry(kName1, kId5) + hex("00")), false},
        {"nameLength0", withHead(1, entry(hex("00 00"), kId5)), false},
        {"nameLength1", withHead(1, entry(hex("01 00 41"), kId5)), false},
        {"nameLengthOdd", withHead(1, entry(hex("05 00 41 00 00 00 00"), kId5)), false},
        {"nameLengthFFFF", withHead(1, entry(hex("FF FF 41 00 00 00"), kId5)), false},
        {"idNotDecimal", withHead(1, entry(kName1, hex("04 00 78 00 00 00"))), false},
        {"idOtherNumber", withHead(1, entry(kName1, hex("04 00 36 00 00 00"))), false},
        {"idEmpty", withHead(1, entry(kName1, hex("02 00 00 00"))), false},
        {"sizeBeyondData", listHead(200, 1) + entry(kName1, kId5), false},
        {"sizeBelowHead", listHead(20, 0), false},
        {"truncatedEntry", withHead(1, hex("05 00 00 00 00 00 00 00 00")), false},
    };
}

class SharerListTable : public ::testing::TestWithParam<ListRow> {};

TEST_P(SharerListTable, ReadsWholeOrNothing) {
    const auto& row = GetParam();
    const auto read = RMessage_SharerList::read(row.bytes);
    ASSERT_EQ(read.has_value(), row.reads);
    if (read) {
        EXPECT_EQ(static_cast<int32_t>(read->Entries.size()), read->Head_r.Value_n32);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SharerListTable, ::testing::ValuesIn(listRows()), testsupport::RowName());

TEST(ShareProtocol, DecimalIdText) {
    EXPECT_EQ(parseDecimal(u"18446744073709551615"), UINT64_MAX);
    EXPECT_FALSE(parseDecimal(u"18446744073709551616"));
    EXPECT_FALSE(parseDecimal(u""));
    EXPECT_FALSE(parseDecimal(u"-1"));
    EXPECT_FALSE(parseDecimal(u"1 "));
    EXPECT_EQ(decimalText(UINT64_MAX), "18446744073709551615");
}

}  // namespace
