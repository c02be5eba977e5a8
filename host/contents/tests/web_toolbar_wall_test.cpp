// The web viewer's toolbar on a real X server: the strip it leaves when it
// hides, and how far the operator's pointer (XTest) must move it before it
// drags. The checks run in a child of this binary on the wall's display.
#include <gtest/gtest.h>

#include "host/contents/tests/web_viewer_rig.h"
#include "platform/input_injection.h"
#include "platform/native_window.h"
#include "platform/window_geometry.h"
#include "testsupport/child_case.h"
#include "testsupport/private_network.h"
#include "testsupport/test_wall.h"

namespace webtest {
namespace {

constexpr char kChildMark[] = "WEB_TOOLBAR_X_CHILD";

void pointerTo(int x, int y) {
    platform::injectPointerMove(x, y);
    viewers::testing::waitDelivering([] { return false; }, 80ms);
}
void button(bool down) {
    platform::injectPointerButton(platform::PointerButton::Left, down);
    viewers::testing::waitDelivering([] { return false; }, 80ms);
}

TEST(WebToolbarOnTheWall, ChildChecksTheToolbar) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    WebRig rig("");
    ASSERT_TRUE(isStarted(rig.viewer->Start_WebViewer(u"http://a/", 0, false, 30, false)));
    auto* p = rig.proxy();
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return rig.viewer->isVisible(); }, 5s));
    auto& bar = p->toolbar().bar();
    const auto viewer = platform::windowGeometry(platform::nativeWindowIdOf(rig.viewer));
    ASSERT_TRUE(viewer);
    auto barGeometry = [&] { return platform::windowGeometry(platform::nativeWindowIdOf(&bar)); };

    // Hidden, 16 pixels of it stay inside the viewer's left edge.
    p->HideToolbar();
    ASSERT_TRUE(viewers::testing::waitDelivering([&] {
        const auto g = barGeometry();
        return g && g->left + g->width == viewer->left + contents::kToolbarStrip;
    }, 5s));

    // Entering the strip shows it again.
    pointerTo(viewer->left + 5, viewer->top + 30);
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return p->toolbar().slidIn(); }, 5s));
    // On the bar itself, above the address edit.
    const int x = viewer->left + 300;
    pointerTo(x, viewer->top + 6);
    button(true);
    pointerTo(x, viewer->top + 21);  // 15: stays
    EXPECT_EQ(bar.y(), 0);
    pointerTo(x, viewer->top + 46);  // 40: follows
    EXPECT_TRUE(viewers::testing::waitDelivering([&] { return bar.y() == 40; }, 2s)) << bar.y();
    pointerTo(x, viewer->top + viewer->height + 500);  // never out of the viewer
    EXPECT_TRUE(viewers::testing::waitDelivering([&] { return bar.y() == rig.viewer->height() - 76; }, 2s))
        << bar.y();
    button(false);
    const auto g = barGeometry();
    ASSERT_TRUE(g);
    EXPECT_LE(g->top + g->height, viewer->top + viewer->height);
}

TEST(WebToolbarOnTheWall, RunsOnTheTestWall) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "WebToolbarOnTheWall.ChildChecksTheToolbar",
                                                      kChildMark, 90s);
}

}  // namespace
}  // namespace webtest
