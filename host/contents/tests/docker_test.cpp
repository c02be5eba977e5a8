// A desktop window docked into a viewer on a real X server: it fills the
// viewer's panel, follows the viewer's size and goes back where it was.
#include "host/contents/docker.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/window_manager.h"

namespace {
using namespace std::chrono_literals;
using namespace contents;

constexpr char kChildMark[] = "WALL_DOCKER_CHILD";

TEST(DockerOnTheTestWall, ChildDocksAWindowIntoAViewer) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DocksAWindowIntoAViewer";
    viewers::testing::WallRig rig{""};
    std::vector<std::pair<std::u16string, int>> spoken;
    ProxyEnvironment env{nullptr, [] { return 1u; },
                         [&](const std::u16string& t, int n) { spoken.emplace_back(t, n); }};
    registerContentMakers(rig.face().contentMakers(), env);
    ASSERT_FALSE(rig.viewers().empty());
    viewers::TWindowViewer& v = *rig.viewers()[0];
    testsupport::WindowChild child(X_WINDOW_CHILD, std::getenv("DISPLAY"), 0x20c040, 40, 50, 160, 120);
    const uint64_t window = child.awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s));

    const auto before = platform::foreignWindowRect(window);
    ASSERT_TRUE(before);
    if (!testsupport::windowManagerRunning(std::getenv("DISPLAY"))) {
        EXPECT_EQ(*before, (platform::WindowRect{40, 50, 160, 120}));
    }
    ASSERT_EQ(v.DockWindow(uint32_t(window)), viewers::PlayResult::Started);
    QCoreApplication::processEvents();
    const auto inViewer = platform::foreignWindowRect(window);
    ASSERT_TRUE(inViewer);
    const QPoint origin = v.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(*inViewer, (platform::WindowRect{origin.x(), origin.y(), v.width(), v.height()}));
    v.StopPlay(false);
    // a window manager frames it again as it takes it back
    EXPECT_TRUE(viewers::testing::waitDelivering([&] { return platform::foreignWindowRect(window) == before; }, 3s));
    EXPECT_EQ(v.DockWindow(0x7ffffff0), viewers::PlayResult::ContentFailed) << "no such window";
}

TEST(DockerOnTheTestWall, DocksAWindowIntoAViewer) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "DockerOnTheTestWall.ChildDocksAWindowIntoAViewer",
                                                     kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

// A window manager frames the window before it is docked and again after.
TEST(DockerOnTheTestWall, DocksAWindowIntoAViewerUnderAWindowManager) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::WindowManager manager(wall.display());
    ASSERT_TRUE(manager.running()) << manager.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "DockerOnTheTestWall.ChildDocksAWindowIntoAViewer",
                                                     kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

}  // namespace
