/*
 * Checks a resizing frame made of eight grips that sit on the edges and corners of a rectangle and
 * turn mouse drags into events. Rig supplies a shown parent with the frame attached; the tests
 * then place the frame, send mouse events straight to a grip and record which callbacks run and
 * with what travel. A callback's return value decides whether the drag's starting point moves on.
 * SetParent resets the frame and clears its events, so callbacks are assigned after it.
 */
#include "host/viewers/viewer/size_rectangle_frame.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using viewers::TRect;
using viewers::TSizeRectangleFrame;
using Grip = TSizeRectangleFrame::Grip;

// A frame on a shown parent, as the viewer collection keeps it on the background.
struct Rig {
    // Declared before the frame, so the frame is destroyed first, while its parent still exists.
    QWidget parent;
    TSizeRectangleFrame frame;
    Rig() {
        testsupport::widgetApp();
        parent.setGeometry(40, 30, 800, 600);
        frame.SetParent(&parent);
        parent.show();
    }
    // The frame hands out its grips as const, but sending mouse events to one needs a mutable
    // widget.
    panel::TPanel& grip(Grip g) { return const_cast<panel::TPanel&>(frame.grip(g)); }
};

// One row of the placement table, with the expected corner of each grip listed in tag order.
struct Placement {
    std::string name;
    TRect rect;
    uint8_t patSize;
    std::array<QPoint, 8> topLefts;  // by grip tag
};

class GripPlacement : public ::testing::TestWithParam<Placement> {};

// A grip's corner is its edge point minus half the grip size, with halves rounded down. For size 9
// on {10, 20, 111, 81} the half is 4, so the left grip is at 10 - 4 = 6 and its middle height is
// 50 - 4 = 46. On a 10 by 10 rectangle, grips of 24 overlap and are neither shrunk nor pushed
// apart.
TEST_P(GripPlacement, CentresEachGripOnItsEdgeOrCorner) {
    Rig rig;
    const Placement& c = GetParam();
    rig.frame.SetPatSize_u8p(c.patSize);
    rig.frame.SetBoundsRect_rp(c.rect);
    // The rectangle read back excludes the overhang of the grips, which reach half their size
    // beyond it.
    EXPECT_EQ(rig.frame.BoundsRect_rp(), c.rect);
    for (int tag = 0; tag < TSizeRectangleFrame::kGripCount; ++tag) {
        const auto& grip = rig.frame.grip(static_cast<Grip>(tag));
        EXPECT_EQ(grip.pos(), c.topLefts[tag]) << "grip " << tag;
        EXPECT_EQ(grip.size(), QSize(c.patSize, c.patSize)) << "grip " << tag;
        EXPECT_TRUE(grip.Enabled()) << "grip " << tag;
    }
}

// Order: left, top, right, bottom, left-top, right-top, right-bottom, left-bottom.
INSTANTIATE_TEST_SUITE_P(
    Rects, GripPlacement,
    ::testing::Values(
        Placement{"Default72", {0, 0, 72, 72}, 24,
                  {{{-12, 24}, {24, -12}, {60, 24}, {24, 60}, {-12, -12}, {60, -12}, {60, 60}, {-12, 60}}}},
        Placement{"OddSizes", {10, 20, 111, 81}, 9,
                  {{{6, 46}, {56, 16}, {107, 46}, {56, 77}, {6, 16}, {107, 16}, {107, 77}, {6, 77}}}},
        Placement{"SmallerThanItsGrips", {0, 0, 10, 10}, 24,
                  {{{-12, -7}, {-7, -12}, {-2, -7}, {-7, -2}, {-12, -12}, {-2, -12}, {-2, -2}, {-12, -2}}}}),
    testsupport::RowName{});

