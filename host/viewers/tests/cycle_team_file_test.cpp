// Cycle team files: the encoding's layout, and that a damaged team file costs
// only that team.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/base/record_store.h"
#include "host/core/start/host_paths.h"
#include "host/viewers/cases/cycle_team_file.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

using testsupport::at;

// Encodes cycle teams, checks the bytes at fixed offsets, and sends them through the decoder and
// the folder's files. The builders item(), cameraItem(), team() and mixedTeam() supply the values.
// The damage tests take one good encoding, spoil it with cutTo() or set(), and expect the decoder
// to refuse it while the teams beside it still load. put() copies over bytes already there, so the
// buffer must reach past the offset by the value's size.
template <class T>
void put(std::vector<uint8_t>& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

const platform::Log& testLog() {
    static const platform::Log log{"teams-test"};
    return log;
}

// The sub kind is derived from the main kind, so kind 6 carries 0x4106. A mix-up between the two
// fields or between the two bytes of the sub kind then shows in the offset checks.
RViewerCycleTeam_ItemInfo item(uint8_t mainKind, uint32_t seconds, std::u16string host, std::u16string name) {
    RViewerCycleTeam_ItemInfo i;
    i.Head_r.PlayKind_r = {1, mainKind, static_cast<uint16_t>(0x4100 + mainKind)};
    i.Head_r.PlaySeconds_u32 = seconds;
    i.Host_pc16 = std::move(host);
    i.Name_pc16 = std::move(name);
    return i;
}

// Each number here differs from its neighbours, and the wide ones differ byte by byte, so a
// swapped field or byte order cannot pass unnoticed.
RViewerCycleTeam_ItemInfo cameraItem() {
    auto i = item(6, 0x01020304, u"rtsp://camera/7", u"Gate");
    auto& h = i.Head_r;
    h.Port_u16 = 0x1516;
    h.Volume_u8 = 77;
    h.Sound_b8 = true;
    h.Idle_u8 = 9;
    h.BakBool_b8 = true;
    h.BakValue_u16 = 0x2122;
    h.User_r = {u"admin", std::u16string(kUserCheckCharacters, u'p')};  // a full array keeps no NUL
    return i;
}

// The viewer count is 3 rather than 0, so the layout test can tell a written count from blank
// bytes.
RViewerCycleTeam team(uint64_t id, std::u16string name, std::vector<RViewerCycleTeam_ItemInfo> items) {
    RViewerCycleTeam t;
    t.TeamID_u64 = id;
    t.ViewerCount_u16 = 3;
    t.TeamName_pc16 = std::move(name);
    t.Items_t = std::move(items);
    return t;
}

RViewerCycleTeam mixedTeam() {
    return team(0xA1A2A3A4A5A6A7A8ULL, u"Lobby",
                {item(0, 10, u"/video/news.mp4", u"News"), item(1, 5, u"/pictures/sky.png", u""),
                 item(2, 30, u"http://weather.local/", u"Weather"), cameraItem()});
}

TEST(CycleTeamFile, RoundTripsItemsOfEveryKindThroughItsFile) {
    testsupport::ScratchDir scratch;
    const auto dir = hostpaths::cycleTeamDir(scratch.path());
    const auto t = mixedTeam();
    ASSERT_TRUE(saveCycleTeam(dir, t, testLog()));  // makes the folder
    // The file is named by the ID in unsigned decimal. This ID has its top bit set, so a signed
    // conversion would give a name with a minus sign.
    EXPECT_TRUE(std::filesystem::exists(dir / "11647051513882650536.ifm"));
    EXPECT_EQ(Decode_TeamData(encodeTeam(t)), t);
    const auto loaded = loadCycleTeams(dir, testLog());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], t);
    EXPECT_EQ(loadCycleTeam(dir, t.TeamID_u64, testLog()), t);
}

