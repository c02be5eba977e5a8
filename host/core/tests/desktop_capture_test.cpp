/*
 * Captures rectangles of a virtual X desktop and compares them pixel by pixel with a pattern
 * painted on its root window. A test picks the display before it builds the capture object, then
 * checks the result code and, on success, the bitmap. Where the virtual monitors can't be started,
 * the tests that need them are skipped. The last test changes the monitor layout under a live
 * capture object and puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/core/capture/dxgi_capture_rect.h"
#include "platform/screens.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace {

// The colour depends on the absolute desktop position, so a capture shifted by a pixel or stitched
// in the wrong order doesn't match. For x 1 and y 2 it is 0x071A03.
uint32_t pattern(int x, int y) { return uint32_t((x * 7) & 0xff) << 16 | uint32_t((y * 13) & 0xff) << 8 | ((x ^ y) & 0xff); }

using testsupport::useDisplay;

TEST(DesktopCapture, HeadlessFailsWithNoDisplay) {
    useDisplay(nullptr);
    TDXGICaptureRect capture;
    EXPECT_FALSE(capture.Available());
    const TCapturedRect got = capture.CaptureRect({0, 0, 100, 100});
    EXPECT_EQ(got.Result, ECaptureResult::NoDisplay);
    EXPECT_FALSE(got.Bitmap);
    EXPECT_STREQ(describe(got.Result), "no display to capture (headless or the display did not open)");
}

struct RectCase {
    const char* name;
    common::TRect rect;
    ECaptureResult result;
};
class DesktopCaptureRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(DesktopCaptureRect, MatchesThePixelsDrawnAcrossMonitors) {
    const RectCase& c = GetParam();
    // Four monitors make a desktop of 3840 by 2160 whose inner corners meet at 1920, 1080.
    testsupport::TestWall wall{2, 2, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    useDisplay(wall.display().c_str());
    testsupport::XCanvas canvas{wall.display()};
    ASSERT_TRUE(canvas.opened());
    // Position and size here, not edges: this covers x 1700 to 2140 and y 900 to 1260, which holds
    // the captured rectangles around the centre. The second patch covers the bottom right corner.
    canvas.paintRoot({1700, 900, 440, 360}, pattern);
    canvas.paintRoot({3780, 2100, 60, 60}, pattern);

    TDXGICaptureRect capture;
    ASSERT_TRUE(capture.Available());
    EXPECT_EQ(capture.Outputs().size(), 4u);
    const TCapturedRect got = capture.CaptureRect(c.rect);
    ASSERT_EQ(got.Result, c.result) << describe(got.Result);
    if (c.result != ECaptureResult::Captured) {
        EXPECT_FALSE(got.Bitmap);
        return;
    }
    ASSERT_TRUE(got.Bitmap);
    EXPECT_EQ(got.PartsFailed, 0);
    ASSERT_EQ(got.Bitmap->width(), c.rect.Width());
    ASSERT_EQ(got.Bitmap->height(), c.rect.Height());
    for (int y = 0; y < c.rect.Height(); ++y)
        for (int x = 0; x < c.rect.Width(); ++x)
            ASSERT_EQ(got.Bitmap->pixel(x, y), 0xff000000u | pattern(c.rect.Left + x, c.rect.Top + y))
                << "at " << c.rect.Left + x << "," << c.rect.Top + y;
}

// Right and bottom edges are exclusive, so 3840, 2160 is still inside and 3841 is one pixel too
// far. The rectangle across all four reaches 40 pixels into each monitor.
INSTANTIATE_TEST_SUITE_P(
    Rects, DesktopCaptureRect,
    ::testing::Values(RectCase{"across_two_side_by_side", {1800, 950, 2040, 1010}, ECaptureResult::Captured},
                      RectCase{"across_two_above_each_other", {1750, 1000, 1800, 1160}, ECaptureResult::Captured},
                      RectCase{"across_all_four", {1880, 1040, 1960, 1120}, ECaptureResult::Captured},
                      RectCase{"inside_one", {1710, 910, 1900, 1070}, ECaptureResult::Captured},
                      RectCase{"bottom_right_corner", {3780, 2100, 3840, 2160}, ECaptureResult::Captured},
                      RectCase{"one_pixel_past_the_desktop", {3780, 2100, 3841, 2160}, ECaptureResult::OutsideDesktop},
                      RectCase{"left_of_the_desktop", {-1, 0, 100, 100}, ECaptureResult::OutsideDesktop},
                      RectCase{"empty", {100, 100, 100, 200}, ECaptureResult::EmptyRect},
                      RectCase{"upside_down", {200, 200, 100, 100}, ECaptureResult::EmptyRect}),
    testsupport::RowName{});

TEST(DesktopCapture, AMonitorAttachedAfterStartFailsEveryCapture) {
    testsupport::TestWall wall{2, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    useDisplay(wall.display().c_str());
    TDXGICaptureRect capture;
    ASSERT_TRUE(capture.Available());
    ASSERT_EQ(capture.CaptureRect({0, 0, 10, 10}).Result, ECaptureResult::Captured);

    auto monitors = platform::attachedMonitors();
    ASSERT_TRUE(monitors);
    // The new monitor lies below the wall, away from the rectangle asked for. The capture fails
    // all the same, because the object was built without knowing that monitor.
    monitors->push_back({"LATE", {0, 1080, 1920, 2160}, false});
    platform::setMonitorLayout(*monitors);
    EXPECT_EQ(capture.CaptureRect({0, 0, 10, 10}).Result, ECaptureResult::UnknownMonitor);
    // The layout set above isn't tied to this test's objects, so it must be cleared. Only a
    // non-fatal check stands in between, so this line is reached even when that fails.
    platform::clearMonitorLayout();
}

}  // namespace
