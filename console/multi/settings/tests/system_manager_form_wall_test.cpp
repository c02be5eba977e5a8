// The settings form over the main window on a real X server (skipped where
// Xorg cannot start): opened by the window's button it is drawn centred over
// the window, and an echoed wall colour takes it off the screen.
// The checks run in a child of this binary: a process chooses its Qt
// platform once.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "console/multi/settings/main_form_settings.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/button.h"
#include "console/multi/tests/one_host_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_SETTINGS_X_CHILD";
constexpr uint32_t kFormFace = 0x202830;   // the form's 0x00302820 as 0x00RRGGBB
constexpr uint32_t kStripFace = 0x304050;  // its title strip's 0x00504030
constexpr int kTolerance = 4;

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kTolerance) return false;
    return true;
}

uint32_t pixel(testsupport::XCanvas& canvas, int x, int y) {
    const auto read = canvas.readScreen({x, y, 1, 1});
    return read.empty() ? 0xFFFFFFFFu : read[0];
}

}  // namespace

TEST(SystemFormOnTheTestWall, ChildDrawnOverTheWindowAndGoneOnTheEcho) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DrawnOverTheWindow";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    console_test::OneHostRig rig(false);
    ASSERT_TRUE(rig.added);
    auto& hosts = rig.manager;
    const auto& host = rig.host;
    hosts.SetZRPWInfo_Current_prp(host);
    console::TQDMX_MessageManager links(hosts, console::TQDMX_MessageManager::Settings{false});
    console::MainFormSettings settings(hosts, links);

    console::TMainForm::Settings ws;
    ws.manager = &hosts;
    console::hookSettings(ws.hooks, settings, hosts, links, nullptr, {});
    console::TMainForm window(std::move(ws));
    hosts.SetMainForm(&window);
    window.show();
    ASSERT_EQ(window.geometry(), QRect(0, 0, 1920, 1080));
    window.SystemManager_Button_tc->click();
    ASSERT_TRUE(settings.form);
    const QRect place = settings.form->geometry();
    EXPECT_EQ(place.size(), QSize(console::TSystemManagerForm::kWidth, console::TSystemManagerForm::kHeight));
    EXPECT_LE((place.center() - window.geometry().center()).manhattanLength(), 2) << "centred on the window";
    const QPoint strip(place.left() + 4, place.top() + 4);
    const QPoint face(place.right() - 5, place.top() + 120);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, strip.x(), strip.y()), kStripFace); }, 20s))
        << std::hex << pixel(canvas, strip.x(), strip.y());
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, face.x(), face.y()), kFormFace); }, 20s))
        << std::hex << pixel(canvas, face.x(), face.y());

    console::wallColourEchoed(settings, hosts, host, 0);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !near(pixel(canvas, face.x(), face.y()), kFormFace); }, 20s))
        << "the form is still drawn";
    hosts.SetMainForm(nullptr);
}

TEST(SystemFormOnTheTestWall, DrawnOverTheWindow) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(
        wall.display(), "SystemFormOnTheTestWall.ChildDrawnOverTheWindowAndGoneOnTheEcho", kChildMark, 120s);
}
