// The wall PC's mouse on the viewers, driven by synthesized mouse events.
#include <gtest/gtest.h>

#include <vector>

#include "host/viewers/geometry/auto_align_edges.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/interaction/viewer_interaction.h"
#include "host/viewers/face/window_zorder.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace viewers {
namespace {

using testing::gridLayout;
using testing::WallRig;
using testsupport::sendMouse;
using Grip = TSizeRectangleFrame::Grip;

struct SnapCase {
    const char* name;
    std::vector<TRect> cells;
    TRect sizing;
    EEdge edge;
    int32_t expected;
};
class AutoAlign : public ::testing::TestWithParam<SnapCase> {};

TEST_P(AutoAlign, SnapsAnEdgeOntoTheNearestCellAcrossIt) {
    const auto& c = GetParam();
    EXPECT_EQ(autoAlignEdge(c.cells, c.sizing, c.edge, 1080), c.expected);
}

const TRect kCellA{0, 0, 1920, 1080}, kCellB{1921, 0, 3841, 1080};
INSTANTIATE_TEST_SUITE_P(
    Edges, AutoAlign,
    ::testing::Values(SnapCase{"Top31Snaps", {kCellA}, {10, 31, 500, 500}, EEdge::Top, 0},
                      SnapCase{"Top32Stays", {kCellA}, {10, 32, 500, 500}, EEdge::Top, -1},
                      SnapCase{"RightNearest", {kCellA, kCellB}, {10, 10, 3830, 500}, EEdge::Right, 3841},
                      SnapCase{"LeftOfTheCellItCrosses", {kCellA, kCellB}, {1930, 10, 2500, 500}, EEdge::Left, 1921},
                      SnapCase{"CellBesideIgnored", {{0, 600, 1920, 1080}}, {10, 10, 500, 590}, EEdge::Bottom, -1},
                      SnapCase{"FirstOfEqualWins", {{0, 0, 1000, 500}, {0, 20, 1000, 500}}, {10, 10, 500, 400},
                               EEdge::Top, 0},
                      SnapCase{"NoCells", {}, {10, 10, 500, 400}, EEdge::Top, -1}),
    testsupport::RowName{});

panel::TPanel& gripOf(TViewerInteraction& i, Grip g) {
    return const_cast<panel::TPanel&>(i.SizeableViewerFrame_tp().grip(g));
}

// One step of a grip: the cursor travels (dx, dy) with the left button held.
void dragGrip(TViewerInteraction& i, Grip g, QPoint d) {
    panel::TPanel& grip = gripOf(i, g);
    const QPoint at{12, 12};
    testsupport::pressLeft(grip, at);
    testsupport::moveHoldingLeft(grip, at + d);
    testsupport::releaseLeft(grip, at + d);
}

void showSizingFrame(TViewerInteraction& i, TWindowViewer& v) {
    testsupport::clickLeft(v, {50, 50});  // the first click gives the frame this viewer
    testsupport::clickLeft(v, {50, 50});
    ASSERT_TRUE(i.SizeableViewerFrame_tp().Visible_b8p());
}

ViewerConfig autoAlignOn() {
    ViewerConfig c;
    c.autoAlign = [] { return true; };
    return c;
}

struct EdgeCase {
    const char* name;
    bool freeViewer;
    Grip grip;
    QPoint travel;
    TRect expected;  // the viewer's bounds after the release
};
class EdgeDrag : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeDrag, ResizesOnReleaseWithinLimitsAndSnapsSplitViewers) {
    const auto& c = GetParam();
    WallRig rig(gridLayout(2, 1), {}, autoAlignOn());
    TViewerInteraction interaction(rig.face(), rig.background());
    TWindowViewer* v = c.freeViewer ? rig.face().Create_ManualViewer(~0ULL, {100, 100, 600, 500}, true)
                                    : rig.viewers()[0];
    ASSERT_NE(v, nullptr);
    showSizingFrame(interaction, *v);
    dragGrip(interaction, c.grip, c.travel);
    EXPECT_EQ(v->BoundsRect(), c.expected);
    EXPECT_EQ(v->Floating_b8p(), !c.freeViewer);
}

INSTANTIATE_TEST_SUITE_P(
    Grips, EdgeDrag,
    ::testing::Values(EdgeCase{"FreeRight", true, Grip::Right, {50, 0}, {100, 100, 650, 500}},
                      EdgeCase{"FreeLeftPastRightKeeps100", true, Grip::Left, {5000, 0}, {502, 100, 600, 500}},
                      EdgeCase{"FreeBottomUpKeeps70", true, Grip::Bottom, {0, -5000}, {100, 100, 600, 168}},
                      EdgeCase{"FreeLeftTopStopsAtTheWall", true, Grip::LeftTop, {-5000, -5000}, {1, 1, 600, 500}},
                      EdgeCase{"FreeNeverSnaps", true, Grip::Right, {1300, 0}, {100, 100, 1900, 500}},
                      EdgeCase{"SplitRight31Snaps", false, Grip::Right, {-32, 0}, {0, 0, 1919, 1080}},
                      EdgeCase{"SplitRight32Stays", false, Grip::Right, {-33, 0}, {0, 0, 1887, 1080}},
                      EdgeCase{"SplitRightBottomBoth", false, Grip::RightBottom, {-40, -20}, {0, 0, 1880, 1079}}),
    testsupport::RowName{});

