// The function bar on a real X server: what the screen shows of the selected
// group's buttons, of a hidden group's, and of the frame around the button
// being edited. The checks run in a child of this binary: a process chooses
// its Qt platform once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "console/multi/functions/tests/bar_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"

using namespace std::chrono_literals;
using namespace functiontest;

namespace {

// Environment variable that tells the child process from an ordinary run of this binary; without
// it the child case skips.
constexpr char kChildMark[] = "WALL_FUNCTION_BAR_X_CHILD";

// Window 0 stands for the whole screen, so the colour read is what the X server shows at that
// point, whichever window painted it.
QColor onScreen(QPoint at) {
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

TEST(FunctionBarOnTheTestWall, ChildShowsTheSelectedGroupAndTheFrame) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ButtonsOnTheScreen";
    auto a = function("a", kSendTcp, "x");
    a->Info_r.Head_r.BoundsRect_r = {16, 16, 116, 56};
    auto z = function("z", kSendTcp, "x");
    // The edges are left, top, right and bottom, so this button's centre is (350, 120) and the
    // other's is (66, 36), the two points probed below.
    z->Info_r.Head_r.BoundsRect_r = {300, 100, 400, 140};
    BarRig rig({group(1, "one", {a}), group(2, "two", {z})});
    rig.window.move(0, 0);
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return rig.window.windowHandle() && rig.window.windowHandle()->isExposed(); }, 10s));
    const QColor panel(0x12, 0x1C, 0x2A);
    const QPoint origin = rig.bar->mapToGlobal(QPoint(0, 36));
    // Polls for up to 5 s, because a repaint reaches the screen with a delay. With panelColour
    // false, any colour other than the panel's is enough.
    const auto shows = [&](QPoint onPanel, bool panelColour) {
        return testsupport::waitDelivering([&] { return (onScreen(origin + onPanel) == panel) == panelColour; }, 5s);
    };
    EXPECT_TRUE(shows({66, 36}, false)) << "the first group's button is not on the screen";
    EXPECT_TRUE(shows({350, 120}, true)) << "the hidden group's button is on the screen";

    rig.groupButton(1).click();
    EXPECT_TRUE(shows({66, 36}, true));
    EXPECT_TRUE(shows({350, 120}, false));

    f.Multiconsole_EditorCover_Image_tcClick();
    testsupport::clickLeft(*z->Button_t, {5, 5});
    // The probe lies 2 pixels inside a frame corner that starts 6 pixels out from the button, at
    // (296, 96), where the button itself cannot cover it.
    const QPoint handle(300 - 6 + 2, 100 - 6 + 2);
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] {
            const QColor c = onScreen(origin + handle);
            // The bare panel cannot pass this test: its blue exceeds its red by just 42 - 18 = 24.
            return c.blue() > c.red() + 60;
        },
        5s))
        << "no frame handle at the button's corner";
    f.Multiconsole_FunctionsPanel_OnClick();
    EXPECT_TRUE(shows(handle, true)) << "the frame stays after a click on the panel";
}

TEST(FunctionBarOnTheTestWall, ButtonsOnTheScreen) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "FunctionBarOnTheTestWall.ChildShowsTheSelectedGroupAndTheFrame", kChildMark);
    // exitCode can be empty, so it is tested before the next line dereferences it.
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
