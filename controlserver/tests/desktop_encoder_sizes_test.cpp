// The preview's picture sizes: main and sub pictures of the wall, and the
// pictures of remote-viewed ranges.
#include "controlserver/preview/desktop_encoder_sizes.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/row_name.h"

using controlserver::PictureSize;

namespace {

struct WallRow {
    std::string name;
    int32_t width, height;
    PictureSize main, sub;
};

class WallPictures : public ::testing::TestWithParam<WallRow> {};

TEST_P(WallPictures, KeepTheWallsShapeInWholeBlocks) {
    const auto& row = GetParam();
    EXPECT_EQ(controlserver::widePictureSize(row.width, row.height, controlserver::kMainPictureLongSide), row.main);
    EXPECT_EQ(controlserver::widePictureSize(row.width, row.height, controlserver::kSubPictureLongSide), row.sub);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallPictures,
    ::testing::Values(WallRow{"TwoMonitorsWide", 3840, 1080, {1280, 352}, {288, 80}},
                      WallRow{"FourK", 3840, 2160, {1280, 720}, {288, 160}},
                      WallRow{"OneMonitor", 1920, 1080, {1280, 720}, {288, 160}},
                      WallRow{"ThreeMonitorsTall", 1080, 5760, {240, 1280}, {48, 288}},
                      WallRow{"TwoByTwoPortrait", 2160, 3840, {720, 1280}, {160, 288}},
                      WallRow{"Square", 2000, 2000, {1280, 1280}, {288, 288}},
                      WallRow{"Empty", 0, 1080, {0, 0}, {0, 0}},
                      WallRow{"Negative", 1920, -1080, {0, 0}, {0, 0}}),
    testsupport::RowName{});

struct RangeRow {
    std::string name;
    int32_t width, height;
    PictureSize picture;
};

class RangePictures : public ::testing::TestWithParam<RangeRow> {};

TEST_P(RangePictures, StayWithinTheLimitsAndAreNeverEnlarged) {
    const auto& row = GetParam();
    EXPECT_EQ(controlserver::rangePictureSize(row.width, row.height), row.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangePictures,
    ::testing::Values(RangeRow{"SmallKeepsItsSize", 640, 360, {640, 352}},
                      RangeRow{"OddSizeRoundsDown", 1000, 517, {992, 512}},
                      RangeRow{"LongSideTo1440", 1920, 1080, {1440, 800}},
                      RangeRow{"TallLongSideTo1440", 1080, 1920, {800, 1440}},
                      RangeRow{"WideButNotVeryWide", 2560, 1000, {1440, 560}},
                      RangeRow{"VeryWideShortSideTo720", 7680, 1080, {5120, 720}},
                      RangeRow{"VeryTallShortSideTo720", 1080, 7680, {720, 5120}},
                      RangeRow{"VeryWideButLowStaysUnscaled", 3840, 600, {3840, 592}},
                      RangeRow{"TinyIsOneBlock", 8, 8, {16, 16}},
                      RangeRow{"Empty", 0, 100, {0, 0}}),
    testsupport::RowName{});

}  // namespace
