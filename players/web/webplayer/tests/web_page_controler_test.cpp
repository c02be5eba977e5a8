// The page controller in a window of another program on the test wall: where
// its controls stand, and what the operator's pointer does with them (XTest).
// The checks run in a child of this binary on the wall's display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWebEngineView>

#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "host/panel/kit/panel.h"
#include "players/web/webplayer/tests/webplayer_rig.h"
#include "players/web/webplayer/web_main_form.h"
#include "players/web/webplayer/web_page_controler.h"
#include "players/web/webplayer/web_player_app.h"
#include "players/web/webplayer/web_player_link.h"
#include "platform/input_injection.h"
#include "platform/native_window.h"
#include "platform/window_geometry.h"
#include "testsupport/child_case.h"

namespace webtest {
namespace {

constexpr char kChildMark[] = "WEB_CONTROLER_X_CHILD";
constexpr testsupport::CanvasRect kForeign{50, 50, 600, 400};
using webplayer::TWEBPageControler;

bool waitShown(const std::function<bool()>& c, std::chrono::milliseconds t = 10s) {
    return testsupport::waitDelivering(c, t);
}
// On the desktop: the toolkit does not know where the foreign window stands.
QPoint centreOf(QWidget* w) {
    QWidget* top = w->window();
    const auto g = platform::windowGeometry(platform::nativeWindowIdOf(top));
    const QPoint inTop = w->mapTo(top, w->rect().center());
    return g ? QPoint(g->left, g->top) + inTop : w->mapToGlobal(w->rect().center());
}
void pointerTo(QPoint p) {
    platform::injectPointerMove(p.x(), p.y());
    testsupport::waitDelivering([] { return false; }, 80ms);
}
void button(bool down) {
    platform::injectPointerButton(platform::PointerButton::Left, down);
    testsupport::waitDelivering([] { return false; }, 80ms);
}
void click(QWidget* w) {
    pointerTo(centreOf(w));
    button(true);
    button(false);
}

TEST(WebPageControlerOnTheWall, ChildChecksTheControls) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    QApplication& app = testsupport::guiApp();
    (void)app;
    LocalSite site;
    const char* display = std::getenv("DISPLAY");
    testsupport::XCanvas canvas(display);
    const uint64_t foreign = canvas.showWindow(kForeign, 0x202020);
    const uint64_t play = canvas.showWindow({700, 50, 400, 300}, 0x000000);
    ASSERT_NE(foreign, 0u);
    testsupport::ScratchDir dir;
    webplayer::RWebPlayerLine line;
    line.caption = u"qvrBrowser_controler_test";
    line.viewerId = 5;
    line.playWindow = play;
    line.sourceRect = {700, 50, 400, 300};
    line.url = site.url("/red");
    webplayer::TMainForm form(line, dir.path());
    form.show();
    auto presence = webplayer::claimPlayerCaption(line.caption, &form);
    ASSERT_TRUE(presence);
    // The load step puts the form over the play window, clear of the foreign one.
    ASSERT_TRUE(platform::postMessage(&form, webplayer::kMsgPageCommand, 0, webplayer::kStepLoad));
    ASSERT_TRUE(waitShown([&] { return form.loaded(); }, 30s));

    form.SetControlerParent(static_cast<uint32_t>(foreign));
    form.SetControlerParent(static_cast<uint32_t>(foreign));  // a second answer replaces the first
    TWEBPageControler* c = form.controler();
    ASSERT_NE(c, nullptr);
    int buttons = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (dynamic_cast<console::TButton*>(w)) ++buttons;
    EXPECT_EQ(buttons, 9);
    const int W = kForeign.width, H = kForeign.height;
    EXPECT_EQ(c->edit()->geometry(), QRect(12, 12, W - 120, 30));
    const QPoint places[] = {{W - 100, 12}, {W - 100, 56}, {W - 52, 56}, {W - 100, 100}, {W - 52, 100},
                             {W - 100, 144}, {W - 52, 144}, {W - 100, 188}, {W - 52, 188}};
    for (int i = 0; i < TWEBPageControler::kButtons; ++i)
        EXPECT_EQ(c->button(TWEBPageControler::EButton(i))->geometry(), QRect(places[i], QSize(40, 30))) << i;
    EXPECT_EQ(c->pageView()->geometry(), QRect(12, 42, W - 120, H - 54));
    ASSERT_TRUE(waitShown([&] {
        const auto g = platform::windowGeometry(platform::nativeWindowIdOf(c->surface()));
        return g && g->left == kForeign.left && g->top == kForeign.top;
    }));
    ASSERT_TRUE(waitShown([&] { return c->pageView()->isVisible(); }));

    // A drag of 5 pixels keeps the page; 6 move it by 6.
    const QPoint start = centreOf(c->pageView());
    pointerTo(start);
    button(true);
    pointerTo(start - QPoint(5, 0));
    button(false);
    EXPECT_EQ(form.deltaX(), 0);
    pointerTo(start);
    button(true);
    pointerTo(start - QPoint(6, 0));
    button(false);
    EXPECT_TRUE(waitShown([&] { return form.deltaX() == 6; }, 2s)) << form.deltaX();

    // ZoomIn held stops at 5.
    pointerTo(centreOf(c->button(TWEBPageControler::ZoomIn)));
    button(true);
    EXPECT_TRUE(waitShown([&] { return form.zoom() >= 5.0 - 1e-9; }, 10s)) << form.zoom();
    testsupport::waitDelivering([] { return false; }, 400ms);
    EXPECT_NEAR(form.zoom(), 5.0, 1e-9);
    button(false);

    // A release outside LockPage saves nothing; inside it saves.
    pointerTo(centreOf(c->button(TWEBPageControler::LockPage)));
    button(true);
    pointerTo(centreOf(c->pageView()));
    button(false);
    EXPECT_FALSE(fs::exists(dir.path() / "Pos"));
    click(c->button(TWEBPageControler::LockPage));
    EXPECT_TRUE(waitShown([&] { return fs::exists(dir.path() / "Pos") && !fs::is_empty(dir.path() / "Pos"); }, 3s));

    // Refresh loads what was typed.
    c->edit()->setText(QString::fromStdU16String(site.url("/green")));
    click(c->button(TWEBPageControler::Refresh));
    EXPECT_TRUE(waitShown([&] {
        return form.browser().url().toString().toStdU16String() == site.url("/green") && form.loaded();
    }, 20s));

    // Another program asks for the controller to go.
    const auto code = platform::spawnProcess(PLATFORM_CHILD, {"post", "qvrBrowser_controler_test", "-", "post:1127:0:-1"});
    ASSERT_TRUE(code);
    EXPECT_TRUE(waitShown([&] { return form.controler() == nullptr; }, 5s));
    platform::waitForChildExit(code.pid, 5s);
}

TEST(WebPageControlerOnTheWall, RunsOnTheTestWall) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    // The engine's own teardown trips this check in its library, not in ours.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:new_delete_type_mismatch=0", 1);
    testsupport::expectCaseOnDisplayPasses(wall.display(), "WebPageControlerOnTheWall.ChildChecksTheControls",
                                                      kChildMark, 120s);
}

}  // namespace
}  // namespace webtest
