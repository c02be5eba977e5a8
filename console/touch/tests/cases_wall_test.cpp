// The touch console's cases and cycle teams on a test wall of one monitor
// (skipped where Xorg cannot start), driven at the fake control server. A case
// tile dragged by the pointer out of the case strip and dropped onto a viewer
// of the wall mirror shows the case on the wall (515) also while the host
// cycles its cases: the pointer moves and presses through the X server's test
// extension and Qt runs its own drag. A team some viewer of the host's viewer
// list cycles shows its mark on screen, and loses it with the next list. The
// checks run in children of this binary: a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <vector>

#include "console/multi/cases/case_list_view.h"
#include "console/multi/cases/cycle_teams_view.h"
#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/cases/tests/case_fixtures.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/window/main_form.h"
#include "console/touch/tests/linked_window.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/panel.h"
#include "platform/input_injection.h"
#include "testsupport/bytes_at.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"
#include "host/viewers/cases/cycle_team_file.h"

using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_TOUCH_CASES_X_CHILD";
constexpr uint64_t kLobby = 0x0A0B, kHall = 0x0C0D;

std::optional<std::vector<uint8_t>> sentOf(const LinkedWindow& rig, uint16_t subType) {
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->MainType_e8 == kMainCommand && h->SubType_e16 == subType)
            return m;
    return std::nullopt;
}

// Pointer steps run one by one from a timer, so that they go on inside the
// drag's own event loop once the drag has begun.
class PointerScript {
public:
    void move(QPoint at) {
        steps_.push_back([at] { platform::injectPointerMove(at.x(), at.y()); });
    }
    void button(bool down) {
        steps_.push_back([down] { platform::injectPointerButton(platform::PointerButton::Left, down); });
    }
    // From a to b in n moves.
    void glide(QPoint a, QPoint b, int n) {
        for (int i = 1; i <= n; ++i) move(a + (b - a) * i / n);
    }
    void start() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (next_ < steps_.size()) steps_[next_++]();
            else timer_.stop();
        });
        timer_.start(80);
    }
    bool done() const { return next_ >= steps_.size(); }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

}  // namespace

TEST(TouchCasesOnTheTestWall, ChildACaseDroppedOnTheMirrorWhileCasesCycle) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ACaseDroppedOnTheMirrorWhileCasesCycle";
    testsupport::guiApp();
    // As the touch console runs: the mirror's viewers are plain widgets over its picture.
    panel::SetNativePanels(false);
    TDragControler drag({});
    panel::setDragStarter(&drag);
    struct DragStarterGoes {
        ~DragStarterGoes() { panel::setDragStarter(nullptr); }
    } dragStarterGoes;
    {
        LinkedWindow rig;
        ASSERT_TRUE(rig.open());
        auto& form = rig.window->Form();
        auto& face = rig.window->Mirror();
        ASSERT_TRUE(rig.server.push(mirror_test::viewerList(mirror_test::grid2x2())));
        // A cycle kind of 0 (not -1): the host cycles its cases.
        ASSERT_TRUE(rig.server.push(cases_test::caseListMessage({{kLobby, u"lobby"}, {kHall, u"hall"}}, 2)));
        form.TabButtonClick(*form.CaseManager_Button_tc);
        auto& strip = rig.window->Cases().area->Cases();
        ASSERT_TRUE(testsupport::waitDelivering(
            [&] {
                return face.ViewerByID(14) && strip.ItemCount_n32p() == 2 && rig.link->CaseCycling_b8p() &&
                       rig.host->Record()->CaseCycling_b8 && strip.ItemByID(kHall)->isVisible();
            },
            20s));
        console::TCaseViewItem* tile = strip.ItemByID(kHall);
        console::TWindowViewer* viewer = face.ViewerByID(14);
        const QPoint from = tile->PicturePanel().mapToGlobal(tile->PicturePanel().rect().center());
        const QPoint onto = viewer->mapToGlobal(viewer->rect().center());
        // What lies under the pointer there is what the operator sees.
        ASSERT_TRUE(testsupport::waitDelivering([&] { return QApplication::widgetAt(onto) == viewer; }, 10s))
            << "the viewer is not on top at " << onto.x() << "," << onto.y();
        ASSERT_TRUE(testsupport::waitDelivering(
            [&] {
                QWidget* under = QApplication::widgetAt(from);
                return under == tile || (under && tile->isAncestorOf(under));
            },
            10s))
            << "the tile is not on top at " << from.x() << "," << from.y();

        PointerScript pointer;
        pointer.move(from);
        pointer.button(true);
        pointer.glide(from, from - QPoint(0, 60), 6);  // up off the strip: the drag begins
        pointer.glide(from - QPoint(0, 60), onto, 8);
        pointer.button(false);
        pointer.start();
        std::optional<std::vector<uint8_t>> shown;
        EXPECT_TRUE(testsupport::waitDelivering([&] { return (shown = sentOf(rig, 515)).has_value(); }, 30s))
            << "no 515 after the drop";
        ASSERT_TRUE(testsupport::waitDelivering([&] { return pointer.done(); }, 30s));
        ASSERT_TRUE(shown);
        EXPECT_EQ(testsupport::at<uint64_t>(*shown, 24), rig.link->LoginID_u64p());
        EXPECT_EQ(testsupport::at<uint64_t>(*shown, 32), kHall);
        EXPECT_EQ(RMessageHead_Head::read(*shown)->Sender_e16, kComponentTouchConsole);
    }
}

