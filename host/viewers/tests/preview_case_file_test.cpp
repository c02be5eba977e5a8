// The case file: its byte layout, and what survives cuts and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/base/message.h"
#include "host/viewers/cases/preview_case_info.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using testsupport::at;

// Gives each group of fields its own recognisable value, with integers such as 0x4142 whose bytes
// differ, so that a swapped field or a reversed byte order shows up in the offset test. Only the
// ID and the host text vary between viewers.
RPreviewCaseViewer viewer(uint64_t id, std::u16string host) {
    RPreviewCaseViewer v;
    v.ParentID_u64 = 0x0102030405060708ULL;
    v.ID_u64 = id;
    v.TeamID_u64 = 0x2122232425262728ULL;
    v.ManualCreate_b8 = true;
    v.Playing_b8 = true;
    v.State_u8 = 3;
    v.Floating_b8 = true;
    v.ZOrder_n32 = -7;
    // The fractions are sums of powers of two, so a double holds them exactly and the tests can
    // compare with plain equality.
    v.FRect_Split_r = {0.125, 0.25, 0.5, 0.75};
    v.FRect_Bounds_r = {0.0625, 0.125, 0.625, 0.875};
    v.Rect_Split_r = {10, 20, 300, 400};
    v.Rect_Bounds_r = {-5, 6, 700, 800};
    auto& h = v.PlayContext_r.Head_r;
    h.ID_u64 = 0x3132333435363738ULL;
    h.PlayKind_r.MainKind_u8 = 2;
    h.PlayKind_r.SubKind_u16 = 0x4142;
    h.Sound_b8 = true;
    h.Volume_u8 = 77;
    h.Channel_u16 = 0x5152;
    h.BakBool_b8 = true;
    h.BakValue_u16 = 0x6162;
    v.PlayContext_r.Host_pc16 = std::move(host);
    v.PlayContext_r.UserName_pc16 = u"admin";
    v.PlayContext_r.Password_pc16 = u"secret";
    return v;
}

// Fills a case with lists, texts and head values to exercise the whole record. The head counts are
// set by hand to 3 titles and 2 viewers to agree with the lists below, since the round trip
// compares the loaded case with this one.
RPreviewCaseInfo richCase() {
    RPreviewCaseInfo c;
    c.Head_r.ID_u64 = 0xA1A2A3A4A5A6A7A8ULL;
    c.Head_r.Checked_b8 = true;
    c.Head_r.TitleCount_u8 = 3;
    c.Head_r.ViewerCount_u16 = 2;
    c.Head_r.CycleTime_u16 = 0x1234;
    c.Head_r.PlanEnabled_ab8 = {true, false, true, false, false, false, true};
    // 86400 is the largest time that survives loading, so the values here come back unchanged; see
    // CasePlanTime for larger ones.
    c.Head_r.Plans_au32 = {0, 3600, 28800, 43200, 86400, 1, 2, 3};
    c.CaseName_pc16 = u"Morning";
    c.BackgroundImageFile_pc16 = u"/pictures/sky.png";
    c.TitleIDs_pu8 = {11, 22, 0xDEADBEEF};
    // The second viewer has an empty host, which puts a zero-length text between other data in the
    // round trip.
    c.ViewerList_t = {viewer(0x1112131415161718ULL, u"rtsp://camera/1"), viewer(99, u"")};
    return c;
}

// Has no titles, no viewers and no background file, so its record is as short as the name allows.
RPreviewCaseInfo emptyCase() {
    RPreviewCaseInfo c;
    c.Head_r.ID_u64 = 5;
    c.CaseName_pc16 = u"Empty";
    return c;
}

// Serves as the middle case in the damage tests, whose offsets depend on the length of its name
// and on its empty background and title list.
RPreviewCaseInfo oneViewerCase() {
    RPreviewCaseInfo c;
    c.Head_r.ID_u64 = 6;
    c.Head_r.ViewerCount_u16 = 1;
    c.CaseName_pc16 = u"Evening";
    c.ViewerList_t = {viewer(7, u"/video/news.mp4")};
    return c;
}

std::vector<RPreviewCaseInfo> threeCases() { return {richCase(), emptyCase(), oneViewerCase()}; }

// Start of each case in the file and the file's end.
std::vector<size_t> caseStarts(const std::vector<uint8_t>& file) {
    // Hops from record to record by the 32-bit length at the start of each case, which counts its
    // own four bytes. Three cases give four entries, the last equal to the file size. Use it on
    // freshly encoded bytes only, because it trusts each length to lead forward.
    std::vector<size_t> starts{kRecordFileHeadSize};
    while (starts.back() < file.size()) starts.push_back(starts.back() + at<uint32_t>(file, starts.back()));
    return starts;
}

