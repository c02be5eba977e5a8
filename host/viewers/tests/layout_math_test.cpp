// Rectangle arithmetic of the viewers: fractions, grid cells, the split-join
// band and where a dropped viewer goes.
#include <gtest/gtest.h>

#include "host/viewers/geometry/background.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/splits/split_joint.h"
#include "host/viewers/tests/monitor_layouts.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

struct Rounding {
    std::string name;
    double value;
    int32_t expected;
};
class RoundsHalfToEven : public ::testing::TestWithParam<Rounding> {};

TEST_P(RoundsHalfToEven, AsPeersMean) { EXPECT_EQ(roundHalfEven(GetParam().value), GetParam().expected); }

// Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and -2.5 gives -2. The two
// values around 959.5 are no ties and go to the nearer side. 1e300 is held at the largest int32_t
// and NaN becomes 0, since a plain cast of either would be undefined behaviour.
INSTANTIATE_TEST_SUITE_P(Values, RoundsHalfToEven,
                         ::testing::Values(Rounding{"HalfDown", 0.5, 0}, Rounding{"HalfUp", 1.5, 2},
                                           Rounding{"TwoAndHalf", 2.5, 2}, Rounding{"Negative", -2.5, -2},
                                           Rounding{"Below", 959.4999, 959}, Rounding{"Above", 959.5001, 960},
                                           Rounding{"Huge", 1e300, 2147483647}, Rounding{"NaN", NAN, 0}),
                         testsupport::RowName{});

TEST(CoordinateRect, FractionsAndPixelsMeetAgain) {
    const TRect wall{0, 0, 7680, 2160};
    const TRect cell{3841, 0, 7680, 1080};
    const RCoordinateRect f = fractionsOf(cell, wall);
    EXPECT_DOUBLE_EQ(f.Left_f64, 3841.0 / 7680);
    EXPECT_DOUBLE_EQ(f.Bottom_f64, 0.5);
    // The way back has to round: 3841 / 7680 has no exact double, so the product may land just
    // below 3841 and truncation could lose a pixel.
    EXPECT_EQ(pixelsRounded(f, wall), cell);
    // A reference off the origin: fractions count from its own corner.
    EXPECT_EQ(pixelsRounded({0.25, 0.5, 0.75, 1}, {100, 200, 500, 600}), (TRect{200, 400, 400, 600}));
    // 0.5 x 1 pixel is a half: even rounding keeps 0, truncation too; 1.5 goes to 2.
    EXPECT_EQ(pixelsRounded({0.5, 1.5, 1.5, 2.5}, {0, 0, 1, 1}), (TRect{0, 2, 2, 2}));
    // 101 x 0.999 is 100.899 and 11 x 0.999 is 10.989. Cutting gives 100 and 10, where rounding
    // would give 101 and 11.
    EXPECT_EQ(pixelsTruncated({0.5, 0.5, 0.999, 0.999}, 101, 11), (TRect{50, 5, 100, 10}));
    // An empty reference has no width or height to divide by, so the result is the all-zero
    // rectangle instead of NaN or infinity.
    EXPECT_EQ(fractionsOf(cell, {}), RCoordinateRect{});
}

TEST(CoordinateRect, ReadsFourFiniteValuesOnly) {
    common::ByteWriter w;
    writeCoordinateRect(w, {0.1, 0.2, 0.3, 0.4});
    auto bytes = w.take();
    // Stops the test on a wrong size, because first(31) below needs at least that many bytes.
    ASSERT_EQ(bytes.size(), kCoordinateRectSize);
    common::ByteReader ok(bytes);
    EXPECT_EQ(readCoordinateRect(ok), (RCoordinateRect{0.1, 0.2, 0.3, 0.4}));
    // With 31 bytes the fourth double is incomplete, and the whole read fails instead of giving
    // three values.
    common::ByteReader shortData(std::span<const uint8_t>(bytes).first(31));
    EXPECT_FALSE(readCoordinateRect(shortData));
    common::ByteWriter inf;
    // The writer lets infinity through; it is the reader that refuses it.
    writeCoordinateRect(inf, {0.1, INFINITY, 0.3, 0.4});
    auto infBytes = inf.take();
    common::ByteReader bad(infBytes);
    EXPECT_FALSE(readCoordinateRect(bad));
}

// One split: cells are expected row by row from the top left. An empty monitors list leaves no
// edge to snap to, and empty cells mean that the split is refused.
struct Grid {
    std::string name;
    TRect rect;
    int rows, columns;
    std::vector<TRect> monitors;
    std::vector<TRect> cells;
};
class SplitsAGrid : public ::testing::TestWithParam<Grid> {};

TEST_P(SplitsAGrid, IntoTheseCells) {
    const Grid& g = GetParam();
    EXPECT_EQ(splitCells(g.rect, g.rows, g.columns, g.monitors), g.cells);
}

const std::vector<TRect> kTwoMonitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};

