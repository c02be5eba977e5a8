// On a real X server of 2 x 2 monitors: the operator panel opens inside the
// background's bounds with its bars in order, and a drag stops at the
// background's edge. The checks run in a child process of this binary: a
// process chooses its Qt platform once, and the other cases run offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

#include "host/panel/kit/panel.h"
#include "host/panel/pages/function_manager_form.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;
constexpr char kChildMark[] = "WALL_PANEL_X_CHILD";
// The background's bounds: inside the 3840 x 2160 wall, off its edges.
const common::TRect kBackground{100, 50, 3700, 2100};

QRect onScreen(QWidget& w) {
    QWindow* window = w.windowHandle();
    return window ? window->geometry() : QRect();
}

TEST(PanelOnTheTestWall, ChildChecksThePanel) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of OpensInsideTheBackgroundAndDragsToItsEdge";
    ASSERT_EQ(QGuiApplication::primaryScreen()->virtualGeometry(), QRect(0, 0, 3840, 2160));
    panel::TFunctionManagerForm::Links links;
    links.maxBounds = [] { return kBackground; };
    panel::TFunctionManagerForm form(std::move(links));
    // As the viewer face's right-button release shows it: at the cursor, clamped.
    form.show();
    form.SetLeft(-500);
    form.SetTop(5000);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 10s));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return onScreen(form).topLeft() == form.pos(); }, 10s));
    const QRect r = onScreen(form);
    EXPECT_EQ(r.left(), kBackground.Left);
    EXPECT_EQ(r.bottom() + 1, kBackground.Bottom);
    EXPECT_GE(r.top(), kBackground.Top);

    const auto& bars = form.CtrlBars();
    ASSERT_EQ(bars.size(), 13u);
    for (size_t i = 1; i < bars.size(); ++i) {
        EXPECT_GT(bars[i]->mapToGlobal(QPoint(0, 0)).y(), bars[i - 1]->mapToGlobal(QPoint(0, 0)).y()) << i;
        EXPECT_TRUE(bars[i]->isVisible()) << i;
    }

    // Dragged by the group bar far past the right and top edges.
    QWidget& handle = *form.Bar_FunctionGroup_Panel();
    testsupport::pressLeft(handle, {200, 40});
    testsupport::moveHoldingLeft(handle, {200 + 5000, 40 - 3000});
    EXPECT_TRUE(form.FormMoving_b8p());
    testsupport::releaseLeft(handle, {200, 40});
    EXPECT_FALSE(form.FormMoving_b8p());
    ASSERT_TRUE(testsupport::waitDelivering([&] { return onScreen(form).topLeft() == form.pos(); }, 10s));
    const QRect dragged = onScreen(form);
    EXPECT_EQ(dragged.right() + 1, kBackground.Right);
    EXPECT_EQ(dragged.top(), kBackground.Top);
}

TEST(PanelOnTheTestWall, OpensInsideTheBackgroundAndDragsToItsEdge) {
    testsupport::TestWall wall{2, 2, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "PanelOnTheTestWall.ChildChecksThePanel", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
