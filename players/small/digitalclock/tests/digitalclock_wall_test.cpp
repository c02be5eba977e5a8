// The real digitalclock program on a test wall, started with the command line
// the host's proxy writes first, with the test as its host.
#include <gtest/gtest.h>

#include "players/small/digitalclock/seven_segment.h"
#include "players/small/helperbase/tests/helper_process_rig.h"

namespace ledclock {
namespace {

using namespace std::chrono_literals;

class DigitalClockOnWall : public helper::rig::HelperOnWall {};

TEST_F(DigitalClockOnWall, SitsAtTheDefaultPlaceAndRepaints) {
    const int pid = start("digitalclock", ";120;2147483646,2147483646;0,0,1920,1080;");
    auto report = next(320);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 34u);
    EXPECT_EQ((*report)[24], 1);
    EXPECT_EQ((*report)[25], 120);
    const FaceGeometry g;
    const auto [x, y] = positionOf(*report);
    EXPECT_EQ(x, 1920 - faceSize(g).width() - 16);
    EXPECT_EQ(y, 488);
    // The colons are always lit: blanks stand for dark digits.
    const QRect dot = faceRects("  :  :  ", kDefaultLineWidth, g).front();
    const int dx = x + dot.center().x(), dy = y + dot.center().y();
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(dx, dy) == 0xff0000; }, 5s)) << "red by default";

    send(1003, 0, 0x0000ff00);  // $00BBGGRR: green
    ASSERT_TRUE(next(320));
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(dx, dy) == 0x00ff00; }, 5s));
    send(1003, 0, 0x00ff0000);  // blue
    ASSERT_TRUE(next(320));
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(dx, dy) == 0x0000ff; }, 5s));
    send(1004, 50);
    report = next(320);
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[25], 50);
    EXPECT_EQ(screenAt(dx, dy), 0x0000ffu) << "still drawn after the opacity change";

    send(1000, 0);
    EXPECT_TRUE(ends(pid, 3s));
}

TEST_F(DigitalClockOnWall, RunsOnce) {
    const int first = start("digitalclock", ";120;2147483646,2147483646;0,0,1920,1080;");
    ASSERT_TRUE(next(320));
    const int second = start("digitalclock", ";120;10,10;0,0,1920,1080;");
    EXPECT_TRUE(ends(second, 3s));
    EXPECT_TRUE(platform::isProcessRunning(first));
    presence_->vanishWindow();
    EXPECT_TRUE(ends(first, 2500ms)) << "ends with its host";
}

}  // namespace
}  // namespace ledclock
