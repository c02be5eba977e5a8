/*
 * Checks how monitor layouts are parsed from text and which source attachedMonitors uses: a layout
 * set from code, the WALL_MONITORS variable or a built-in default. The layout and the environment
 * outlast a single test, so the MonitorSources fixture resets both around each case. Bounds are
 * written as left, top, right and bottom, with the last two exclusive.
 */
#include "platform/screens.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

struct LayoutCase {
    const char* name;
    const char* text;
    std::vector<Monitor> monitors;  // empty: not a layout
};

class LayoutText : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutText, ParsesOrRefuses) {
    const auto& c = GetParam();
    const auto parsed = parseMonitorLayout(c.text);
    if (c.monitors.empty()) {
        EXPECT_FALSE(parsed) << c.text;
        return;
    }
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.monitors);
}

// An item is width x height and two signed positions, so "1280x1024+1920+56" ends at 1920 + 1280 =
// 3200 and 56 + 1024 = 1080. The sign also separates the numbers, hence "-1920-5" is valid and
// "++0" is not. A star marks the primary monitor, at most once. Sizes run from 1 to 32767 and
// positions from -32768 to 32767; one bad item refuses the whole text.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutText,
    ::testing::Values(
        LayoutCase{"One", "1920x1080+0+0", {{"LAYOUT-1", {0, 0, 1920, 1080}, false}}},
        LayoutCase{
            "PrimaryMarked",
            "1920x1080+0+0, *1280x1024+1920+56",
            {{"LAYOUT-1", {0, 0, 1920, 1080}, false}, {"LAYOUT-2", {1920, 56, 3200, 1080}, true}}},
        LayoutCase{
            "NegativePosition", "1920x1080-1920-5", {{"LAYOUT-1", {-1920, -5, 0, 1075}, false}}},
        LayoutCase{"Extremes",
                   "32767x1+32767-32768",
                   {{"LAYOUT-1", {32767, -32768, 65534, -32767}, false}}},
        LayoutCase{"Empty", "", {}}, LayoutCase{"EmptyItem", "1920x1080+0+0,,1920x1080+1920+0", {}},
        LayoutCase{"TrailingComma", "1920x1080+0+0,", {}},
        LayoutCase{"NoPosition", "1920x1080", {}}, LayoutCase{"OnePosition", "1920x1080+0", {}},
        LayoutCase{"ZeroWidth", "0x1080+0+0", {}}, LayoutCase{"TooWide", "32768x1080+0+0", {}},
        LayoutCase{"PositionTooFar", "1920x1080+32768+0", {}},
        LayoutCase{"SignedSize", "+1920x1080+0+0", {}},
        LayoutCase{"DoubleSign", "1920x1080++0+0", {}}, LayoutCase{"Letters", "1920x10a0+0+0", {}},
        LayoutCase{"TrailingJunk", "1920x1080+0+0px", {}},
        LayoutCase{"SpaceInside", "1920 x1080+0+0", {}},
        LayoutCase{"TwoPrimaries", "*1920x1080+0+0,*1920x1080+1920+0", {}},
        LayoutCase{"Overflow", "99999999999x1080+0+0", {}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(LayoutText, AtMost256Monitors) {
    std::string text = "1x1+0+0";
    // The first item is already there, so the loop adds 255 to reach 256. The one added below is
    // valid by itself and fails only by being number 257.
    for (int i = 1; i < 256; ++i) text += ",1x1+" + std::to_string(i) + "+0";
    ASSERT_TRUE(parseMonitorLayout(text));
    EXPECT_FALSE(parseMonitorLayout(text + ",1x1+0+1"));
}

// Each case chooses its source explicitly, whatever DISPLAY the run has.
class MonitorSources : public ::testing::Test {
protected:
    // A layout set from code would win over the variable under test, and a DISPLAY left set could
    // bring in real monitors.
    void SetUp() override {
        clearMonitorLayout();
        ::unsetenv("WALL_MONITORS");
        ::unsetenv("DISPLAY");
    }
    void TearDown() override {
        clearMonitorLayout();
        ::unsetenv("WALL_MONITORS");
    }
};

TEST_F(MonitorSources, LayoutFromEnvironmentWithFirstAsPrimary) {
    ::setenv("WALL_MONITORS", "1920x1080+0+0,1920x1080+1920+0", 1);
    const auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 2u);
    // The text has no star, and the parser alone leaves such monitors unmarked; attachedMonitors
    // makes the first one primary.
    EXPECT_TRUE((*monitors)[0].primary);
    EXPECT_FALSE((*monitors)[1].primary);
    EXPECT_EQ(lastMonitorSource(), MonitorSource::Layout);
    EXPECT_EQ(desktopRect(), (ScreenRect{0, 0, 3840, 1080}));
}

TEST_F(MonitorSources, BadEnvironmentLayoutFallsBackToDefault) {
    ::setenv("WALL_MONITORS", "1920x1080", 1);
    // The text lacks a position, so it is refused; the caller still gets a usable list and not an
    // error.
    const auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ(*monitors, (std::vector<Monitor>{{"DEFAULT", {0, 0, 1920, 1080}, true}}));
    EXPECT_EQ(lastMonitorSource(), MonitorSource::Default);
}

TEST_F(MonitorSources, LayoutFromCodeWinsOverEnvironment) {
    ::setenv("WALL_MONITORS", "1920x1080+0+0", 1);
    setMonitorLayout({{"A", {0, 0, 800, 600}, false}, {"B", {-800, 0, 0, 600}, true}});
    const auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    // The variable describes one monitor, so a count of two shows that the layout from code was
    // used. Its own primary mark on B is kept.
    ASSERT_EQ(monitors->size(), 2u);
    EXPECT_FALSE((*monitors)[0].primary);
    EXPECT_TRUE((*monitors)[1].primary);
    EXPECT_EQ(desktopRect(), (ScreenRect{-800, 0, 800, 600}));
}

TEST_F(MonitorSources, EmptyLayoutListsNoMonitors) {
    // An empty layout still counts as set: the result is a list with nothing in it, neither
    // nullopt nor the default monitor.
    setMonitorLayout({});
    const auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_TRUE(monitors->empty());
    EXPECT_EQ(desktopRect(), ScreenRect{});
}

TEST_F(MonitorSources, ArrangementMovesLayoutMonitorsUntilCleared) {
    ::setenv("WALL_MONITORS", "1920x1080+0+0,1920x1080+1925+3", 1);
    // The move closes a gap of 5 columns and 3 rows. The unknown name is passed over and does not
    // make the call fail.
    const MonitorPlacement moved[] = {{"LAYOUT-2", {1920, 0, 3840, 1080}},
                                      {"NO-SUCH", {0, 0, 1, 1}}};
    EXPECT_TRUE(arrangeMonitors(moved));
    auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 2u);
    EXPECT_EQ((*monitors)[1].bounds, (ScreenRect{1920, 0, 3840, 1080}));
    // Clearing drops the moved positions too, so the next call gives the variable's values again:
    // 1925 + 1920 = 3845 and 3 + 1080 = 1083.
    clearMonitorLayout();
    monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ((*monitors)[1].bounds, (ScreenRect{1925, 3, 3845, 1083}));
}

TEST_F(MonitorSources, DefaultMonitorIsNotRearranged) {
    const MonitorPlacement moved[] = {{"DEFAULT", {10, 0, 1930, 1080}}};
    // The name matches, yet the default monitor belongs to no layout, so the call must return
    // false and leave its bounds alone.
    EXPECT_FALSE(arrangeMonitors(moved));
    const auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ((*monitors)[0].bounds, (ScreenRect{0, 0, 1920, 1080}));
}

}  // namespace
}  // namespace platform