struct SwapCase {
    const char* name;
    QPoint releaseAt;  // in the first viewer's coordinates, pressed at 100, 100
    bool swaps;
};
class DragOnto : public ::testing::TestWithParam<SwapCase> {};

TEST_P(DragOnto, ExchangesTwoSplitViewersOnlyWhenReleasedOnTheOther) {
    const auto& c = GetParam();
    WallRig rig(gridLayout(2, 1));
    TViewerInteraction interaction(rig.face(), rig.background());
    TWindowViewer* a = rig.viewers()[0];
    TWindowViewer* b = rig.viewers()[1];
    const TRect cellA = a->WindowRect_Split_rp(), cellB = b->WindowRect_Split_rp();
    testsupport::pressLeft(*a, {100, 100});
    testsupport::moveHoldingLeft(*a, c.releaseAt);
    testsupport::releaseLeft(*a, c.releaseAt);
    EXPECT_EQ(a->WindowRect_Split_rp(), c.swaps ? cellB : cellA);
    EXPECT_EQ(b->WindowRect_Split_rp(), c.swaps ? cellA : cellB);
    EXPECT_FALSE(interaction.ViewerDrag_b8p());
}

INSTANTIATE_TEST_SUITE_P(Releases, DragOnto,
                         ::testing::Values(SwapCase{"Within9px", {109, 109}, false},
                                           SwapCase{"InsideItself", {900, 500}, false},
                                           SwapCase{"OntoTheOther", {2100, 100}, true}),
                         testsupport::RowName{});

TEST(ViewerInteraction, DraggingStartsBeyond48Pixels) {
    WallRig rig(gridLayout(1, 1));
    TViewerInteraction interaction(rig.face(), rig.background());
    TWindowViewer* v = rig.viewers()[0];
    testsupport::pressLeft(*v, {100, 100});
    testsupport::moveHoldingLeft(*v, {148, 148});
    EXPECT_FALSE(interaction.ViewerDrag_b8p());
    testsupport::moveHoldingLeft(*v, {149, 100});
    EXPECT_TRUE(interaction.ViewerDrag_b8p());
}

void doubleClick(TWindowViewer& v) {
    sendMouse(v, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
    sendMouse(v, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(v, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
}

TEST(ViewerInteraction, DoubleClickCyclesTheSizeAndRestoresTheStacking) {
    ViewerConfig config;
    config.jointMonitor = [] { return true; };
    config.zoomKind = [] { return 1; };  // split size <-> full wall
    WallRig rig(gridLayout(2, 1), {}, config);
    TViewerInteraction interaction(rig.face(), rig.background());
    TWindowViewer* a = rig.viewers()[0];
    TWindowViewer* b = rig.viewers()[1];
    ASSERT_LT(GetWindowZOrder(a), GetWindowZOrder(b));
    doubleClick(*a);
    EXPECT_EQ(a->ViewerState_n32p(), kStateFullWall);
    EXPECT_GT(GetWindowZOrder(a), GetWindowZOrder(b));
    doubleClick(*a);
    EXPECT_EQ(a->ViewerState_n32p(), kStateSplit);
    EXPECT_LT(GetWindowZOrder(a), GetWindowZOrder(b));
    EXPECT_FALSE(interaction.SizeableViewerFrame_tp().Visible_b8p());
}

struct GestureCase {
    const char* name;
    QPoint to;  // pressed at 100, 100 on the first viewer
    bool opens;
    TRect drawn;
};
class RightRectangle : public ::testing::TestWithParam<GestureCase> {};

TEST_P(RightRectangle, OpensTheSplitterToolOnTheDrawnRectangle) {
    const auto& c = GetParam();
    WallRig rig(gridLayout(2, 1));
    int shown = 0;
    TRect got;
    TWindowViewer* gotViewer = nullptr;
    TViewerInteraction::Hooks hooks;
    hooks.showSpliter = [&](TWindowSpliterForm& f, const TRect&, bool) {
        ++shown;
        got = f.DrawRect_rc;
        gotViewer = f.WindowViewer_tc;
        return false;
    };
    TViewerInteraction interaction(rig.face(), rig.background(), hooks);
    TWindowViewer* v = rig.viewers()[0];
    sendMouse(*v, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    sendMouse(*v, QEvent::MouseMove, c.to, Qt::NoButton, Qt::RightButton);
    sendMouse(*v, QEvent::MouseButtonRelease, c.to, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(shown, c.opens ? 1 : 0);
    if (c.opens) {
        EXPECT_EQ(got, c.drawn);
        EXPECT_EQ(gotViewer, v);
    }
    EXPECT_FALSE(rig.face().BeginSplitJoin_b8p());
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RightRectangle,
                         ::testing::Values(GestureCase{"InOneViewer", {400, 300}, true, {100, 100, 400, 300}},
                                           GestureCase{"UpAndLeft", {40, 50}, true, {39, 49, 99, 99}},
                                           GestureCase{"At24NoTool", {124, 124}, false, {}},
                                           GestureCase{"At5NothingDrawn", {105, 105}, false, {}}),
                         testsupport::RowName{});

}  // namespace
}  // namespace viewers