// Each cell after the first starts one pixel past the edge before it: 1920 / 3 puts the first edge
// at 640, so the second column starts at 641. After a snap the next cell follows the moved edge,
// at 1921. 3834 / 2 is 1917, three pixels from the bezel, and stays. A rectangle without width,
// zero rows or 17 columns give no cells at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitsAGrid,
    ::testing::Values(
        Grid{"ThreeColumnsWithGaps", {0, 0, 1920, 1080}, 1, 3, {}, {{0, 0, 640, 1080}, {641, 0, 1280, 1080}, {1281, 0, 1920, 1080}}},
        Grid{"TwoByTwo",
             {0, 0, 7680, 2160}, 2, 2, {},
             {{0, 0, 3840, 1080}, {3841, 0, 7680, 1080}, {0, 1081, 3840, 2160}, {3841, 1081, 7680, 2160}}},
        // 3838 wide in two: the middle edge at 1919 is 1 px off the bezel and moves onto it.
        Grid{"EdgeTwoPixelsOffSnaps", {0, 0, 3838, 1080}, 1, 2, kTwoMonitors, {{0, 0, 1920, 1080}, {1921, 0, 3838, 1080}}},
        Grid{"EdgeThreePixelsOffStays", {0, 0, 3834, 1080}, 1, 2, kTwoMonitors, {{0, 0, 1917, 1080}, {1918, 0, 3834, 1080}}},
        Grid{"EmptyRect", {10, 10, 10, 500}, 2, 2, {}, {}},
        Grid{"ZeroRows", {0, 0, 100, 100}, 0, 2, {}, {}},
        Grid{"SeventeenColumns", {0, 0, 1000, 100}, 1, 17, {}, {}}),
    testsupport::RowName{});

// The result points into the list passed in, so addresses are compared. Right edges are exclusive,
// hence x = 1920 belongs to the second monitor.
TEST(NearestMonitor, PrefersTheOneHoldingThePointThenTheClosest) {
    EXPECT_EQ(nearestMonitor(kTwoMonitors, {1920, 5}), &kTwoMonitors[1]);
    EXPECT_EQ(nearestMonitor(kTwoMonitors, {-50, 5}), &kTwoMonitors[0]);
    EXPECT_EQ(nearestMonitor(kTwoMonitors, {5000, 5000}), &kTwoMonitors[1]);
    EXPECT_EQ(nearestMonitor({}, {0, 0}), nullptr);
}

// The split rectangles of a 2 x 2 grid of an 7680 x 2160 wall.
const std::vector<TRect> kGrid{{0, 0, 3840, 1080}, {3841, 0, 7680, 1080}, {0, 1081, 3840, 2160}, {3841, 1081, 7680, 2160}};

struct Band {
    std::string name;
    TRect band;
    ESplitJoin result;
    TRect after;
};
class GrowsTheBand : public ::testing::TestWithParam<Band> {};

TEST_P(GrowsTheBand, OverWholeViewers) {
    // A copy, because splitJoinBand changes the band in place and the parameter is const.
    TRect band = GetParam().band;
    EXPECT_EQ(splitJoinBand(kGrid, band), GetParam().result);
    EXPECT_EQ(band, GetParam().after);
}

// The corners decide: (1920, 540) and (5760, 1620) lie in the first and last cell, so the band
// grows to the whole grid. x = 3840 is the exclusive right edge of one cell and the next starts at
// 3841, so that corner hits no viewer. Apart from Grown, the band comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrowsTheBand,
    ::testing::Values(Band{"InsideOneViewer", {100, 100, 900, 900}, ESplitJoin::InOneViewer, {100, 100, 900, 900}},
                      Band{"MiddleToMiddleTakesTheGrid", {1920, 540, 5760, 1620}, ESplitJoin::Grown, {0, 0, 7680, 2160}},
                      Band{"AcrossTheTopCells", {1920, 100, 5760, 900}, ESplitJoin::Grown, {0, 0, 7680, 1080}},
                      Band{"CornerOnTheGap", {1920, 100, 3840, 900}, ESplitJoin::FreeArea, {1920, 100, 3840, 900}},
                      Band{"CornerOffTheWall", {5000, 100, 8000, 900}, ESplitJoin::FreeArea, {5000, 100, 8000, 900}}),
    testsupport::RowName{});

struct Drop {
    std::string name;
    TRect workArea;
    TPoint at;
    TRect viewer;
};
class PlacesADroppedViewer : public ::testing::TestWithParam<Drop> {};

TEST_P(PlacesADroppedViewer, InsideTheWorkArea) {
    EXPECT_EQ(TBackground::dropViewerRect(GetParam().workArea, GetParam().at), GetParam().viewer);
}

// In all four rows the viewer is half the work area each way, for example 960 x 540 on 1920 x
// 1080. Dropped at 3800 it would end at 5720, so its left edge moves back to 3840 - 1920 = 1920
// and the size is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacesADroppedViewer,
    ::testing::Values(Drop{"LargeWallFullHd", {0, 0, 3840, 2160}, {100, 50}, {100, 50, 2020, 1130}},
                      Drop{"OneMonitorHalf", {0, 0, 1920, 1080}, {100, 50}, {100, 50, 1060, 590}},
                      Drop{"NearTheCornerMovedBack", {0, 0, 3840, 2160}, {3800, 2100}, {1920, 1080, 3840, 2160}},
                      Drop{"WideButLowHalf", {0, 0, 3840, 1080}, {0, 0}, {0, 0, 1920, 540}}),
    testsupport::RowName{});

}  // namespace
}  // namespace viewers
