// On a real X server: the form's drag stops at the screen's edge, and the
// shapes of forms and panels let what lies behind them show. The checks run
// in a child process of this binary: a process chooses its Qt platform once,
// and the other cases run offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <fstream>

#include "host/panel/kit/form.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/tcolor.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace {

using namespace std::chrono_literals;
constexpr char kChildMark[] = "WALL_KIT_X_CHILD";
const QColor kBehind(0, 255, 0);               // the window under everything
const QColor kFormColour(0xE5, 0xEA, 0xEE);    // 0xEEEAE5 as 0x00BBGGRR

QColor screenAt(QPoint p) {
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen) return {};
    const QImage image = screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// Waits until every point shows its colour; the first one that does not is named.
bool screenShows(const std::vector<std::pair<QPoint, QColor>>& probes, std::string& mismatch) {
    return testsupport::waitDelivering(
        [&] {
            for (const auto& [at, colour] : probes)
                if (screenAt(at) != colour) {
                    mismatch = std::to_string(at.x()) + "," + std::to_string(at.y()) + " is " +
                               screenAt(at).name().toStdString() + ", not " + colour.name().toStdString();
                    return false;
                }
            return true;
        },
        10s);
}

bool exposed(QWidget& w) {
    return testsupport::waitDelivering([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 10s);
}

TEST(KitOnTheTestWall, ChildChecksTheScreen) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShapesAndDragOnTheScreen";
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    const uint64_t behind = canvas.showWindow({0, 0, 1920, 1080}, 0x00FF00);
    ASSERT_NE(behind, 0u);
    std::string mismatch;

    panel::TForm form;
    form.resize(800, 300);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(exposed(form));
    QWidget& title = *form.TitleImage();
    testsupport::pressLeft(title, {300, 20});
    testsupport::moveHoldingLeft(title, {300 + 1500, 20});
    EXPECT_EQ(form.x(), 1120);
    EXPECT_TRUE(screenShows({{{1119, 250}, kBehind}, {{1120 + 400, 250}, kFormColour}, {{1919, 250}, kFormColour}},
                            mismatch))
        << mismatch;
    // The cursor went on to 1900 while the form stopped: up from there.
    testsupport::moveHoldingLeft(title, {1900 - 1120, 20 - 500});
    EXPECT_EQ(form.pos(), QPoint(1120, 0));
    // The rounded corner shows what lies behind.
    EXPECT_TRUE(screenShows({{{1120, 0}, kBehind}, {{1120 + 400, 200}, kFormColour}}, mismatch)) << mismatch;
    testsupport::releaseLeft(title, {780, 20});

    form.resize(600, 300);
    ASSERT_EQ(form.CloseButton_tp()->width(), 32);
    EXPECT_EQ(form.CaptionLabel()->width(), 416);
    form.hide();

    panel::TPanel cut;
    cut.SetColor(0x0000FF);
    cut.SetBoundsRect({200, 600, 280, 640});
    cut.SetCutCorner_b8p(true);
    cut.show();
    ASSERT_TRUE(exposed(cut));
    const QColor red(255, 0, 0);
    EXPECT_TRUE(screenShows({{{240, 620}, red},
                             {{240, 600}, red},
                             {{201, 601}, kBehind},
                             {{278, 601}, kBehind},
                             {{278, 638}, kBehind},
                             {{201, 638}, kBehind}},
                            mismatch))
        << mismatch;
    canvas.destroyWindow(behind);
}

TEST(KitOnTheTestWall, ShapesAndDragOnTheScreen) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "KitOnTheTestWall.ChildChecksTheScreen", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
