/*
 * Checks the team codec, the walk over a received team list, the commands that carry a team to the
 * control server, and the texts shown for team items. Encoded teams are built in memory, joined or
 * damaged at chosen bytes, and decoded again, so no host or connection is needed. The layout the
 * tests lean on is a 24-byte head with the total size at offset 4, then the counted name, then the
 * items. List tests check that damage in a later team leaves the earlier ones intact.
 */
#include <gtest/gtest.h>

#include "common/base/message.h"
#include "console/multi/cases/cycle_teams.h"
#include "console/multi/cases/tests/case_fixtures.h"

namespace console {
namespace {

using cases_test::team;
using Bytes = std::vector<uint8_t>;

// Each encoded team carries its own size, so teams are joined without padding or separators, and
// the decoder has to step by those sizes.
Bytes backToBack(const std::vector<viewers::RViewerCycleTeam>& teams) {
    Bytes out;
    for (const auto& t : teams) {
        const auto e = viewers::encodeTeam(t);
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

TEST(TeamList, TwoTeamsBackToBackDecodeFieldForField) {
    // The two items of this team must differ, or a decoder that read the first one twice would
    // still pass.
    auto a = team(11, u"Lobby", 2);
    a.Items_t[1].Head_r.Port_u16 = 3;
    a.Items_t[1].Name_pc16 = u"second";
    // An id with its high half set shows a cut to 32 bits: it would come back as 1.
    const auto b = team(0xFFFFFFFF00000001ull, u"Hall", 1);
    const auto teams = decodeTeamList(2, backToBack({a, b}));
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_EQ(teams[0], a);
    EXPECT_EQ(teams[1], b);
}

TEST(TeamList, CountZeroOrNoBytesGiveNoTeams) {
    // The bytes hold a whole team here, so it is the count alone that must stop the walk, for zero
    // as for a negative number.
    EXPECT_TRUE(decodeTeamList(0, backToBack({team(1, u"x", 1)})).empty());
    EXPECT_TRUE(decodeTeamList(-5, backToBack({team(1, u"x", 1)})).empty());
    EXPECT_TRUE(decodeTeamList(3, {}).empty());
}

TEST(TeamList, ASecondTeamRunningPastTheBodyKeepsTheFirst) {
    auto bytes = backToBack({team(1, u"first", 1), team(2, u"second", 2)});
    // One byte short, the second team's stored size reaches past the end of the body, while the
    // first team is still whole.
    bytes.resize(bytes.size() - 1);
    const auto teams = decodeTeamList(2, bytes);
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0].TeamID_u64, 1u);
}

TEST(TeamList, ACountAboveTheTeamsEndsAtTheLast) {
    // The count is an upper limit taken from a message; the end of the bytes has to end the walk,
    // and the huge value must not decide how much is read.
    const auto teams = decodeTeamList(INT32_MAX, backToBack({team(1, u"a", 0), team(2, u"b", 1)}));
    ASSERT_EQ(teams.size(), 2u);
}

TEST(TeamList, AStoredSizeOfTheHeadAloneEndsTheWalk) {
    auto bytes = backToBack({team(1, u"a", 1), team(2, u"b", 1)});
    // The encoded length of the first team is the offset at which the second begins; its size
    // field lies 4 bytes further on.
    const size_t second = viewers::encodeTeam(team(1, u"a", 1)).size();
    for (int i = 0; i < 4; ++i) bytes[second + 4 + i] = i == 0 ? 24 : 0;  // Size 24: no team fits
    EXPECT_EQ(decodeTeamList(2, bytes).size(), 1u);
}

// A team whose name field declares another length than its text holds.
Bytes teamWithName(uint16_t declared, std::u16string_view text) {
    common::ByteWriter w;
    w.u32(viewers::kCycleTeamMagic);
    // Holds the place of the size, which is known only once the name has been written and is
    // patched in at offset 4 below.
    w.u32(0);
    w.u64(5);
    w.u16(0);
    w.u16(0);
    w.u32(0);
    w.u16(declared);
    // Writes as many 16-bit units as the declared byte length covers, padding with zeros or
    // cutting the text. For "abc", 20 bytes give three letters and seven zeros; for "abcdef", 6
    // bytes give "abc".
    for (size_t i = 0; i * 2 < declared; ++i) w.u16(i < text.size() ? text[i] : 0);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

TEST(TeamList, ANameFieldLargerThanItsTextKeepsTheTextUpToItsNul) {
    const auto teams = decodeTeamList(1, teamWithName(20, u"abc"));
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0].TeamName_pc16, u"abc");
}

TEST(TeamList, ANameFieldSmallerThanItsTextCutsTheText) {
    // 6 bytes: two characters and the place of a NUL, which holds a third.
    const auto teams = decodeTeamList(1, teamWithName(6, u"abcdef"));
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0].TeamName_pc16, u"abc");
}

