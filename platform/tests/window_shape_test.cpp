/*
 * Checks window shaping by its effect on screen: a coloured window is shown on a test X server,
 * and single pixels are grabbed before and after its shape changes. The first test covers the case
 * without a display; the second sets DISPLAY itself, so it does not depend on the first.
 */
#include "platform/window_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/screen_capture.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace platform {
namespace {
using namespace std::chrono_literals;

constexpr uint32_t kWindow = 0xe0c010;

// Pixels are cut to 24 bits, so the failure value 0xffffffff cannot equal a colour that was read.
uint32_t screenAt(ScreenGrabber& grabber, int x, int y) {
    uint32_t pixel = 0;
    if (!grabber.grab({x, y, x + 1, y + 1}, &pixel, 4)) return 0xffffffff;
    return pixel & 0xffffff;
}

TEST(WindowShape, WithoutADisplayNothingIsShaped) {
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(compositorRunning());
    const ShapeRect r{0, 0, 10, 10};
    EXPECT_FALSE(setWindowShape(1234, {&r, 1}));
    EXPECT_FALSE(clearWindowShape(1234));
}

TEST(WindowShape, ShowsTheWallOutsideTheShapeOnly) {
    testsupport::TestWall wall{1, 1, 800, 600};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ASSERT_EQ(::setenv("DISPLAY", wall.display().c_str(), 1), 0);
    EXPECT_FALSE(compositorRunning());  // the test wall runs none
    testsupport::XCanvas canvas{wall.display()};
    ASSERT_TRUE(canvas.opened());
    const auto window = canvas.showWindow({100, 100, 200, 100}, kWindow);
    ASSERT_NE(window, 0u);
    auto opened = ScreenGrabber::open();
    ASSERT_TRUE(opened.grabber) << opened.detail;
    auto& grabber = *opened.grabber;
    // Drawing is asynchronous, so the test polls until the window is visible.
    ASSERT_TRUE(testsupport::waitFor([&] { return screenAt(grabber, 250, 150) == kWindow; }, 3s));

    // The left half stays; a rectangle far past X's 16-bit range is clipped, not wrapped.
    const ShapeRect rects[] = {{0, 0, 100, 100}, {INT_MAX - 5, 0, 5, 5}, {0, 0, -4, 10}};
    // The window covers x 100 to 299. Screen point 250 is window x 150, outside the kept 0 to 99,
    // while point 150 is window x 50, inside it. The rectangle of negative width must add nothing
    // and not make the call fail.
    ASSERT_TRUE(setWindowShape(window, rects));
    // What lay under the cut-away half is the root's own background again.
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(grabber, 250, 150) != kWindow; }, 3s));
    EXPECT_EQ(screenAt(grabber, 150, 150), kWindow);

    ASSERT_TRUE(clearWindowShape(window));
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(grabber, 250, 150) == kWindow; }, 3s));

    canvas.destroyWindow(window);
    EXPECT_FALSE(setWindowShape(window, rects)) << "a gone window is a failure";
}

}  // namespace
}  // namespace platform
