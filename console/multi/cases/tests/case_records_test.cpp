/*
 * Checks the decoders of case records and of the saved-case message against bytes made by the
 * matching writers. The list decoder is given true, false and negative counts and bodies cut
 * short, and must return the records that lie whole in the body, up to the count. The saved-case
 * decoder must tell a message without usable pixels, which still yields the case, from one whose
 * head or name is cut, which yields nothing.
 */
#include <gtest/gtest.h>

#include "console/multi/cases/case_records.h"
#include "console/multi/cases/tests/case_fixtures.h"

namespace console {
namespace {

using cases_test::CaseRow;

TEST(CaseRecords, HeadFieldsComeBackFromTheirOffsets) {
    // The eight bytes of the id all differ, so a swapped or shifted byte shows.
    CaseRow c{0x0102030405060708ull, u"Sales/Morning", true, 42, {7, 8}};
    c.days = {true, false, true, false, false, false, true};
    // There are eight starts against seven days, and the eighth must survive as well. 86399 is the
    // last second of a day, 24 * 3600 - 1, and does not fit in 16 bits.
    c.starts = {1, 2, 3, 4, 5, 6, 86399, 9};
    const auto body = cases_test::caseBody({c});
    ASSERT_EQ(body[8], 1);                       // Checked at 8
    ASSERT_EQ(body[9], 2);                       // TitleCount at 9
    ASSERT_EQ(body[12] | body[13] << 8, 42);     // CycleTime at 12
    ASSERT_EQ(body[17], 1);                      // first weekday at 17
    const auto got = decodeCaseRecords(1, body);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Head_r.ID_u64, c.id);
    EXPECT_TRUE(got[0].Head_r.Checked_b8);
    EXPECT_EQ(got[0].Head_r.CycleTime_u16, 42);
    EXPECT_EQ(got[0].Head_r.PlanEnabled_ab8, c.days);
    EXPECT_EQ(got[0].Head_r.Plans_au32, c.starts);
    EXPECT_EQ(got[0].CaseName_s16, u"Sales/Morning");
    EXPECT_EQ(caseDisplayName(got[0].CaseName_s16), u"Morning");
}

struct WalkRow {
    const char* name;
    int64_t count;
    size_t cut;      // bytes taken off the end of the body
    size_t expected;
};
class CaseWalk : public ::testing::TestWithParam<WalkRow> {};

TEST_P(CaseWalk, StaysInsideTheBody) {
    const auto row = GetParam();
    // Titles after the strings: the walk must step over them to find the next record.
    auto body = cases_test::caseBody({{1, u"a", false, 15, {11, 12, 13}}, {2, u"bb"}, {3, u"ccc", false, 15, {5}}});
    body.resize(body.size() - row.cut);
    const auto got = decodeCaseRecords(row.count, body);
    ASSERT_EQ(got.size(), row.expected);
    // The rows have the ids 1, 2 and 3 in order, so the index gives the expected id and a
    // misplaced step between records shows.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].Head_r.ID_u64, i + 1);
}

// The last record ends in one title of 4 bytes. Cutting 1 byte damages it and cutting 4 removes it
// while the head still counts it; both drop the record and leave two. A cut of 20 reaches past the
// title into the strings. The count of 256 would become 0 if it were narrowed to one byte.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaseWalk,
    ::testing::Values(WalkRow{"AllThree", 3, 0, 3}, WalkRow{"CountBelowTheRecords", 2, 0, 2},
                      WalkRow{"CountZero", 0, 0, 0}, WalkRow{"CountNegative", -1, 0, 0},
                      WalkRow{"CountPastTheRecords", 1000000, 0, 3},
                      WalkRow{"CountBeyond255", 256, 0, 3},
                      WalkRow{"LastTitleCut", 3, 1, 2}, WalkRow{"LastTitlesAllCut", 3, 4, 2},
                      WalkRow{"IntoTheLastName", 3, 20, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The number of pixel bytes is given apart from width and height, so a message can promise more
// than it carries.
std::vector<uint8_t> createdBody(uint16_t w, uint16_t h, size_t pixelBytes) {
    common::ByteWriter out;
    RPreviewCaseInfo_Head head;
    head.ID_u64 = 77;
    writeCaseHead(out, head);
    writeCountedString(out, u"Night");
    out.u8(7);
    out.u16(w);
    out.u16(h);
    for (size_t i = 0; i < pixelBytes; ++i) out.u8(static_cast<uint8_t>(i));
    return out.take();
}

TEST(CaseCreated, PixelsOnlyWhenTheyLieWholeInTheMessage) {
    // At 4 bytes a pixel, 4 x 3 needs 48 bytes. With 47 the case is still decoded, but its pixels
    // are dropped as a whole.
    const auto whole = decodeCaseCreated(createdBody(4, 3, 48));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->Case.Head_r.ID_u64, 77u);
    EXPECT_EQ(whole->Case.CaseName_s16, u"Night");
    EXPECT_EQ(whole->Pixels.size(), 48u);

    const auto oneShort = decodeCaseCreated(createdBody(4, 3, 47));
    ASSERT_TRUE(oneShort);
    EXPECT_TRUE(oneShort->Pixels.empty());
    // Sizes whose product overflows 32 bits in a careless reader.
    const auto huge = decodeCaseCreated(createdBody(65535, 65535, 16));
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->Pixels.empty());

    auto cutName = createdBody(4, 3, 48);
    // Three bytes past the head lies inside the name. Without a whole name there is no case to
    // show, so the result is empty, unlike with missing pixels.
    cutName.resize(kCaseHeadSize + 3);
    EXPECT_FALSE(decodeCaseCreated(cutName));
    cutName.resize(kCaseHeadSize - 1);
    EXPECT_FALSE(decodeCaseCreated(cutName));
}

}  // namespace
}  // namespace console