// Rig sets nothing on the frame except its parent, so these values are what SetParent leaves
// behind.
TEST(SizeRectangleFrame, SetParentLeavesTheDocumentedDefaults) {
    Rig rig;
    EXPECT_EQ(rig.frame.Parent(), &rig.parent);
    EXPECT_EQ(rig.frame.BoundsRect_rp(), (TRect{0, 0, 72, 72}));
    EXPECT_EQ(rig.frame.PatSize_u8p(), 24);
    EXPECT_EQ(rig.frame.PatBorderWidth_u8p(), 2);
    EXPECT_EQ(rig.frame.PatColor_n32p(), 53215);
    EXPECT_EQ(rig.frame.PatBorderColor_n32p(), 33023);
    EXPECT_TRUE(rig.frame.AlphaBlend_b8p());
    EXPECT_EQ(rig.frame.AlphaBlendValue_u8p(), 230);
    EXPECT_EQ(rig.frame.MoveStep_n32p(), 4);
    EXPECT_FALSE(rig.frame.Sizing_b8p());
    EXPECT_FALSE(rig.frame.Visible_b8p());
    // Indexed by grip tag. Opposite corners share a diagonal: left-top and right-bottom use the
    // falling one, right-top and left-bottom the rising one.
    const std::array<Qt::CursorShape, 8> cursors = {Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                                    Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                                    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor};
    for (int tag = 0; tag < 8; ++tag) {
        const auto& grip = rig.frame.grip(static_cast<Grip>(tag));
        EXPECT_EQ(grip.Tag, tag);
        EXPECT_EQ(grip.parentWidget(), &rig.parent);
        // Rig shows the parent after attaching the frame, and Qt shows children along with it
        // unless they were hidden explicitly, so the grips must stay hidden through that.
        EXPECT_FALSE(grip.Visible());
        EXPECT_TRUE(grip.DrawBorder_b8p());
        EXPECT_EQ(grip.cursor().shape(), cursors[tag]);
    }
}

// One grip and the distance the mouse travels from the point where it was pressed.
struct Drag {
    std::string name;
    Grip grip;
    QPoint travel;
};

class GripDrag : public ::testing::TestWithParam<Drag> {};

// Every grip's event in one table, to see that only the dragged grip's fires.
void hookAll(TSizeRectangleFrame& f, std::vector<std::pair<int, QPoint>>& calls) {
    // Makes one callback per grip. The tag is copied, because the parameter is gone once the hook
    // returns, while the list is held by reference and must outlive the last mouse event sent.
    auto hook = [&](int tag) {
        return [&calls, tag](TSizeRectangleFrame& sender, int32_t x, int32_t y) {
            calls.emplace_back(tag, QPoint(x, y));
            // True takes the step, so the next event measures from the new mouse position.
            return true;
        };
    };
    f.OnDrag_Left_fm = hook(Grip::Left);
    f.OnDrag_Top_fm = hook(Grip::Top);
    f.OnDrag_Right_fm = hook(Grip::Right);
    f.OnDrag_Bottom_fm = hook(Grip::Bottom);
    f.OnDrag_LeftTop_fm = hook(Grip::LeftTop);
    f.OnDrag_RightTop_fm = hook(Grip::RightTop);
    f.OnDrag_RightBottom_fm = hook(Grip::RightBottom);
    f.OnDrag_LeftBottom_fm = hook(Grip::LeftBottom);
}

// Presses at (12, 12) and moves twice. The first event carries the whole travel and the second
// only the further (1, -1), because the first was taken. The callbacks do not move the frame, so
// positions within the grip stay comparable.
TEST_P(GripDrag, BecomesThatGripsEventWithTheTravel) {
    Rig rig;
    const Drag& d = GetParam();
    rig.frame.SetBoundsRect_rp({100, 100, 400, 300});
    rig.frame.Show();
    std::vector<std::pair<int, QPoint>> calls;
    hookAll(rig.frame, calls);
    auto& grip = rig.grip(d.grip);
    const QPoint start{12, 12};
    testsupport::pressLeft(grip, start);
    testsupport::moveHoldingLeft(grip, start + d.travel);
    testsupport::moveHoldingLeft(grip, start + d.travel + QPoint(1, -1));
    testsupport::releaseLeft(grip, start + d.travel);
    // Two moves give two events; neither the press nor the release adds one.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, d.grip);
    EXPECT_EQ(calls[0].second, d.travel);
    EXPECT_EQ(calls[1].first, d.grip);
    EXPECT_EQ(calls[1].second, QPoint(1, -1));
}

