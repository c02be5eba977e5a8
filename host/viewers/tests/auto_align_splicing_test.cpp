/*
 * Checks the wall measurement and the stored limit rectangle of TAutoAlignSplicing against made-up
 * monitor layouts. Each case sets a layout, builds the object on a scratch folder and compares
 * what it reports, in most cases after Align. The layout is state of the whole process, so the
 * fixture clears it after each case, while the folder is new for each one.
 */
#include "host/viewers/geometry/auto_align_splicing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/viewers/tests/monitor_layouts.h"
#include "platform/screens.h"
#include "platform/files.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

using testing::indicesOf;

// Two rows of four outputs, listed row by row, which together span 7680 x 2160.
constexpr const char* kFourByTwo =
    "1920x1080+0+0,1920x1080+1920+0,1920x1080+3840+0,1920x1080+5760+0,"
    "1920x1080+0+1080,1920x1080+1920+1080,1920x1080+3840+1080,1920x1080+5760+1080";

// Every case sets the monitor layout it measures, so neither a display nor the
// environment of the test run can change what it sees.
class WallGeometry : public ::testing::Test {
protected:
    void TearDown() override { platform::clearMonitorLayout(); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void useLayout(const char* layout) {
        auto monitors = platform::parseMonitorLayout(layout);
        ASSERT_TRUE(monitors) << layout;
        platform::setMonitorLayout(std::move(*monitors));
    }
    std::filesystem::path limitFile() const { return limitShowInfoPath(exe_.path()); }

    testsupport::ScratchDir exe_;
};

TEST_F(WallGeometry, EmptyBeforeAlign) {
    // A usable monitor is present, so the empty results show that construction alone does not
    // measure the wall.
    useLayout("1920x1080+0+0");
    TAutoAlignSplicing geometry{exe_.path()};
    EXPECT_EQ(geometry.MaxWallBoundsrect_rp(), TRect{});
    EXPECT_TRUE(geometry.MaxWall_tp().empty());
    EXPECT_EQ(geometry.LimitRect_rp(), TRect{});
}

TEST_F(WallGeometry, OneOutputIsTheWallAndNoFileLeavesLimitOff) {
    useLayout("1920x1080+0+0");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    // The second call checks that aligning an already aligned wall changes nothing.
    geometry.Align(true);
    EXPECT_EQ(geometry.MaxWallBoundsrect_rp(), (TRect{0, 0, 1920, 1080}));
    EXPECT_EQ(indicesOf(geometry.MaxWall_tp()), std::vector<int>{0});
    EXPECT_FALSE(geometry.LimitShow_b8p());
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{0, 0, 1920, 1080}));
    EXPECT_TRUE(geometry.MainMonitorInfo().Primary_b8);
}

TEST_F(WallGeometry, FourByTwoFromEnvironment) {
    // A layout set from code is dropped first so that the one in the environment variable is used.
    platform::clearMonitorLayout();
    ASSERT_EQ(::setenv("WALL_MONITORS", kFourByTwo, 1), 0);
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    ::unsetenv("WALL_MONITORS");
    EXPECT_EQ(geometry.MaxWallBoundsrect_rp(), (TRect{0, 0, 7680, 2160}));
    EXPECT_EQ(indicesOf(geometry.MaxWall_tp()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(geometry.MainMonitorInfo().DevName_ac16, u"LAYOUT-1");
}

TEST_F(WallGeometry, CorrectionIsAppliedBeforeTheSecondMeasurement) {
    // The second output starts at 1925, 5 pixels right of where the first one ends. Aligning moves
    // it to 1920, and the wall is then measured as a full 3840 x 2160 with all four outputs.
    useLayout("*1920x1080+0+0,1920x1080+1925+0,1920x1080+0+1080,1920x1080+1920+1080");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    const auto monitors = platform::attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ((*monitors)[1].bounds, (platform::ScreenRect{1920, 0, 3840, 1080}));
    EXPECT_EQ(geometry.MaxWallBoundsrect_rp(), (TRect{0, 0, 3840, 2160}));
    EXPECT_EQ(geometry.MaxWall_tp().size(), 4u);
}

TEST_F(WallGeometry, OutputFarOffIsLeftWhereItIs) {
    // Here the gap is 1955 - 1920 = 35 pixels, too far for a correction, so the output keeps its
    // place and its right edge at 3875.
    useLayout("*1920x1080+0+0,1920x1080+1955+0,1920x1080+0+1080,1920x1080+1920+1080");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    const auto monitors = platform::attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ((*monitors)[1].bounds, (platform::ScreenRect{1955, 0, 3875, 1080}));
}

TEST_F(WallGeometry, NoMonitorsKeepThePreviousGeometry) {
    useLayout("*1920x1080+0+0,3840x2160+1920+0");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(false);
    // Only the larger output makes up the wall here, so the rectangle starts at 1920 and the index
    // list holds just 1. This is an ASSERT because the later comparison means nothing unless a
    // known geometry came first.
    ASSERT_EQ(geometry.MaxWallBoundsrect_rp(), (TRect{1920, 0, 5760, 2160}));
    // An empty layout stands for all outputs being gone; the next Align must not wipe the result.
    platform::setMonitorLayout({});
    geometry.Align(false);
    EXPECT_EQ(geometry.MaxWallBoundsrect_rp(), (TRect{1920, 0, 5760, 2160}));
    EXPECT_EQ(indicesOf(geometry.MaxWall_tp()), std::vector<int>{1});
}

TEST_F(WallGeometry, LimitOffTheDesktopIsSwitchedOffButKept) {
    useLayout("1920x1080+0+0,1920x1080+1920+0");
    // The desktop spans 0 to 3840 and right edges are exclusive, so a limit starting at 3840
    // touches it without overlapping. The setting stays readable, but the rectangle in force falls
    // back to the whole wall.
    ASSERT_TRUE(writeLimitShowInfo(limitFile(), {true, {3840, 0, 4000, 500}}));
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    EXPECT_FALSE(geometry.LimitShow_b8p());
    EXPECT_EQ(geometry.LimitRectSetting(), (TRect{3840, 0, 4000, 500}));
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{0, 0, 3840, 1080}));
}