// The encoder and decoder are static, so using them must leave the manager's own list untouched,
// which the last three checks confirm.
TEST(TeamManager, CodecAsTheHostsAndTheListStaysEmpty) {
    TViewerCycleTeamManager m;
    const auto t = team(9, u"T", 0);
    const size_t size = TViewerCycleTeamManager::GetSize_EncodeTeam(&t);
    // With a one-letter name: 24 for the head, 2 for the name's length, 2 for the letter and 2 for
    // its NUL make 30.
    EXPECT_EQ(size, 2 * 1 + 28u);  // no items: 2n + 28
    EXPECT_EQ(TViewerCycleTeamManager::GetSize_EncodeTeam(nullptr), 0u);
    auto zeroId = t;
    // A zero id marks a team that cannot be encoded, so its size is 0, as for a null pointer.
    zeroId.TeamID_u64 = 0;
    EXPECT_EQ(TViewerCycleTeamManager::GetSize_EncodeTeam(&zeroId), 0u);
    // The filler differs from zero so that even a partly written head would show.
    Bytes small(size - 1, 0xAA);
    EXPECT_EQ(TViewerCycleTeamManager::Encode_Team(&t, small), 0u);
    EXPECT_EQ(small, Bytes(size - 1, 0xAA)) << "nothing is written into a buffer too small";
    Bytes whole(size);
    ASSERT_EQ(TViewerCycleTeamManager::Encode_Team(&t, whole), size);
    EXPECT_EQ(TViewerCycleTeamManager::Decode_TeamData(whole), t);
    // The first 24 bytes are the head alone; without the name field the team must be refused.
    EXPECT_FALSE(TViewerCycleTeamManager::Decode_TeamData(std::span(whole).first(24)));
    // Flips one bit of the magic number that opens the team.
    whole[0] ^= 1;
    EXPECT_FALSE(TViewerCycleTeamManager::Decode_TeamData(whole));
    EXPECT_EQ(m.TeamCount(), 0u);
    EXPECT_FALSE(m.Get_Team(0));
    EXPECT_FALSE(m.Get_TeamByID(9));
}

TEST(TeamCommands, LayoutsBehindTheLoginId) {
    const uint64_t login = 0x1122334455667788ull;
    const auto t = team(0xABCDEF, u"Team", 2);
    for (uint16_t sub : {kTeamNew, kTeamChanged}) {
        const auto c = teamCommand(sub, login, t);
        // The team starts at byte 32: 24 bytes of message head, then 8 of login id. A command of
        // exactly 32 bytes would carry no team.
        ASSERT_GT(c.size(), 32u);
        const auto h = RMessageHead_Head::read(c);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->MainType_e8, kMainCommand);
        EXPECT_EQ(h->SubType_e16, sub);
        EXPECT_EQ(h->Sender_e16, kComponentMultiConsole);
        EXPECT_EQ(h->Recevier_e16, kComponentControlServer);
        EXPECT_EQ(h->Head_r.Size_u32, c.size());
        common::ByteReader r{std::span(c).subspan(24, 8)};
        EXPECT_EQ(r.u64(), login);
        EXPECT_EQ(viewers::Decode_TeamData(std::span(c).subspan(32)), t);
    }
    // A team that cannot be encoded must give no command at all, not a head without a team.
    EXPECT_TRUE(teamCommand(kTeamNew, login, team(0, u"none", 1)).empty());

    const auto del = deleteTeamCommand(login, kAllTeams);
    // 24 for the head, 8 for the login id and 8 for the team id.
    ASSERT_EQ(del.size(), 40u);
    EXPECT_EQ(RMessageHead_Head::read(del)->SubType_e16, kTeamDelete);
    common::ByteReader d{std::span(del).subspan(32)};
    EXPECT_EQ(d.u64(), kAllTeams);

    const auto stop = stopTeamCycleCommand(login, 77);
    // Eight bytes longer than a delete command, because a word of all ones stands between the
    // login id and the team id.
    ASSERT_EQ(stop.size(), 48u);
    EXPECT_EQ(RMessageHead_Head::read(stop)->SubType_e16, kTeamStopCycle);
    common::ByteReader s{std::span(stop).subspan(32)};
    EXPECT_EQ(s.u64(), ~uint64_t(0));
    EXPECT_EQ(s.u64(), 77u);
}

