/*
 * Checks the monitor list read through RandR against a wall of two by two screens. The display has
 * to be chosen before attachedMonitors is called, and lastMonitorSource then confirms that the
 * list did not come from a layout or the default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/screens.h"
#include "testsupport/test_wall.h"

namespace platform {
namespace {

TEST(RandRMonitors, ReportTheMonitorsOfTheTestWall) {
    testsupport::TestWall wall{2, 2, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::useDisplay(wall.display().c_str());

    auto monitors = attachedMonitors();
    ASSERT_TRUE(monitors);
    EXPECT_EQ(lastMonitorSource(), MonitorSource::RandR);
    // Exactly one monitor must be primary, but which one is left open; the flags are therefore
    // cleared before the lists are compared.
    EXPECT_EQ(std::count_if(monitors->begin(), monitors->end(),
                            [](const Monitor& m) { return m.primary; }),
              1);
    for (Monitor& m : *monitors) m.primary = false;
    // Sorting by name makes the comparison independent of the order in which the monitors are
    // reported.
    std::sort(monitors->begin(), monitors->end(),
              [](const Monitor& a, const Monitor& b) { return a.name < b.name; });
    const std::vector<Monitor> expected{{"WALL-1", {0, 0, 1920, 1080}, false},
                                        {"WALL-2", {1920, 0, 3840, 1080}, false},
                                        {"WALL-3", {0, 1080, 1920, 2160}, false},
                                        {"WALL-4", {1920, 1080, 3840, 2160}, false}};
    EXPECT_EQ(*monitors, expected);
    EXPECT_EQ(desktopRect(), (ScreenRect{0, 0, 3840, 2160}));

    const MonitorPlacement moved[] = {{"WALL-2", {1925, 0, 3845, 1080}}};
    EXPECT_FALSE(arrangeMonitors(moved));  // outputs are left to the desktop's tools
    ::unsetenv("DISPLAY");
}

}  // namespace
}  // namespace platform