TEST(CycleTeamFile, TeamAndItemBytesSitAtTheirOffsets) {
    const auto t = team(0x1112131415161718ULL, u"T", {cameraItem()});
    const auto b = encodeTeam(t);
    ASSERT_EQ(b.size(), GetSize_EncodeTeam(t));
    EXPECT_EQ(at<uint32_t>(b, 0), kCycleTeamMagic);
    EXPECT_EQ(at<uint32_t>(b, 4), b.size());
    EXPECT_EQ(at<uint64_t>(b, 8), t.TeamID_u64);
    EXPECT_EQ(at<uint16_t>(b, 16), 1);
    EXPECT_EQ(at<uint16_t>(b, 18), 3);
    EXPECT_EQ(at<uint32_t>(b, 20), 0u);
    EXPECT_EQ(at<uint16_t>(b, 24), 4);  // "T" and its NUL
    EXPECT_EQ(at<char16_t>(b, 26), u'T');
    EXPECT_EQ(at<uint16_t>(b, 28), 0);
    // The team head takes 24 bytes, then come 2 bytes of name length and 4 bytes for "T" with its
    // NUL, which puts the first item at 30.
    const size_t i = 30;
    EXPECT_EQ(b[i + 0], 1);
    EXPECT_EQ(b[i + 1], 6);
    EXPECT_EQ(at<uint16_t>(b, i + 2), 0x4106);
    EXPECT_EQ(at<uint32_t>(b, i + 4), 0x01020304u);
    EXPECT_EQ(at<uint16_t>(b, i + 8), 0x1516);
    EXPECT_EQ(b[i + 10], 77);
    EXPECT_EQ(b[i + 11], 1);
    EXPECT_EQ(b[i + 12], 9);
    EXPECT_EQ(b[i + 13], 1);
    EXPECT_EQ(at<uint16_t>(b, i + 14), 0x2122);
    EXPECT_EQ(at<char16_t>(b, i + 16), u'a');
    // "admin" has five characters, so its NUL sits ten bytes into the array.
    EXPECT_EQ(at<char16_t>(b, i + 16 + 2 * 5), 0);
    // The second array is filled to its end: the first character is at 96 and the last at 174, so
    // 40 characters with no NUL between them and the host's length.
    EXPECT_EQ(at<char16_t>(b, i + 96), u'p');
    EXPECT_EQ(at<char16_t>(b, i + 174), u'p');
    const size_t host = i + kCycleTeamItemHeadSize;
    // Lengths are counted in bytes and include the NUL: 15 characters give 32, and the name's
    // length follows right after those 32 bytes.
    EXPECT_EQ(at<uint16_t>(b, host), 2 * 15 + 2);
    EXPECT_EQ(at<char16_t>(b, host + 2), u'r');
    const size_t name = host + 2 + 32;
    EXPECT_EQ(at<uint16_t>(b, name), 2 * 4 + 2);
    EXPECT_EQ(name + 2 + 10, b.size());
}

TEST(CycleTeamFile, EncodesIntoABufferOnlyWhenItFits) {
    const auto t = mixedTeam();
    std::vector<uint8_t> buf(GetSize_EncodeTeam(t));
    // A span of 24 bytes ends before the name's length, and the next one lacks just the last byte.
    // Both must give 0 rather than a partial size.
    EXPECT_EQ(Encode_Team(t, std::span(buf).first(24)), 0u);
    EXPECT_EQ(Encode_Team(t, std::span(buf).first(buf.size() - 1)), 0u);
    EXPECT_EQ(Encode_Team(t, buf), buf.size());
    EXPECT_EQ(buf, encodeTeam(t));
}

TEST(CycleTeamFile, MissingFolderGivesNoTeams) {
    testsupport::ScratchDir scratch;
    EXPECT_TRUE(loadCycleTeams(scratch.path() / "System" / "VCI", testLog()).empty());
    EXPECT_FALSE(loadCycleTeam(scratch.path() / "System" / "VCI", 1, testLog()));
}

// Offsets in the damaged team (ID 2): name "Bee" (counted 10 bytes), then one
// item at 34 with host "/v.mp4" (16 bytes) at 210 and name "x" (6) at 226.
constexpr size_t kNameAt = 24;
constexpr size_t kItemAt = 34;
constexpr size_t kHostAt = kItemAt + kCycleTeamItemHeadSize;
constexpr size_t kItemNameAt = kHostAt + 16;
// The whole team is 232 bytes. The test compares this with the encoder's size before doing damage,
// so a layout change fails there and not as a puzzling decoder result.
constexpr size_t kDamagedSize = kItemNameAt + 6;