// The accepted range is 1 to 2^64 - 2. All ones is refused although it fits 64 bits, and the next
// number up must be refused as an overflow instead of wrapping to 0.
TEST(TeamIdText, ZeroAllOnesAndNoNumberAreRefused) {
    EXPECT_EQ(teamIdOfText(u"18446744073709551614"), 18446744073709551614ull);
    EXPECT_EQ(teamIdOfText(u"1"), 1u);
    for (const char16_t* refused : {u"0", u"18446744073709551615", u"18446744073709551616", u"", u"-1", u"12a", u" 5"})
        EXPECT_FALSE(teamIdOfText(refused)) << std::string(refused, refused + std::char_traits<char16_t>::length(refused));
}

viewers::RViewerCycleTeam_ItemInfo itemOf(uint8_t mainKind, uint16_t subKind, std::u16string host,
                                          std::u16string name = {}) {
    viewers::RViewerCycleTeam_ItemInfo i;
    i.Head_r.PlayKind_r.MainKind_u8 = mainKind;
    i.Head_r.PlayKind_r.SubKind_u16 = subKind;
    i.Head_r.PlaySeconds_u32 = 12;
    i.Host_pc16 = std::move(host);
    i.Name_pc16 = std::move(name);
    return i;
}

TEST(TeamItemShown, EachKindReadsAsTheItemsListShowsIt) {
    // Sharers are found by id and cameras by id plus channel; the two cameras share one id, so
    // only the channel, 2 or 4, tells them apart.
    const std::vector<RDesktopSharer> sharers{{u"S-1", u"Front desk", u"10.0.0.5"}};
    const std::vector<RCameraChannel> cameras{{123456789012ull, 3, 2, 0, u"10.0.0.9", u"Gate"},
                                              {123456789012ull, 3, 4, 0, u"10.0.0.9", u"Yard"}};
    auto video = itemOf(0, 0, u"/wall/Depot/Video/a.mp4");
    video.Head_r.Volume_u8 = 30;
    const auto v = shownTeamItem(video, sharers, cameras);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ItemKind_u8, 0);
    EXPECT_TRUE(v->CanSound_b8);
    EXPECT_TRUE(v->Sound_b8);
    EXPECT_EQ(v->Content_s16, u"a.mp4");
    EXPECT_EQ(v->Context_s16, u"/wall/Depot/Video/a.mp4");
    EXPECT_EQ(v->PlayTime_u32, 12u);

    const auto web = shownTeamItem(itemOf(2, 0x0101, u"http://x", u"Site"), sharers, cameras);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->ItemKind_u8, 2);
    EXPECT_EQ(web->SubKind_u8, 1);
    EXPECT_EQ(web->Content_s16, u"Site\r\nhttp://x");

    EXPECT_EQ(shownTeamItem(itemOf(3, 2, u"C:\\d\\x.xls"), sharers, cameras)->ItemKind_u8, 5);
    EXPECT_EQ(shownTeamItem(itemOf(3, 2, u"C:\\d\\x.xls"), sharers, cameras)->Content_s16, u"x.xls");
    EXPECT_EQ(shownTeamItem(itemOf(4, 30004, u"S-1"), sharers, cameras)->Content_s16, u"Front desk");
    // An unknown sharer still yields an item, with empty content; an unknown main kind, as in the
    // last check, yields none.
    EXPECT_EQ(shownTeamItem(itemOf(4, 30004, u"S-2"), sharers, cameras)->Content_s16, u"");

    // For a camera the host text holds the id in digits and the port field holds the channel.
    auto camera = itemOf(6, 3, u"123456789012");
    camera.Head_r.Port_u16 = 4;
    EXPECT_EQ(shownTeamItem(camera, sharers, cameras)->Content_s16, u"Yard\r\n10.0.0.9 [4]");
    camera.Head_r.Port_u16 = 5;
    EXPECT_EQ(shownTeamItem(camera, sharers, cameras)->Content_s16, u"") << "no channel 5 is listed";
    EXPECT_FALSE(shownTeamItem(itemOf(9, 0, u"?"), sharers, cameras));
}

// Only CR LF counts as a line break. Text without one gives an empty result, not the whole text,
// so a bare address is not taken for a name.
TEST(FirstLine, TextBeforeTheFirstLineBreakOrNothing) {
    EXPECT_EQ(firstLineOf(u"Name\r\nhttp://a\r\nmore"), u"Name");
    EXPECT_EQ(firstLineOf(u"http://a"), u"");
    EXPECT_EQ(firstLineOf(u"Name\nhttp://a"), u"");
}

}  // namespace
}  // namespace console