// Built on the first call and then shared, so the decoder has a log to write to without each test
// making one.
const platform::Log& testLog() {
    static const platform::Log log{"cases-test"};
    return log;
}

TEST(PreviewCaseFile, RoundTripsSeveralCases) {
    const auto cases = threeCases();
    const auto file = encodeCaseFile(cases);
    // The file head is four 32-bit words: magic, number of cases, size of the whole file including
    // this head, and zero.
    EXPECT_EQ(at<uint32_t>(file, 0), kRecordFileMagic);
    EXPECT_EQ(at<uint32_t>(file, 4), 3u);
    EXPECT_EQ(at<uint32_t>(file, 8), file.size());
    EXPECT_EQ(at<uint32_t>(file, 12), 0u);
    EXPECT_EQ(decodeCaseFile(file, "cases", testLog()), cases);
}

// Compares the encoded bytes with fixed offsets, because a round trip alone would still pass if
// encoder and decoder changed the layout together.
TEST(PreviewCaseFile, CaseBytesSitAtTheirOffsets) {
    const auto c = richCase();
    common::ByteWriter w;
    const size_t written = EncodeCaseInfo(c, w);
    const auto b = w.take();
    ASSERT_EQ(written, b.size());
    // GetEncodeCaseInfoSize leaves out the four length bytes, while the returned size and the
    // stored length both include them.
    ASSERT_EQ(b.size(), 4 + GetEncodeCaseInfoSize(c));
    EXPECT_EQ(at<uint32_t>(b, 0), b.size());
    const size_t h = 4;  // the case head follows the length
    EXPECT_EQ(at<uint64_t>(b, h + 0), c.Head_r.ID_u64);
    EXPECT_EQ(b[h + 8], 1);
    EXPECT_EQ(b[h + 9], 3);
    EXPECT_EQ(at<uint16_t>(b, h + 10), 2);
    EXPECT_EQ(at<uint16_t>(b, h + 12), 0x1234);
    // Bytes 14 to 16 of the head are filler and must be written as zero, then seven day flags lead
    // up to the plan times at 24.
    for (size_t i = 14; i < 17; ++i) EXPECT_EQ(b[h + i], 0) << i;
    for (size_t d = 0; d < kPlanDays; ++d) EXPECT_EQ(b[h + 17 + d], c.Head_r.PlanEnabled_ab8[d] ? 1 : 0) << d;
    // Eight times of four bytes fill 24 to 55, which makes the head 56 bytes long.
    for (size_t p = 0; p < kPlanTimes; ++p) EXPECT_EQ(at<uint32_t>(b, h + 24 + 4 * p), c.Head_r.Plans_au32[p]) << p;

    // From here the offset is walked by hand, as texts vary in length. A text is a 16-bit byte
    // count followed by its UTF-16 characters and NUL: "Morning" stores 16, so the next text
    // starts 18 bytes on, at 78.
    size_t o = h + kPreviewCaseHeadSize;
    EXPECT_EQ(at<uint16_t>(b, o), 2 * 7 + 2);  // "Morning" with its NUL
    o += 2 + 16;
    EXPECT_EQ(at<uint16_t>(b, o), 2 * 17 + 2);
    o += 2 + 36;
    // Titles are 32-bit IDs with no count in front, as the count is in the head. The third lies 8
    // bytes in, and the three take 12, so the viewers start at 128.
    EXPECT_EQ(at<uint32_t>(b, o + 8), 0xDEADBEEFu);
    o += 12;

    const auto& v = c.ViewerList_t[0];
    EXPECT_EQ(at<uint64_t>(b, o + 0), v.ParentID_u64);
    EXPECT_EQ(at<uint64_t>(b, o + 8), v.ID_u64);
    EXPECT_EQ(at<uint64_t>(b, o + 16), v.TeamID_u64);
    EXPECT_EQ(b[o + 24], 1);
    EXPECT_EQ(b[o + 25], 1);
    EXPECT_EQ(b[o + 26], 3);
    EXPECT_EQ(b[o + 27], 1);
    EXPECT_EQ(at<int32_t>(b, o + 28), -7);
    EXPECT_EQ(at<double>(b, o + 32), 0.125);
    // Checks the last of the four doubles, 32 + 3 * 8 = 56, which shows that the sides are stored
    // in order without gaps.
    EXPECT_EQ(at<double>(b, o + 56), 0.75);
    EXPECT_EQ(at<double>(b, o + 64), 0.0625);
    EXPECT_EQ(at<int32_t>(b, o + 96), 10);
    EXPECT_EQ(at<int32_t>(b, o + 108), 400);
    EXPECT_EQ(at<int32_t>(b, o + 112), -5);
    // The playback head starts at 128, right after the two integer rectangles of 16 bytes each.
    // Bytes it skips, such as 136 and 145, are not checked here.
    EXPECT_EQ(at<uint64_t>(b, o + 128), 0x3132333435363738ULL);
    EXPECT_EQ(b[o + 137], 2);
    EXPECT_EQ(at<uint16_t>(b, o + 138), 0x4142);
    EXPECT_EQ(b[o + 143], 1);
    EXPECT_EQ(b[o + 144], 77);
    EXPECT_EQ(at<uint16_t>(b, o + 146), 0x5152);
    EXPECT_EQ(b[o + 149], 1);
    EXPECT_EQ(at<uint16_t>(b, o + 150), 0x6162);
    EXPECT_EQ(at<uint16_t>(b, o + kCaseViewerBlockSize), 2 * 15 + 2);  // the host text
}

