#include "host/viewers/geometry/max_wall.h"

#include <gtest/gtest.h>

#include "host/viewers/tests/monitor_layouts.h"

namespace viewers {
namespace {

using testing::boundsOf;
using testing::indicesOf;
using testing::monitorsOf;

struct WallCase {
    const char* name;
    const char* layout;  // '*' marks the primary monitor
    TRect wall;
    std::vector<int> monitors;  // indices of the monitors that form it
};

class MaxWallOf : public ::testing::TestWithParam<WallCase> {};

TEST_P(MaxWallOf, MonitorsGiveWallAndList) {
    const auto& c = GetParam();
    const auto monitors = monitorsOf(c.layout);
    const TRect desktop = boundsOf(monitors);
    const MaxWall wall = findMaxWall(monitors, desktop);
    EXPECT_EQ(wall.bounds, c.wall);
    EXPECT_EQ(indicesOf(wall.monitors), c.monitors);
    EXPECT_TRUE(wall.bounds.Left >= desktop.Left && wall.bounds.Top >= desktop.Top &&
                wall.bounds.Right <= desktop.Right && wall.bounds.Bottom <= desktop.Bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MaxWallOf,
    ::testing::Values(
        WallCase{"One", "*1920x1080+0+0", {0, 0, 1920, 1080}, {0}},
        WallCase{"TwoSideBySide", "*1920x1080+0+0,1920x1080+1920+0", {0, 0, 3840, 1080}, {0, 1}},
        WallCase{"TwoStacked", "*1920x1080+0+0,1920x1080+0+1080", {0, 0, 1920, 2160}, {0, 1}},
        // The operator's screen first: the wall is the other one.
        WallCase{"PrimaryBesideLargeOutput",
                 "*1920x1080+0+0,3840x2160+1920+0",
                 {1920, 0, 5760, 2160},
                 {1}},
        // Neither tiles with the other and the first is not primary: it is the wall.
        WallCase{"LargeOutputFirst", "3840x2160+1920+0,*1920x1080+0+0", {1920, 0, 5760, 2160}, {0}},
        WallCase{"TwoApart", "*1920x1080+0+0,1920x1080+1950+0", {1950, 0, 3870, 1080}, {1}},
        WallCase{"FourByTwo",
                 "*1920x1080+0+0,1920x1080+1920+0,1920x1080+3840+0,1920x1080+5760+0,"
                 "1920x1080+0+1080,1920x1080+1920+1080,1920x1080+3840+1080,1920x1080+5760+1080",
                 {0, 0, 7680, 2160},
                 {0, 1, 2, 3, 4, 5, 6, 7}},
        // Bottom-left probe finds nothing; the primary at the top-left is excluded.
        WallCase{"PrimaryBesideTwoByTwo",
                 "*1920x1080+0+0,1920x1080+1920+0,1920x1080+3840+0,1920x1080+1920+1080,"
                 "1920x1080+3840+1080",
                 {1920, 0, 5760, 2160},
                 {1, 2, 3, 4}},
        WallCase{"ThreeByThreePrimaryInside",
                 "1920x1080+0+0,1920x1080+1920+0,1920x1080+3840+0,1920x1080+0+1080,"
                 "*1920x1080+1920+1080,1920x1080+3840+1080,1920x1080+0+2160,1920x1080+1920+2160,"
                 "1920x1080+3840+2160",
                 {0, 0, 5760, 3240},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // A corner is open but no primary monitor sits at a corner: the desktop.
        WallCase{"OpenCornerNoPrimaryThere",
                 "1920x1080+0+0,*1920x1080+1920+0,1920x1080+3840+0,1920x1080+1920+1080",
                 {0, 0, 5760, 2160},
                 {0, 1, 2, 3}},
        // The primary below the wall's left edge, found by the bottom-left probe.
        WallCase{"PrimaryBelowRow",
                 "1920x1080+0+0,1920x1080+1920+0,1920x1080+3840+0,*1280x1024+0+1080",
                 {0, 0, 5760, 1080},
                 {0, 1, 2}},
        // Of two primaries at corners the top-right one counts before the bottom-left.
        WallCase{"TwoMarkedPrimaryOrder",
                 "1920x1080+0+1080,*1920x1080+3840+0,1920x1080+1920+1080,*1920x1080+0+2160,"
                 "1920x1080+1920+2160",
                 {0, 1080, 3840, 3240},
                 {0, 2, 3, 4}},
        // Irregular sizes in a row of three, all on one top edge.
        WallCase{"MixedRowOpenBottomRight",
                 "*1920x1080+0+0,2560x1440+1920+0,1920x1080+4480+0",
                 {1920, 0, 6400, 1440},
                 {1, 2}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(FindMonitorAtPoint, EdgesAsPtInRectAndNoneForOneMonitor) {
    const auto two = monitorsOf("1920x1080+0+0,1920x1080+1920+0");
    ASSERT_EQ(FindMonitorAtPoint(two, {0, 0}), &two[0]);
    EXPECT_EQ(FindMonitorAtPoint(two, {1919, 1079}), &two[0]);
    EXPECT_EQ(FindMonitorAtPoint(two, {1920, 0}), &two[1]);
    EXPECT_EQ(FindMonitorAtPoint(two, {3840, 0}), nullptr);
    EXPECT_EQ(FindMonitorAtPoint(two, {0, 1080}), nullptr);
    const auto overlapping = monitorsOf("1920x1080+0+0,1920x1080+100+0");
    EXPECT_EQ(FindMonitorAtPoint(overlapping, {200, 10}), &overlapping[0]);
    const auto one = monitorsOf("1920x1080+0+0");
    EXPECT_EQ(FindMonitorAtPoint(one, {10, 10}), nullptr);
}

}  // namespace
}  // namespace viewers