// The last row shows that a move of zero distance still calls the event, with (0, 0).
INSTANTIATE_TEST_SUITE_P(Grips, GripDrag,
                         ::testing::Values(Drag{"Left", Grip::Left, {-15, 3}}, Drag{"Top", Grip::Top, {2, -20}},
                                           Drag{"Right", Grip::Right, {30, 0}},
                                           Drag{"Bottom", Grip::Bottom, {0, 41}},
                                           Drag{"LeftTop", Grip::LeftTop, {-7, -9}},
                                           Drag{"RightTop", Grip::RightTop, {11, -13}},
                                           Drag{"RightBottom", Grip::RightBottom, {25, 35}},
                                           Drag{"LeftBottom", Grip::LeftBottom, {-5, 60}},
                                           Drag{"NoTravel", Grip::Right, {0, 0}}),
                         testsupport::RowName{});

// Returning false leaves the starting point where it was, so travel adds up: (5, 1), (10, 2), (15,
// 3), (20, 4). The fourth call returns true, the start moves to (20, 4), and the move to (25, 5)
// reports (5, 1).
TEST(SizeRectangleFrame, RefusedStepsAccumulateUntilOneIsTaken) {
    Rig rig;
    rig.frame.Show();
    std::vector<QPoint> seen;
    rig.frame.OnDrag_Right_fm = [&](TSizeRectangleFrame&, int32_t x, int32_t y) {
        seen.emplace_back(x, y);
        // The current step is already in the list, so this refuses the first three calls and takes
        // the later ones.
        return seen.size() >= 4;
    };
    auto& grip = rig.grip(Grip::Right);
    testsupport::pressLeft(grip, {0, 0});
    for (int i = 1; i <= 5; ++i)
        testsupport::moveHoldingLeft(grip, {5 * i, i});
    EXPECT_EQ(seen, (std::vector<QPoint>{{5, 1}, {10, 2}, {15, 3}, {20, 4}, {5, 1}}));
}

// With no callback set, the move to 30 counts as taken. The callback added mid-drag therefore sees
// 34 - 30 = 4 and not the whole 34.
TEST(SizeRectangleFrame, AGripWithoutEventTakesEachStep) {
    Rig rig;
    rig.frame.Show();
    auto& grip = rig.grip(Grip::Bottom);
    testsupport::pressLeft(grip, {0, 0});
    testsupport::moveHoldingLeft(grip, {0, 30});
    std::vector<QPoint> seen;
    rig.frame.OnDrag_Bottom_fm = [&](TSizeRectangleFrame&, int32_t x, int32_t y) {
        seen.emplace_back(x, y);
        return true;
    };
    testsupport::moveHoldingLeft(grip, {0, 34});
    EXPECT_EQ(seen, (std::vector<QPoint>{{0, 4}}));
}