// Each text costs 4 bytes beyond its characters, 2 for the count and 2 for the NUL, so this case
// takes 56 + 4 + 4 + 10 = 74.
TEST(PreviewCaseFile, EmptyCaseIsHeadAndTwoTexts) {
    const auto c = emptyCase();
    EXPECT_EQ(GetEncodeCaseInfoSize(c), 56 + 4 + 4 + 2 * 5 + 0u);
}

// Stores 0 titles and 9 viewers in the head while the lists hold 3 and 2. Had the encoder copied
// those numbers, the reader would take title bytes for viewer data.
TEST(PreviewCaseFile, CountsFollowTheListsNotTheStoredHead) {
    auto c = richCase();
    c.Head_r.TitleCount_u8 = 0;
    c.Head_r.ViewerCount_u16 = 9;
    common::ByteWriter w;
    EncodeCaseInfo(c, w);
    const auto decoded = DecodeCaseInfoData(w.data());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->TitleIDs_pu8, c.TitleIDs_pu8);
    EXPECT_EQ(decoded->ViewerList_t, c.ViewerList_t);
}

struct Cut {
    const char* name;
    int caseBoundary;  // index into the case starts; -1 the file's start
    int delta;         // bytes past that point; past the end appends zeros
    size_t casesLoaded;
};

class CaseFileCut : public ::testing::TestWithParam<Cut> {};

// Shortens the encoded file while its head still announces three cases and the old size, so the
// loader has to keep the complete cases and not reject the file over that mismatch.
TEST_P(CaseFileCut, LoadsTheWholeCasesBeforeTheCut) {
    const auto cases = threeCases();
    auto file = encodeCaseFile(cases);
    const auto starts = caseStarts(file);
    const auto [name, boundary, delta, loaded] = GetParam();
    // A negative delta wraps in unsigned arithmetic and comes out right: boundary 1 with delta -1
    // is the byte before the second case's start. Cuts inside the file head use -1 because the
    // first case starts only after it.
    const size_t cut = (boundary < 0 ? 0 : starts[boundary]) + delta;
    file.resize(cut, 0);
    const auto got = decodeCaseFile(file, "cut", testLog());
    ASSERT_EQ(got.size(), loaded);
    for (size_t i = 0; i < loaded; ++i) EXPECT_EQ(got[i], cases[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Points, CaseFileCut,
                         ::testing::Values(Cut{"Nothing", -1, 0, 0}, Cut{"HalfHead", -1, 8, 0},
                                           Cut{"HeadLessOne", -1, 15, 0}, Cut{"HeadOnly", 0, 0, 0},
                                           Cut{"InFirstLength", 0, 2, 0}, Cut{"InFirstHead", 0, 30, 0},
                                           Cut{"InFirstName", 0, 62, 0}, Cut{"InFirstViewer", 0, 200, 0},
                                           Cut{"FirstLessOne", 1, -1, 0}, Cut{"FirstWhole", 1, 0, 1},
                                           Cut{"InSecond", 1, 10, 1}, Cut{"TwoWhole", 2, 0, 2},
                                           Cut{"LastLessOne", 3, -1, 2}, Cut{"Whole", 3, 0, 3},
                                           Cut{"OneByteLonger", 3, 1, 3}),
                         testsupport::RowName{});

// Damage to the middle case of three, as an offset from its start and the
// bytes written there.
struct Damage {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
};

class CaseFileDamage : public ::testing::TestWithParam<Damage> {};

// Both neighbours must load unchanged. The damage leaves the case's own length intact, and that
// length is what lets the loader step over the bad record to the next one.
TEST_P(CaseFileDamage, DropsOnlyThatCase) {
    const std::vector<RPreviewCaseInfo> cases{emptyCase(), oneViewerCase(), richCase()};
    auto file = encodeCaseFile(cases);
    const size_t start = caseStarts(file)[1];
    const auto& [name, offset, bytes] = GetParam();
    std::memcpy(file.data() + start + offset, bytes.data(), bytes.size());
    const auto got = decodeCaseFile(file, "damaged", testLog());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], cases[0]);
    EXPECT_EQ(got[1], cases[2]);
}

