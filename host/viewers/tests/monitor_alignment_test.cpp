/*
 * Runs monitor layouts given as text through CorrectMonitorPositions, which writes a corrected
 * rectangle into each monitor and returns whether anything moved. correctedPlacements reads those
 * rectangles, so the correction has to run before it. The last test covers the searches for the
 * leftmost and topmost monitor, which work on a list of pointers and return one of them.
 */
#include "host/viewers/geometry/monitor_alignment.h"

#include <gtest/gtest.h>

#include "host/viewers/tests/monitor_layouts.h"

namespace viewers {
namespace {

using testing::monitorsOf;

// A layout and its expected correction. The two results are independent: a layout already in place
// has its rectangles filled while changed stays false.
struct AlignCase {
    const char* name;
    const char* layout;
    bool lcd;
    std::vector<TRect> corrected;  // per monitor in list order; empty: none filled
    bool changed;
};

class Correction : public ::testing::TestWithParam<AlignCase> {};

TEST_P(Correction, GivesCorrectedRectangles) {
    const auto& c = GetParam();
    auto monitors = monitorsOf(c.layout);
    EXPECT_EQ(CorrectMonitorPositions(monitors, c.lcd), c.changed);
    std::vector<TRect> corrected;
    // Unfilled rectangles are skipped, so an empty expected list means that no monitor was filled,
    // and a single missed one makes the list too short.
    for (const RMonitorInfo& m : monitors)
        if (m.BoundsRect_Correct_r != TRect{}) corrected.push_back(m.BoundsRect_Correct_r);
    EXPECT_EQ(corrected, c.corrected);
}

// The quarters of a 3840 x 2160 block. Neighbours share an edge value, because right and bottom
// are exclusive.
constexpr TRect kTL{0, 0, 1920, 1080}, kTR{1920, 0, 3840, 1080};
constexpr TRect kBL{0, 1080, 1920, 2160}, kBR{1920, 1080, 3840, 2160};

// A left edge at 1950 joins the column at 1920 when the lower row has a monitor there, but in a
// single row it is a gap of 30 and stays. In MixedSizesOnOneTop the first non-primary output is
// 1280x1024 and the first to differ from it has its top at 300. All tops become 300, the primary's
// too, and the bottoms follow from the heights: 300 + 1080 = 1380 and 300 + 1024 = 1324.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Correction,
    ::testing::Values(
        AlignCase{"OneMonitorUntouched", "*1920x1080+0+0", true, {}, false},
        AlignCase{"ExactBlockUnchanged",
                  "*1920x1080+0+0,1920x1080+1920+0,1920x1080+0+1080,1920x1080+1920+1080",
                  true,
                  {kTL, kTR, kBL, kBR},
                  false},
        AlignCase{"FivePixelsOffSnapped",
                  "*1920x1080+0+0,1920x1080+1925+0,1920x1080+0+1080,1920x1080+1920+1080",
                  true,
                  {kTL, kTR, kBL, kBR},
                  true},
        AlignCase{"ThirtyPixelsOffStillInColumn",
                  "*1920x1080+0+0,1920x1080+1950+0,1920x1080+0+1080,1920x1080+1920+1080",
                  true,
                  {kTL, kTR, kBL, kBR},
                  true},
        AlignCase{"ThirtyFivePixelsOffLeft",
                  "*1920x1080+0+0,1920x1080+1955+0,1920x1080+0+1080,1920x1080+1920+1080",
                  true,
                  {kTL, {1955, 0, 3875, 1080}, kBL, kBR},
                  false},
        // Rows: a monitor a few pixels low joins its row.
        AlignCase{"RowSnapped", "*1920x1080+0+0,1920x1080+1920+12", false, {kTL, kTR}, true},
        // A column starting 29 pixels after the previous one ends is joined to it;
        // one 30 pixels after keeps its gap.
        AlignCase{"GapOf29Joined", "*1920x1080+0+0,1920x1080+1949+0", false, {kTL, kTR}, true},
        AlignCase{"GapOf30Kept",
                  "*1920x1080+0+0,1920x1080+1950+0",
                  false,
                  {kTL, {1950, 0, 3870, 1080}},
                  false},
        AlignCase{"OverlapOf20Joined", "*1920x1080+0+0,1920x1080+1900+0", false, {kTL, kTR}, true},
        // Non-primary outputs of two sizes: all go to the top of the first that
        // differs, left edges kept.
        AlignCase{"MixedSizesOnOneTop",
                  "*1920x1080+0+0,1280x1024+1920+40,1920x1080+3200+300,1280x1024+5120+7",
                  true,
                  {{0, 300, 1920, 1380},
                   {1920, 300, 3200, 1324},
                   {3200, 300, 5120, 1380},
                   {5120, 300, 6400, 1324}},
                  true},
        // Without the flag the same outputs are snapped instead.
        AlignCase{"MixedSizesSnappedWithoutFlag",
                  "*1920x1080+0+0,1280x1024+1920+20",
                  false,
                  {kTL, {1920, 0, 3200, 1024}},
                  true},
        // The primary's size does not count in the uniformity test.
        AlignCase{"PrimaryOfOtherSizeStillUniform",
                  "*1280x1024+0+0,1920x1080+1280+0,1920x1080+3200+0",
                  true,
                  {{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}, {3200, 0, 5120, 1080}},
                  false}),
    [](const auto& info) { return std::string{info.param.name}; });

// The primary is second in the list, so list order alone would fail here. Its left edge of 1925
// also shows that the placement carries the corrected 1920. The size is asserted because the
// indexing below depends on it.
TEST(CorrectedPlacements, PrimaryFirstThenOthersInListOrder) {
    auto monitors = monitorsOf("1920x1080+0+0,*1920x1080+1925+0,1920x1080+3840+0");
    ASSERT_TRUE(CorrectMonitorPositions(monitors, false));
    const auto placements = correctedPlacements(monitors);
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0].name, "LAYOUT-2");
    EXPECT_EQ(placements[0].bounds, (platform::ScreenRect{1920, 0, 3840, 1080}));
    EXPECT_EQ(placements[1].name, "LAYOUT-1");
    EXPECT_EQ(placements[2].name, "LAYOUT-3");
}

// The second and third monitors both start at x = 0, and the earlier one wins. The first is
// topmost with 0 against 50. An empty list gives nullptr.
TEST(FindFirstMonitor, SmallestEdgeFirstInListOrderAmongEqual) {
    const auto monitors = monitorsOf("1920x1080+100+0,1920x1080+0+50,1920x1080+0+50");
    std::vector<const RMonitorInfo*> working{&monitors[0], &monitors[1], &monitors[2]};
    EXPECT_EQ(FindLeftmostMonitor(working), &monitors[1]);
    EXPECT_EQ(FindTopmostMonitor(working), &monitors[0]);
    EXPECT_EQ(FindLeftmostMonitor({}), nullptr);
}

}  // namespace
}  // namespace viewers