TEST_F(WallGeometry, LimitOnTheDesktopIsInForceFromTheStart) {
    useLayout("1920x1080+0+0,1920x1080+1920+0");
    // One pixel further left, column 3839 overlaps and the limit holds. It is in force without any
    // Align, so the constructor has read the file, and the part beyond the desktop is not cut off.
    ASSERT_TRUE(writeLimitShowInfo(limitFile(), {true, {3839, 0, 4000, 500}}));
    TAutoAlignSplicing geometry{exe_.path()};
    EXPECT_TRUE(geometry.LimitShow_b8p());
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{3839, 0, 4000, 500}));
}

TEST_F(WallGeometry, TruncatedFileLeavesTheDefaults) {
    useLayout("1920x1080+0+0");
    const auto full = encodeLimitShowInfo({true, {0, 0, 100, 100}});
    std::filesystem::create_directories(limitFile().parent_path());
    // Only the first 12 bytes are stored, and the limit must stay off rather than be half filled
    // from them.
    ASSERT_EQ(platform::replaceFile(limitFile(), std::span{full}.first(12)), 0);
    TAutoAlignSplicing geometry{exe_.path()};
    EXPECT_FALSE(geometry.LimitShow_b8p());
    EXPECT_EQ(geometry.LimitRectSetting(), TRect{});
}

TEST_F(WallGeometry, SaveCreatesTheFolderAndTakesEffectAtOnce) {
    useLayout("1920x1080+0+0");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    ASSERT_FALSE(std::filesystem::exists(limitFile().parent_path()));
    ASSERT_TRUE(geometry.SaveLimitShowInfo({true, {100, 100, 900, 700}}));
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{100, 100, 900, 700}));
    // A second object on the same folder plays the part of a restart and proves that the setting
    // reached the disk.
    TAutoAlignSplicing restarted{exe_.path()};
    EXPECT_TRUE(restarted.LimitShow_b8p());
    EXPECT_EQ(restarted.LimitRect_rp(), (TRect{100, 100, 900, 700}));
    // Switching the limit off with the same rectangle brings back the wall at once, without
    // another Align.
    ASSERT_TRUE(geometry.SaveLimitShowInfo({false, {100, 100, 900, 700}}));
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{0, 0, 1920, 1080}));
}

TEST_F(WallGeometry, FailedSaveChangesNothing) {
    useLayout("1920x1080+0+0");
    TAutoAlignSplicing geometry{exe_.path()};
    geometry.Align(true);
    // A plain file takes the name that the save needs for a folder, so the folder cannot be
    // created.
    std::ofstream{exe_.path() / "System"} << "not a folder";
    EXPECT_FALSE(geometry.SaveLimitShowInfo({true, {1, 1, 2, 2}}));
    EXPECT_FALSE(geometry.LimitShow_b8p());
    EXPECT_EQ(geometry.LimitRect_rp(), (TRect{0, 0, 1920, 1080}));
}

// A reader on another thread sees either rectangle whole, never half of each.
TEST_F(WallGeometry, ReadersSeeWholeRectangles) {
    useLayout("1920x1080+0+0");
    TAutoAlignSplicing geometry{exe_.path()};
    // The two rectangles differ in all four coordinates, so any mixture of them equals neither.
    const TRect a{0, 0, 10, 10}, b{500, 600, 700, 800};
    // Saved before the reader starts; otherwise its first read could return the rectangle in force
    // before any save and count as torn.
    ASSERT_TRUE(geometry.SaveLimitShowInfo({true, a}));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader{[&] {
        while (!stop) {
            const TRect r = geometry.LimitRect_rp();
            if (r != a && r != b) ++torn;
        }
    }};
    for (int i = 0; i < 50; ++i) geometry.SaveLimitShowInfo({true, i % 2 ? a : b});
    stop = true;
    // The join comes before the check so that the last read is counted too.
    reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace viewers
