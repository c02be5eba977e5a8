// On a real X server: the report list's pending rows reach the screen in
// their colours, and a dragged row hands the drag starter the screen area
// that shows it. The checks run in a child process of this binary, since a
// process chooses its Qt platform once and the other cases run offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <fstream>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/kit/tcolor.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;
// The environment variable that tells the child from an ordinary run. Without it the screen checks
// skip themselves.
constexpr char kChildMark[] = "WALL_LIST_VIEW_X_CHILD";
constexpr int32_t kRed = 0x000000FF;     // waiting copy, 0x00BBGGRR
constexpr int32_t kYellow = 0x0000FFFF;  // copy running
constexpr int32_t kWhite = 0x00FFFFFF;

// Takes an area in global coordinates and returns what the X server shows there. The grab counts
// from the screen's own corner, so on a screen starting at x = 1920 a global 2000 becomes 80. The
// image is null if the centre lies on no screen.
QImage screenArea(const QRect& global) {
    QScreen* screen = QGuiApplication::screenAt(global.center());
    if (!screen) return {};
    const QRect local = global.translated(-screen->geometry().topLeft());
    return screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

// As the host's drag object does: the picture of the source's area on screen.
struct ScreenPictureStarter : panel::DragStarter {
    QImage picture;
    QWidget* source = nullptr;
    void StartDrag(QWidget*, bool) override {}
    void StartDrag(QWidget* s, const QRect& r) override {
        source = s;
        // The area arrives in the source's coordinates. The picture is taken during the call, so
        // it shows the screen as the drag begins.
        picture = screenArea(QRect(s->mapToGlobal(r.topLeft()), r.size()));
    }
    void Finished() override {}
};

int32_t colorAt(const QImage& image, QPoint p) { return panel::tColorFromQColor(image.pixelColor(p)); }

TEST(ListViewOnTheTestWall, ChildChecksTheScreen) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShowsPendingRowsAndDragsTheirPicture";
    testsupport::widgetApp();
    panel::TListView list;
    // Without a frame, the list's own area starts at the position set below. The flag is set
    // before show because changing window flags hides a widget.
    list.setWindowFlags(Qt::FramelessWindowHint);
    list.AddColumn("", 30);
    list.AddColumn("name", 150);
    list.AddColumn("path", 200);
    list.SetColor(kWhite);
    const int32_t colors[] = {kRed, kYellow, kWhite};
    for (int32_t color : colors) {
        const int row = list.AddItem();
        // The third sub-item is "0" for the waiting row and "1" for the others; the colour is set
        // separately.
        list.SetSubItems(row, {"clip.mp4", "/depot/clip.mp4", color == kRed ? "0" : "1"});
        if (color != kWhite) list.SetItemColor(row, color);
    }
    list.setGeometry(100, 100, 400, 200);
    list.show();
    std::string seen;
    // A window reaches the screen some time after show, so the rows are polled while events are
    // delivered. One pass succeeds only if all three rows show their colours at once.
    const bool shown = testsupport::waitDelivering(
        [&] {
            for (int row = 0; row < 3; ++row) {
                const QRect r = list.RowRect(row);
                const QImage image = screenArea(QRect(list.mapToGlobal(r.topLeft()), r.size()));
                // Nothing could be grabbed yet, so try again; reading a pixel of a null image
                // would tell nothing.
                if (image.isNull()) return false;
                const int32_t got = colorAt(image, {r.width() - 10, r.height() / 2});
                if (got != colors[row]) {
                    // Overwritten at every mismatch, so a timeout reports the last one seen.
                    seen = "row " + std::to_string(row) + " shows " + std::to_string(got);
                    return false;
                }
            }
            return true;
        },
        15s);
    ASSERT_TRUE(shown) << seen;

    // The drag comes after the wait, since its picture is read from the screen and needs the rows
    // to be there already.
    ScreenPictureStarter starter;
    panel::setDragStarter(&starter);
    QWidget& viewport = *list.viewport();
    const QRect row0 = list.RowRect(0);
    const QPoint at = row0.center() - viewport.pos();
    testsupport::pressLeft(viewport, at);
    // Forty pixels are well past Qt's usual drag distance, so this one move starts the drag.
    testsupport::moveHoldingLeft(viewport, at + QPoint(40, 0));
    testsupport::releaseLeft(viewport, at + QPoint(40, 0));
    // Taken back before the checks, because a failed ASSERT leaves the function and destroys the
    // starter.
    panel::setDragStarter(nullptr);
    ASSERT_EQ(starter.source, &list);
    ASSERT_EQ(starter.picture.size(), row0.size());
    // One pixel near the top and one near the bottom. A picture taken a little too low would end
    // in the yellow row below, so both being red shows that the area fits the row.
    EXPECT_EQ(colorAt(starter.picture, {row0.width() - 10, 1}), kRed);
    EXPECT_EQ(colorAt(starter.picture, {row0.width() - 10, row0.height() - 2}), kRed);
}

// Starts an X server and runs the checks above in a child process on it. Where no server can be
// started the case is skipped, not failed.
TEST(ListViewOnTheTestWall, ShowsPendingRowsAndDragsTheirPicture) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "ListViewOnTheTestWall.ChildChecksTheScreen", kChildMark);
    // No exit code means that the child gave no result, which is told apart from checks that ran
    // and failed.
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
