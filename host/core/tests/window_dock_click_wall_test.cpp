// A desktop window's tile on the window page, double-clicked on a real X
// server: the window moves into the current viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "host/contents/proxy_environment.h"
#include "host/core/start/panel_source_clicks.h"
#include "host/panel/lists/window_list_view.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"

namespace {
using namespace std::chrono_literals;

constexpr char kChildMark[] = "WALL_WINDOW_DOCK_CLICK_CHILD";

TEST(WindowDockClickOnTheTestWall, ChildDocksTheTilesWindowIntoTheCurrentViewer) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DocksTheTilesWindowIntoTheCurrentViewer";
    viewers::testing::WallRig rig{""};
    contents::registerContentMakers(rig.face().contentMakers(), {nullptr, [] { return 1u; }, {}});
    ASSERT_FALSE(rig.viewers().empty());
    viewers::TWindowViewer& v = *rig.viewers()[0];
    rig.face().ActiveViewer(&v, false, -1);
    testsupport::WindowChild child(X_WINDOW_CHILD, std::getenv("DISPLAY"), 0x20c040, 40, 50, 160, 120);
    const uint64_t window = child.awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s));

    // A list whose search finds nothing: the one tile is the test's.
    panel::TWindowListView::Links links;
    links.search = [](const std::set<uint32_t>&) { return panel::WindowSearchRound{}; };
    panel::TWindowListView list(nullptr, links);
    auto* tile = list.Add({static_cast<uint32_t>(window), u"child", u"x_window_child"});
    ASSERT_NE(tile, nullptr);
    PanelSourceClicks clicks({&rig.face(), nullptr});
    clicks.wire(&list, nullptr, nullptr, nullptr, nullptr);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &dbl);
    QCoreApplication::processEvents();

    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, viewers::kMainKindDocked);
    const auto inViewer = platform::foreignWindowRect(window);
    ASSERT_TRUE(inViewer);
    const QPoint origin = v.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(*inViewer, (platform::WindowRect{origin.x(), origin.y(), v.width(), v.height()}));
    v.StopPlay(false);
    EXPECT_EQ(platform::foreignWindowRect(window), (platform::WindowRect{40, 50, 160, 120}));
}

TEST(WindowDockClickOnTheTestWall, DocksTheTilesWindowIntoTheCurrentViewer) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "WindowDockClickOnTheTestWall.ChildDocksTheTilesWindowIntoTheCurrentViewer", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

}  // namespace
