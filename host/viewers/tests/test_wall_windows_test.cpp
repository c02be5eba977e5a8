// On a real X server the viewers' native windows stand where the all-viewer
// information says. The checks run in a child process of this binary: the
// Qt platform of a process is chosen once, and the other cases run offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
constexpr char kChildMark[] = "WALL_VIEWERS_X_CHILD";

// One pixel of the screen, in desktop pixels.
QColor pixelAt(TPoint p) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(p.X, p.Y));
    if (!screen) return {};
    const QPoint origin = screen->geometry().topLeft();
    const QImage image = screen->grabWindow(0, p.X - origin.x(), p.Y - origin.y(), 1, 1).toImage();
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

struct Probe {
    TPoint at;
    QColor expected;
};

// Inside each viewer's rectangle as the record gives it, and on the gaps.
std::vector<Probe> probesOf(TWindowViewerFace& face, TBackground& background) {
    const auto all = readAllViewerInfoMessage(face.lastAllViewerInfo(30014));
    std::vector<Probe> out;
    if (!all) return out;
    for (size_t i = 0; i < all->viewers.size(); ++i) {
        const TRect r = pixelsRounded(all->viewers[i].info.FRect_Bounds_r, background.clientRect());
        const TPoint a = background.ClientToScreen({r.Left, r.Top});
        const TPoint b = background.ClientToScreen({r.Right - 1, r.Bottom - 1});
        const QColor c = face.WindowViewerList_tp()[i]->palette().color(QPalette::Window);
        out.push_back({a, c});
        out.push_back({b, c});
        out.push_back({{(a.X + b.X) / 2, (a.Y + b.Y) / 2}, c});
    }
    return out;
}

TEST(ViewersOnTheTestWall, ChildChecksTheScreen) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of StandWhereTheRecordsSay";
    testing::WallRig rig("");
    ASSERT_EQ(rig.background().MaxBoundsRect_rp(), (TRect{0, 0, 3840, 2160}));
    rig.face().Do_SplitWindow(true, 2, 2);
    ASSERT_EQ(rig.viewers().size(), 4u);
    const int32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (size_t i = 0; i < 4; ++i) rig.viewers()[i]->ShowColor(colors[i]);
    rig.face().Do_AllViewerInfo_ToBXOG();  // the records as they stand now
    auto probes = probesOf(rig.face(), rig.background());
    ASSERT_EQ(probes.size(), 12u);
    probes.push_back({{1920, 500}, QColor(255, 0, 0)});  // the gap shows the wall colour
    std::string mismatch;
    const bool all = testing::waitDelivering(
        [&] {
            for (const Probe& p : probes)
                if (pixelAt(p.at) != p.expected) {
                    mismatch = std::to_string(p.at.X) + "," + std::to_string(p.at.Y) + " is " +
                               pixelAt(p.at).name().toStdString() + ", not " + p.expected.name().toStdString();
                    return false;
                }
            return true;
        },
        15s);
    EXPECT_TRUE(all) << mismatch;
}

TEST(ViewersOnTheTestWall, StandWhereTheRecordsSay) {
    testsupport::TestWall wall{2, 2, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ::unsetenv("WALL_MONITORS");
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "ViewersOnTheTestWall.ChildChecksTheScreen", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
}  // namespace viewers