struct Damage {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> apply;
};

// Cuts the team and writes the cut length as its size, so the decoder meets the
// overrun itself rather than a size that disagrees.
std::function<void(std::vector<uint8_t>&)> cutTo(size_t length) {
    return [length](std::vector<uint8_t>& b) {
        b.resize(length);
        // A cut below 8 bytes has no room for the whole size field, and writing it would run past
        // the vector.
        if (length >= 8) put<uint32_t>(b, 4, static_cast<uint32_t>(length));
    };
}

template <class T>
std::function<void(std::vector<uint8_t>&)> set(size_t offset, T v) {
    // The values are captured by copy because the function runs later, when the parameter's test
    // does. Callers name T outright, as it decides how many bytes are overwritten.
    return [offset, v](std::vector<uint8_t>& b) { put<T>(b, offset, v); };
}

class DamagedTeamFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTeamFile, IsDroppedAndTheOtherTeamsLoad) {
    const auto damaged = team(2, u"Bee", {item(1, 4, u"/v.mp4", u"x")});
    auto bytes = encodeTeam(damaged);
    ASSERT_EQ(bytes.size(), kDamagedSize);
    GetParam().apply(bytes);
    EXPECT_FALSE(Decode_TeamData(bytes));

    testsupport::ScratchDir scratch;
    const auto dir = hostpaths::cycleTeamDir(scratch.path());
    const auto first = team(1, u"Ant", {item(0, 10, u"/a.mp4", u"a")});
    const auto third = mixedTeam();
    ASSERT_TRUE(saveCycleTeam(dir, first, testLog()));
    ASSERT_TRUE(saveCycleTeam(dir, third, testLog()));
    // The spoiled bytes go straight to the record store, because saveCycleTeam takes a team and
    // would encode it properly.
    ASSERT_TRUE(common::writeRecordFile(cycleTeamFile(dir, 2), bytes, testLog()));
    const std::vector<RViewerCycleTeam> expected{first, third};
    EXPECT_EQ(loadCycleTeams(dir, testLog()), expected);
    EXPECT_FALSE(loadCycleTeam(dir, 2, testLog()));
}

// Each row must fail for its own reason. A host length of 40 would end at 210 + 2 + 40 = 252,
// beyond the 232 bytes there are. An item name length of 6 misses by just two, as only 4 bytes
// follow it. An odd length cannot hold whole UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    CutsAndFields, DamagedTeamFile,
    ::testing::Values(Damage{"Empty", cutTo(0)}, Damage{"InMagic", cutTo(3)}, Damage{"InHead", cutTo(20)},
                      Damage{"BeforeName", cutTo(kNameAt)}, Damage{"InName", cutTo(kNameAt + 5)},
                      Damage{"BeforeItem", cutTo(kItemAt)}, Damage{"InItemHead", cutTo(kItemAt + 100)},
                      Damage{"InHost", cutTo(kHostAt + 7)}, Damage{"BeforeItemName", cutTo(kItemNameAt)},
                      Damage{"LastByte", cutTo(kDamagedSize - 1)},
                      Damage{"SizeTooLarge", set<uint32_t>(4, kDamagedSize + 1)},
                      Damage{"SizeTooSmall", set<uint32_t>(4, kDamagedSize - 1)},
                      Damage{"WrongMagic", set<uint32_t>(0, 0x20050720)},
                      Damage{"RecordFileMagic", set<uint32_t>(0, 0x4B575853)},
                      Damage{"ItemCountOneMore", set<uint16_t>(16, 2)},
                      Damage{"ItemCountAllOnes", set<uint16_t>(16, 0xFFFF)},
                      Damage{"NameLengthOdd", set<uint16_t>(kNameAt, 7)},
                      Damage{"NameLengthZero", set<uint16_t>(kNameAt, 0)},
                      Damage{"NameLengthPastEnd", set<uint16_t>(kNameAt, 0xFFFE)},
                      Damage{"HostLengthPastEnd", set<uint16_t>(kHostAt, 40)},
                      Damage{"ItemNameLengthPastEnd", set<uint16_t>(kItemNameAt, 6)}),
    testsupport::RowName{});

}  // namespace
}  // namespace viewers