// The middle case: 4 length, 56 head, "Evening" (2 + 16), "" (2 + 2), then the
// viewer block at 82 and its host text at 242.
constexpr size_t kName = 60;
// Derived from oneViewerCase: 60 + 2 + 16 = 78. Changing its name, background or titles moves
// these offsets and the damage would land elsewhere.
constexpr size_t kBackground = 78;
constexpr size_t kViewer = 82;

// Each row breaks one rule: a text's byte count must be even, at least 2 for the NUL, and stay
// inside the record; the counts at head offsets 9 and 10 must fit the data that follows; and
// rectangle fractions must be numbers. For example, {0x00, 0x40} claims 16384 bytes of background
// name, and the last row writes a NaN into the first fraction.
INSTANTIATE_TEST_SUITE_P(
    Fields, CaseFileDamage,
    ::testing::Values(Damage{"NameRunsPast", kName, {0xFF, 0xFF}}, Damage{"NameOddLength", kName, {0x05, 0x00}},
                      Damage{"NameZeroLength", kName, {0x00, 0x00}},
                      Damage{"BackgroundRunsPast", kBackground, {0x00, 0x40}},
                      Damage{"TitlesRunPast", 4 + 9, {0xFF}}, Damage{"ViewersRunPast", 4 + 10, {0xFF, 0xFF}},
                      Damage{"OneViewerTooMany", 4 + 10, {0x02, 0x00}},
                      Damage{"HostTextRunsPast", kViewer + 160, {0xF0, 0x7F}},
                      Damage{"SplitNotANumber", kViewer + 32, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}}),
    testsupport::RowName{});

struct PlanTime {
    const char* name;
    uint32_t stored;
    uint32_t read;
};

class CasePlanTime : public ::testing::TestWithParam<PlanTime> {};

// An out-of-range time costs only that time, not the case, unlike the damage above.
TEST_P(CasePlanTime, PastTheDayReadsAsMidnight) {
    const auto [name, stored, read] = GetParam();
    auto c = richCase();
    // Puts the value in every slot, so that a check applied to only some of them would fail.
    for (auto& t : c.Head_r.Plans_au32) t = stored;
    const auto file = encodeCaseFile(std::vector{c});
    const auto got = decodeCaseFile(file, "plans", testLog());
    ASSERT_EQ(got.size(), 1u);
    for (uint32_t t : got[0].Head_r.Plans_au32) EXPECT_EQ(t, read);
}

// 86400 itself is kept and 86401 becomes 0, so the limit is inclusive; larger values are not
// wrapped round, as 90000 gives 0 and not 3600.
INSTANTIATE_TEST_SUITE_P(Times, CasePlanTime,
                         ::testing::Values(PlanTime{"Midnight", 0, 0}, PlanTime{"Noon", 43200, 43200},
                                           PlanTime{"EndOfDay", 86400, 86400}, PlanTime{"PastByOne", 86401, 0},
                                           PlanTime{"Stored90000", 90000, 0},
                                           PlanTime{"AllOnes", 0xFFFFFFFF, 0}),
                         testsupport::RowName{});

TEST(PreviewCaseFile, WrongMagicLoadsNothing) {
    auto file = encodeCaseFile(threeCases());
    // Flipping a single bit of the magic is enough to refuse the file, although its cases are
    // intact.
    file[0] ^= 1;
    EXPECT_TRUE(decodeCaseFile(file, "magic", testLog()).empty());
}

}  // namespace
}  // namespace viewers