TEST(SizeRectangleFrame, MovingWithoutTheLeftButtonCallsNoEvent) {
    Rig rig;
    rig.frame.Show();
    std::vector<std::pair<int, QPoint>> calls;
    hookAll(rig.frame, calls);
    auto& grip = rig.grip(Grip::Top);
    // Tries a move with no button held, then a right press and a move of 20 with the right button
    // held. Only a left-button drag may reach the callbacks.
    testsupport::sendMouse(grip, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    testsupport::sendMouse(grip, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    testsupport::sendMouse(grip, QEvent::MouseMove, {25, 5}, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(calls.empty());
}

// The callbacks get the frame as sender, not the grip, together with the button, the modifier keys
// and the position inside the grip.
TEST(SizeRectangleFrame, PassesPressAndReleaseOnWithTheFrameAsSender) {
    Rig rig;
    rig.frame.Show();
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return [&seen, what, &rig](TSizeRectangleFrame& sender, Qt::MouseButton b, Qt::KeyboardModifiers s, int32_t x,
                                   int32_t y) {
            EXPECT_EQ(&sender, &rig.frame);
            // Folds the arguments into one string, such as "down left ctrl 3,4", so a single
            // comparison checks both the contents and the order of the calls.
            seen.push_back(std::string(what) + (b == Qt::LeftButton ? " left " : " other ") +
                           (s & Qt::ControlModifier ? "ctrl " : "") + std::to_string(x) + "," + std::to_string(y));
        };
    };
    rig.frame.OnDrag_MouseDown_fm = record("down");
    rig.frame.OnDrag_MouseUp_fm = record("up");
    auto& grip = rig.grip(Grip::LeftBottom);
    testsupport::sendMouse(grip, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton,
                           Qt::ControlModifier);
    testsupport::releaseLeft(grip, {9, 8});
    EXPECT_EQ(seen, (std::vector<std::string>{"down left ctrl 3,4", "up left 9,8"}));
}

// Attaching again to the same parent is enough to drop the events, so callers have to assign them
// after SetParent. The drag that follows must leave the count at 0.
TEST(SizeRectangleFrame, SetParentClearsTheEvents) {
    Rig rig;
    int calls = 0;
    rig.frame.OnDrag_Left_fm = [&](TSizeRectangleFrame&, int32_t, int32_t) { return ++calls > 0; };
    rig.frame.SetParent(&rig.parent);
    rig.frame.Show();
    auto& grip = rig.grip(Grip::Left);
    testsupport::pressLeft(grip, {0, 0});
    testsupport::moveHoldingLeft(grip, {8, 0});
    EXPECT_EQ(calls, 0);
}

TEST(SizeRectangleFrame, ShowingTwiceChangesNothingTheSecondTime) {
    Rig rig;
    rig.frame.SetBoundsRect_rp({100, 100, 400, 300});
    rig.frame.SetVisible_b8p(true);
    // In the parent's coordinates: the left grip spans 88 to 112 across and 188 to 212 down, so
    // the point is (99, 199).
    const QPoint onLeftGrip = rig.frame.grip(Grip::Left).geometry().center();
    EXPECT_EQ(rig.parent.childAt(onLeftGrip), &rig.frame.grip(Grip::Left));
    // A sibling created later lies on top, so the cover hides the grips, and childAt tells which
    // widget is in front.
    QWidget cover(&rig.parent);
    cover.setGeometry(0, 0, 800, 600);
    cover.show();
    rig.frame.SetVisible_b8p(true);  // no change: the grips are not raised again
    EXPECT_EQ(rig.parent.childAt(onLeftGrip), &cover);
    rig.frame.Show();  // Show always brings them to the front
    EXPECT_EQ(rig.parent.childAt(onLeftGrip), &rig.frame.grip(Grip::Left));
    rig.frame.Hide();
    EXPECT_FALSE(rig.frame.grip(Grip::Left).Visible());
}

// Setting left or top shifts the frame and keeps its size, so left 10 gives right 310. Setting
// width or height keeps the corner at (10, 20) and moves the far side.
TEST(SizeRectangleFrame, MovingAndResizingKeepTheOtherSides) {
    Rig rig;
    rig.frame.SetBoundsRect_rp({100, 100, 400, 300});
    rig.frame.SetLeft_n32p(10);
    EXPECT_EQ(rig.frame.BoundsRect_rp(), (TRect{10, 100, 310, 300}));
    rig.frame.SetTop_n32p(20);
    EXPECT_EQ(rig.frame.BoundsRect_rp(), (TRect{10, 20, 310, 220}));
    rig.frame.SetWidth_n32p(50);
    rig.frame.SetHeight_n32p(60);
    EXPECT_EQ(rig.frame.BoundsRect_rp(), (TRect{10, 20, 60, 80}));
    // The grips follow the resized rectangle: 60 - 12 = 48 and 80 - 12 = 68.
    EXPECT_EQ(rig.frame.grip(Grip::RightBottom).pos(), QPoint(48, 68));
}

}  // namespace