TEST(TouchCasesOnTheTestWall, ACaseDroppedOnTheMirrorWhileCasesCycle) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(),
                                           "TouchCasesOnTheTestWall.ChildACaseDroppedOnTheMirrorWhileCasesCycle",
                                           kChildMark, std::chrono::seconds(120));
}

namespace {

constexpr uint64_t kTeam = 0x4400112233ull;
constexpr uint32_t kMark = 0x2EC886;  // the rows' sign of a team some viewer cycles


// The 2 x 2 wall with viewer 12 cycling the team (or none).
std::vector<uint8_t> wallCycling(uint64_t team) {
    auto viewers = mirror_test::grid2x2();
    viewers[1].info.CycleTeamID_u64 = team;
    viewers[1].info.Cycling_b8 = team != ~0ull;
    return mirror_test::viewerList(viewers);
}

// How many pixels of the rectangle (desktop coordinates) are near colour.
int pixelsNear(testsupport::XCanvas& canvas, const QRect& r, uint32_t colour) {
    int n = 0;
    for (uint32_t p : canvas.readScreen({r.x(), r.y(), r.width(), r.height()})) {
        bool near = true;
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF)) > 12)
                near = false;
        n += near;
    }
    return n;
}

}  // namespace

TEST(TouchCasesOnTheTestWall, ChildATeamAViewerCyclesShowsItsMark) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ATeamAViewerCyclesShowsItsMark";
    testsupport::guiApp();
    panel::SetNativePanels(false);
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& form = rig.window->Form();
    ASSERT_TRUE(rig.server.push(cases_test::teamListMessage({cases_test::team(kTeam, u"Rotation", 2)})));
    ASSERT_TRUE(rig.server.push(wallCycling(kTeam)));
    form.TabButtonClick(*form.ViewCycle_Button_tc);
    auto& teams = rig.window->Cases().area->Teams();
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] { return teams.TeamCount() == 1 && rig.window->Mirror().ViewerByID(12) && teams.isVisible(); }, 20s));
    QTreeWidget& rows = teams.Teams();
    const QRect row = rows.visualItemRect(rows.topLevelItem(0));
    const QRect onScreen(rows.viewport()->mapToGlobal(row.topLeft()), row.size());
    ASSERT_FALSE(onScreen.isEmpty());
    EXPECT_TRUE(testsupport::waitDelivering([&] { return pixelsNear(canvas, onScreen, kMark) > 20; }, 20s))
        << "no mark in the row at " << onScreen.x() << "," << onScreen.y();
    ASSERT_TRUE(rig.server.push(wallCycling(~0ull)));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return pixelsNear(canvas, onScreen, kMark) == 0; }, 20s))
        << "the mark stays after the cycle ended";
}

TEST(TouchCasesOnTheTestWall, ATeamAViewerCyclesShowsItsMark) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "TouchCasesOnTheTestWall.ChildATeamAViewerCyclesShowsItsMark",
                                           kChildMark, std::chrono::seconds(120));
}
