// The mouse on the mirror, driven as the window system delivers it, with
// the console logged in at a fake control server: bands, the forms they
// open, the sizing grips, viewer drags and drops from the lists.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>

#include <optional>

#include "console/multi/mirror/tests/mirror_rig.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/drag_start.h"
#include "host/viewers/geometry/auto_align_edges.h"
#include "host/viewers/viewer/rectangle_frame.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "testsupport/row_name.h"

namespace {

using mirror_test::Bytes;
using mirror_test::record;
using mirror_test::kLoginId;
using common::TRect;
using console::TWindowViewer;

// Reads the subtype out of the message head. The numbers compared with it below, such as 504 or
// 506, tell one command from another.
uint16_t subOf(const Bytes& m) { return RMessageHead_Head::read(m)->SubType_e16; }
// The offset counts from the message's first byte, head included. In the messages read here a
// viewer id starts at 32 and what follows it at 40. subspan requires at to lie within the message,
// so the tests assert how many messages came before they read one.
uint64_t u64At(const Bytes& m, size_t at) {
    common::ByteReader r(std::span<const uint8_t>(m).subspan(at));
    return r.u64();
}
// Same offsets as u64At, for the fractions. A rectangle takes four of these in a row, 8 bytes
// apart: left, top, right, bottom.
double f64At(const Bytes& m, size_t at) {
    common::ByteReader r(std::span<const uint8_t>(m).subspan(at));
    return r.f64();
}

// What the mouse-up opened.
struct Opened {
    // A slot stays empty until its hook runs, so has_value tells which form was asked for and the
    // point tells where, in global coordinates.
    std::optional<QPoint> viewerInViewer, splitArea, splitViewer;
};

// The base builds the window, panel, face and fake server. This adds the picture under the viewers
// and hooks that only note the request, so no real form opens and the band stays up for the test
// to examine.
class Events : public mirror_test::MirrorRig {
public:
    Events() {
        // The panel owns the picture as its Qt parent, and the member is a plain pointer to it.
        picture = new QWidget(panel);
        picture->setGeometry(0, 0, mirror_test::kPanelW, mirror_test::kPanelH);
        picture->setObjectName("Play_Image");
        // Keeps the picture beneath its siblings in the panel, so that viewers cover it.
        picture->lower();
        console::RMirrorSurroundings s;
        s.playImage = picture;
        s.openViewerInViewerForm = [this](QPoint p) { opened.viewerInViewer = p; };
        s.openSplitFormArea = [this](QPoint p) { opened.splitArea = p; };
        s.openSplitFormViewer = [this](QPoint p) { opened.splitViewer = p; };
        face->SetSurroundings(s);
    }
    // Index in list order, not stacking order, and unchecked. With grid2x2 the viewer at index i
    // has id 11 + i, so viewer(1) is the one that messages call 12.
    TWindowViewer* viewer(size_t i) const { return face->WindowViewerList_tp()[i]; }
    // A right-button drag from a to b, both in panel coordinates, on the
    // control under a (a viewer, else the picture).
    void rightDrag(QPoint a, QPoint b) {
        // The control is chosen by the press point alone. Move and release go to that same control
        // even when b lies elsewhere, as Qt does while a button is held. Where viewers overlap,
        // the last one in the list that contains a is taken.
        QWidget* target = picture;
        for (auto* v : face->WindowViewerList_tp())
            if (v->geometry().contains(a)) target = v;
        // Mouse events carry coordinates local to the receiver. For a viewer at (641, 361), the
        // panel point (700, 400) becomes (59, 39). The picture sits at (0, 0), so its points stay
        // the same.
        const QPoint origin = target->pos();
        testsupport::sendMouse(*target, QEvent::MouseButtonPress, a - origin, Qt::RightButton, Qt::RightButton);
        // A move reports no button of its own, just the one held. The release is the reverse: it
        // names the right button, which is then no longer among those held.
        testsupport::sendMouse(*target, QEvent::MouseMove, b - origin, Qt::NoButton, Qt::RightButton);
        testsupport::sendMouse(*target, QEvent::MouseButtonRelease, b - origin, Qt::RightButton, Qt::NoButton);
    }
    // Only the object name of the source travels in the mime data, so the dragged widget needs a
    // name that the receiver can look up. The point is local to the target, and the enter event
    // goes first, as in a real drag.
    void drop(QWidget& target, QPoint at, const QString& sourceName) {
        QMimeData mime;
        mime.setData(panel::kDragControlMimeType, sourceName.toUtf8());
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent e(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &e);
    }
    QWidget* picture;
    Opened opened;
};

TEST(MirrorEvents, ARightDragUnder25WallPixelsSendsNothing) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    // Discards what was sent so far, so that the next call returns just the messages the drag
    // causes.
    rig.sentSinceLast();
    // 1920 wall pixels on 1280: 16 panel pixels are 24 wall pixels.
    rig.rightDrag({100, 100}, {116, 116});
    // 16 panel pixels times 1920 / 1280 is 24 wall pixels, one short of 25. Neither a message nor
    // a form comes of it, and the band is gone after the release.
    EXPECT_TRUE(rig.sentSinceLast().empty());
    EXPECT_EQ(rig.face->SplitJoinFrame(), nullptr);
    EXPECT_FALSE(rig.opened.viewerInViewer || rig.opened.splitArea || rig.opened.splitViewer);
    // Within 5 pixels no band starts at all, and a right click opens the split form.
    rig.rightDrag({100, 100}, {105, 105});
    EXPECT_TRUE(rig.opened.splitViewer);
    // The form is asked for at the release point, not at the press point, and in screen
    // coordinates.
    EXPECT_EQ(*rig.opened.splitViewer, rig.panel->mapToGlobal(QPoint(105, 105)));
    EXPECT_FALSE(rig.opened.splitArea);
}

TEST(MirrorEvents, ABandInsideOneViewerCreatesAViewerInIt) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    rig.sentSinceLast();
    // Both corners lie inside viewer 0, which covers 0..640 by 0..360, so the band belongs to that
    // viewer rather than to a split.
    rig.rightDrag({100, 100}, {300, 250});
    ASSERT_TRUE(rig.opened.viewerInViewer);
    EXPECT_EQ(*rig.opened.viewerInViewer, rig.panel->mapToGlobal(QPoint(300, 250)));
    EXPECT_FALSE(rig.opened.splitArea);
    // The form's button.
    rig.face->CreateViewerInViewer_QDMX(rig.face->CurrentWindowViewer_tp());
    const auto sent = rig.sentSinceLast();
    // Nothing was drained between the drag and the button, so a count of one also shows that the
    // mouse-up sent nothing by itself.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 506);
    EXPECT_EQ(u64At(sent[0], 32), 11u);
    // The fractions are of the parent viewer, 640 x 360, and not of the 1280 x 720 panel. The id
    // before them, 11, names that parent.
    EXPECT_DOUBLE_EQ(f64At(sent[0], 40), 100.0 / 640);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 48), 100.0 / 360);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 56), 300.0 / 640);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 64), 250.0 / 360);
    // Closing the form without the button takes the band away.
    rig.face->End_SplitJoint();
    EXPECT_EQ(rig.face->SplitJoinFrame(), nullptr);
}

TEST(MirrorEvents, ABandOverTheBarePictureSplitsThatArea) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    // A single viewer in the upper left quarter, 0..640 by 0..360, leaves (800, 500) on the bare
    // picture.
    rig.face->CreateViewers({{record(11, 0, {0, 0, 0.5, 0.5}), u""}});
    rig.sentSinceLast();
    rig.rightDrag({800, 500}, {1000, 650});
    ASSERT_TRUE(rig.opened.splitArea);
    EXPECT_EQ(*rig.opened.splitArea, rig.panel->mapToGlobal(QPoint(1000, 650)));
    ASSERT_TRUE(rig.face->DrawRectFrame());
    // The band did not grow to cover cells, so the join frame exists but stays hidden and the
    // drawn rectangle is what counts.
    EXPECT_FALSE(rig.face->SplitJoinFrame()->Visible_b8p());
    // The split form's picker.
    rig.face->SplitViewer_QDMX(2, 2);
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 504);
    // 32 bytes up to the id, 8 for the id, 8 for the two counts and 32 for four doubles make 80.
    EXPECT_EQ(sent[0].size(), 80u);
    // With no viewer to split, all bits of the id are set and the rectangle after the counts says
    // what is split.
    EXPECT_EQ(u64At(sent[0], 32), ~0ULL);
    // The area sent is the band drawn in by two pixels on each side: 800 becomes 802 and 1000
    // becomes 998, here as fractions of the whole panel.
    EXPECT_DOUBLE_EQ(f64At(sent[0], 48), 802.0 / 1280);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 56), 502.0 / 720);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 64), 998.0 / 1280);
    EXPECT_DOUBLE_EQ(f64At(sent[0], 72), 648.0 / 720);
}

// One band and the form it must lead to. An empty grown skips the check of the join frame's
// rectangle.
struct ClassifyRow {
    const char* name;
    QPoint from, to;
    int kind;                      // 1 viewer-in-viewer form, 2 or 3 the split form
    std::optional<TRect> grown;    // the band after a join
};

class MirrorClassify : public ::testing::TestWithParam<ClassifyRow> {};

TEST_P(MirrorClassify, TheBandDecidesTheForm) {
    const auto& row = GetParam();
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    // A 2 x 2 of split cells over the left three quarters and a free viewer on the right.
    std::vector<viewers::ViewerInfoEntry> list;
    // The column is i % 2 and the row i / 2. For i = 3 the cell starts at 0.375 and 0.5, which is
    // 480..960 by 360..720 on the panel. Together the four cells fill 0..960 by 0..720.
    for (int i = 0; i < 4; ++i) {
        const double l = (i % 2) * 0.375, t = (i / 2) * 0.5;
        list.push_back({record(11 + i, i, {l, t, l + 0.375, t + 0.5}), u""});
    }
    // The free viewer covers 1000..1200 by 100..300 and leaves bare picture around it, which the
    // rows use for corners that hit no viewer.
    list.push_back({record(20, 4, {1000 / 1280.0, 100 / 720.0, 1200 / 1280.0, 300 / 720.0}, true), u""});
    rig.face->CreateViewers(list);
    rig.rightDrag(row.from, row.to);
    EXPECT_EQ(rig.opened.viewerInViewer.has_value(), row.kind == 1);
    EXPECT_EQ(rig.opened.splitArea.has_value(), row.kind != 1);
    // The remaining checks concern the split form's frames, so the viewer-in-viewer case ends
    // here.
    if (row.kind == 1) return;
    ASSERT_TRUE(rig.face->DrawRectFrame());
    // The corners are put in order because a band may be drawn in any direction. The drag from
    // (1100, 600) to (700, 650) must give 700, 600, 1100, 650.
    const TRect kept{std::min(row.from.x(), row.to.x()), std::min(row.from.y(), row.to.y()),
                     std::max(row.from.x(), row.to.x()), std::max(row.from.y(), row.to.y())};
    // The drawn rectangle stays as the mouse left it even when the join frame grows to whole
    // cells.
    EXPECT_EQ(rig.face->DrawRectFrame()->BoundsRect_rp(), kept);
    EXPECT_EQ(rig.face->SplitJoinFrame()->Visible_b8p(), row.kind == 2);
    if (row.grown) {
        EXPECT_EQ(rig.face->SplitJoinFrame()->BoundsRect_rp(), *row.grown);
        EXPECT_EQ(rig.face->SplitJoinFrame()->BorderWidth_u8p(), 4);
    }
}

// GrownToWholeCells crosses the inner lines at x = 480 and y = 360, so it touches all four cells
// and the join spans 960 x 720. CornerOnNoSplitViewer starts in a cell but ends in the free
// viewer, which cannot be joined, so the band is kept as a plain area. NoEndViewer and
// NoBeginViewer have one corner on bare picture.
INSTANTIATE_TEST_SUITE_P(
    , MirrorClassify,
    ::testing::Values(ClassifyRow{"NoEndViewer", {100, 100}, {1100, 400}, 3, {}},
                      ClassifyRow{"NoBeginViewer", {1100, 600}, {700, 650}, 3, {}},
                      ClassifyRow{"InsideOneCell", {100, 100}, {300, 250}, 1, {}},
                      ClassifyRow{"GrownToWholeCells", {300, 200}, {700, 500}, 2, TRect{0, 0, 960, 720}},
                      ClassifyRow{"CornerOnNoSplitViewer", {800, 120}, {1100, 200}, 3, {}}),
    testsupport::RowName());

// A grip dragged with the left button by (dx, dy) screen pixels in steps.
void dragGrip(const viewers::TSizeRectangleFrame& frame, viewers::TSizeRectangleFrame::Grip g, QPoint by) {
    // The frame hands out its grips as const, while delivering an event needs a mutable object.
    auto& grip = const_cast<panel::TPanel&>(frame.grip(g));
    const QPoint start = grip.mapToGlobal(QPoint(2, 2));
    // The path is kept in global coordinates and mapped to the grip anew for each event. The grip
    // may move along with the frame it resizes, so a local point worked out once could go stale.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(grip.mapFromGlobal(global)), QPointF(global), b, held, Qt::NoModifier);
        QApplication::sendEvent(&grip, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Ten even steps. For 1000 pixels these are 100, 200 and so on, and the tenth lands exactly on
    // the release point.
    for (int i = 1; i <= 10; ++i) send(QEvent::MouseMove, start + by * i / 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
}

// The viewer starts at 320 x 180 panel pixels and each grip is pulled 1000 pixels inwards, far
// past the smallest size, so what remains is the limit itself.
TEST(MirrorEvents, GripsStopAt32AndTheLeftBottomOneAt70) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers({{record(11, 0, {0.25, 0.25, 0.5, 0.5}, true), u""}});
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    rig.sentSinceLast();
    using G = viewers::TSizeRectangleFrame;
    // The flag height says which side the grip changes and therefore which one is measured. The
    // bottom left grip has the larger limit, 70, for its height.
    struct Case {
        G::Grip grip;
        QPoint by;
        bool height;
        int32_t expected;
    } cases[] = {{G::Bottom, {0, -1000}, true, 32},    {G::Top, {0, 1000}, true, 32},
                 {G::LeftBottom, {0, -1000}, true, 70}, {G::Left, {1000, 0}, false, 32},
                 {G::Right, {-1000, 0}, false, 32},     {G::RightTop, {0, 1000}, true, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grip));
        // A second click on the active viewer shows the grips.
        auto* v = rig.viewer(0);
        // Each case must start without grips. The frame is hidden and its Data_pc cleared, or what
        // the previous case left behind could stand in for the clicks below.
        rig.face->ActiveViewer(v, true, false);
        rig.face->SizeableViewerFrame().Hide();
        rig.face->SizeableViewerFrame().Data_pc = nullptr;
        testsupport::clickLeft(*v, {20, 20});
        testsupport::clickLeft(*v, {20, 20});
        ASSERT_TRUE(rig.face->SizeableViewerFrame().Visible_b8p());
        const TRect mark = rig.face->CurrentViewerFrame().BoundsRect_rp();
        // The sizing frame lies one pixel inside the mark on every side.
        EXPECT_EQ(rig.face->SizeableViewerFrame().BoundsRect_rp(),
                  (TRect{mark.Left + 1, mark.Top + 1, mark.Right - 1, mark.Bottom - 1}));
        dragGrip(rig.face->SizeableViewerFrame(), c.grip, c.by);
        const TRect r = rig.face->CurrentViewerFrame().BoundsRect_rp();
        EXPECT_EQ(c.height ? r.Height() : r.Width(), c.expected);
        const auto sent = rig.sentSinceLast();
        // One message for the whole case: making the viewer active again and clicking on it sent
        // nothing, and neither did the ten moves one by one.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(subOf(sent[0]), 510);
        // Bottom minus top, or right minus left, turned back from fractions into panel pixels.
        const double side = c.height ? (f64At(sent[0], 64) - f64At(sent[0], 48)) * 720
                                     : (f64At(sent[0], 56) - f64At(sent[0], 40)) * 1280;
        // The rectangle sent is the sizing frame's, one pixel in on both sides. A mark 32 high
        // therefore goes out as 30, and one 70 high as 68.
        EXPECT_NEAR(side, c.expected - 2, 1e-6);
    }
}

// The distance is inclusive: a right edge at 625 is 15 from 640 and snaps, one at 624 is 16 away
// and gives -1. Bottom16 also lies 15 below the top of a cell at 361 and still gets -1, so a
// bottom edge does not snap to tops.
TEST(MirrorSnap, FifteenPixelsSnapSixteenStay) {
    struct Row {
        const char* name;
        TRect sizing;
        viewers::EEdge edge;
        int32_t expected;
    } rows[] = {
        {"Right15", {0, 0, 625, 300}, viewers::EEdge::Right, 640},
        {"Right16", {0, 0, 624, 300}, viewers::EEdge::Right, -1},
        {"Bottom15", {0, 0, 300, 375}, viewers::EEdge::Bottom, 360},
        {"Bottom16", {0, 0, 300, 376}, viewers::EEdge::Bottom, -1},
        {"NotAcross", {700, 400, 900, 500}, viewers::EEdge::Top, -1},
    };
    // Cells whose right neighbour's top lies 10 px from the sizing's top, but beside it.
    const std::vector<TRect> cells = {{0, 0, 640, 360}, {641, 0, 1280, 360}, {0, 361, 640, 720}, {950, 410, 1280, 720}};
    for (const auto& r : rows)
        EXPECT_EQ(viewers::autoAlignEdge(cells, r.sizing, r.edge, 1280, console::TWindowViewerFace::kSnapDistance),
                  r.expected)
            << r.name;
    // The host keeps its own distance.
    EXPECT_EQ(viewers::autoAlignEdge(cells, rows[1].sizing, viewers::EEdge::Right, 1280), 640);
}

// Takes the snap through the face's own drag handlers and reads the outcome from the message,
// where the test above calls the geometry function directly.
TEST(MirrorSnap, AReleasedGripSnapsWithinFifteenPixels) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    rig.sentSinceLast();
    for (int32_t gap : {15, 16}) {
        // HandleDrag and HandleDrag_MouseUp work on the viewer held in Data_pc, which is set by
        // hand here since no click showed the grips.
        rig.face->SizeableViewerFrame().Data_pc = rig.viewer(0);
        rig.face->HandleDrag(2, 0, 0);  // the right grip
        // Set between the start of the drag and the release, so that the release works from a
        // known right edge: 625 or 624.
        rig.face->SizeableViewerFrame().SetBoundsRect_rp({0, 0, 640 - gap, 300});
        rig.face->HandleDrag_MouseUp();
        const auto sent = rig.sentSinceLast();
        ASSERT_EQ(sent.size(), 1u);
        // With a gap of 15 the edge goes to 640 and is sent as 639, one pixel inside. With 16 it
        // stays at 624 and is sent as 623.
        EXPECT_DOUBLE_EQ(f64At(sent[0], 56), (gap == 15 ? 639.0 : 623.0) / 1280) << gap;
    }
}

TEST(MirrorEvents, SwapModeSendsTheTargetThenTheDragged) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    auto list = mirror_test::grid2x2();
    list.push_back({record(15, 4, {0.1, 0.1, 0.5, 0.5}, true, 13), u""});  // under 13
    rig.face->CreateViewers(list);
    rig.face->Surroundings().swapMode = [] { return true; };
    rig.sentSinceLast();
    // Dropped on a sub-viewer: the swap names its top-level ancestor.
    rig.drop(*rig.viewer(4), {10, 10}, rig.viewer(1)->objectName());
    rig.drop(*rig.viewer(1), {10, 10}, rig.viewer(1)->objectName());  // onto itself: nothing
    const auto sent = rig.sentSinceLast();
    // Two drops, one message: the second drop names the viewer it lands on and is ignored.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 527);
    // The target comes first and the dragged viewer second. The drop landed on 15, but its
    // top-level ancestor 13 is what the message names.
    EXPECT_EQ(u64At(sent[0], 32), 13u);
    EXPECT_EQ(u64At(sent[0], 40), 12u);
    // Outside swap mode a drop moves the viewer, centred on the cursor.
    rig.face->Surroundings().swapMode = [] { return false; };
    rig.drop(*rig.viewer(3), {100, 100}, rig.viewer(0)->objectName());
    const auto moved = rig.sentSinceLast();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(subOf(moved[0]), 509);
    // The target's corner (641, 361) plus the drop point (100, 100) is the cursor at (741, 461).
    // Taking off half of the dragged viewer's 640 x 360 gives its new corner, (421, 281).
    EXPECT_DOUBLE_EQ(f64At(moved[0], 40), (641 + 100 - 320) / 1280.0);
    EXPECT_DOUBLE_EQ(f64At(moved[0], 48), (361 + 100 - 180) / 720.0);
}

TEST(MirrorEvents, ATopLevelViewerDraggedOutOfThePreviewStopsItsPlay) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(1), false, false);
    TDragControler::Links links;
    bool dragged = false;
    // Stands in for running the drag. A real one would enter its own event loop and wait for the
    // mouse.
    links.runDrag = [&](QDrag&) { dragged = true; };
    links.cursorPos = [] { return QPoint(-400, -400); };
    TDragControler controler(links);
    // The starter is shared beyond this test and points at a local object, so it must be reset
    // before that object goes. An ASSERT between here and the reset could return early and leave
    // the pointer dangling, which is why the check in between is an EXPECT.
    panel::setDragStarter(&controler);
    // The face asks for the cursor through its own hook, so it gets the same point outside the
    // preview as the drag controller.
    rig.face->Surroundings().cursorPos = [] { return QPoint(-400, -400); };
    rig.sentSinceLast();
    auto* v = rig.viewer(1);
    testsupport::pressLeft(*v, {50, 50});
    testsupport::moveHoldingLeft(*v, {50, 55});  // within 8 pixels: no drag yet
    EXPECT_FALSE(dragged);
    // 20 pixels from the press, past the threshold of 8, so the drag starts here.
    testsupport::moveHoldingLeft(*v, {50, 70});
    testsupport::releaseLeft(*v, {50, 70});
    panel::setDragStarter(nullptr);
    EXPECT_TRUE(dragged);
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 520);
    EXPECT_EQ(u64At(sent[0], 32), 12u);
    EXPECT_EQ(sent[0][40], 1);
}

TEST(MirrorEvents, ADroppedVideoTilePlaysInTheViewer) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(2), false, false);
    // These widgets live on the stack as children of the rig's window. They are declared after the
    // rig, so they go first and detach themselves. In the opposite order the window would try to
    // delete them.
    QWidget list(&rig.window);
    QWidget tile(&list);
    tile.setObjectName("VideoTile7");
    tile.setProperty("file", "/home/op/Videos/clip.mp4");
    // The reader is called with the dragged widget and turns it into content. Here the path comes
    // from a property of the tile.
    rig.face->RegisterDragSource(&list, console::EDragSourceKind::Video, [](QWidget* item) {
        console::RDropContent c;
        c.Name = item->property("file").toString().toStdU16String();
        return std::optional(c);
    });
    // A list whose reader finds no selection gives nothing.
    QWidget inputs(&rig.window);
    QWidget sharer(&inputs);
    sharer.setObjectName("Sharer1");
    rig.face->RegisterDragSource(&inputs, console::EDragSourceKind::Input,
                                 [](QWidget*) { return std::optional<console::RDropContent>(); });
    rig.sentSinceLast();
    rig.drop(*rig.viewer(2), {30, 30}, "VideoTile7");
    rig.drop(*rig.viewer(2), {30, 30}, "Sharer1");
    rig.drop(*rig.picture, {1200, 10}, "VideoTile7");  // no viewer under it
    const auto sent = rig.sentSinceLast();
    // Three drops, one message: an empty reader result and a drop on the picture both send
    // nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 519);
    EXPECT_EQ(sent[0][3], 0);  // a media file
    EXPECT_EQ(u64At(sent[0], 32), 13u);
    common::ByteReader r(std::span<const uint8_t>(sent[0]).subspan(40));
    // Of the console's path only the bare name clip.mp4 is kept. The folder is the host's depot
    // followed by Video, because the host plays from its own disk.
    EXPECT_EQ(readCountedString(r), u"C:/Wall/Depot/Video/clip.mp4");
}

}  // namespace

namespace {

TEST(MirrorEvents, ASubViewerDroppedOutsideItsParentStopsElseMovesInside) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    auto list = mirror_test::grid2x2();
    list.push_back({record(15, 4, {0.1, 0.1, 0.5, 0.5}, true, 13), u""});
    rig.face->CreateViewers(list);
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    // The sub-viewer's fractions are of its parent at (0, 361), sized 640 x 359: the left is 64,
    // the top 361 + 35.9, rounded to 397. It measures 256 x 144, which the drop arithmetic below
    // relies on.
    ASSERT_EQ(rig.viewer(4)->BoundsRect(), (TRect{64, 397, 320, 541}));
    rig.sentSinceLast();
    // Viewer 0 is not the parent of 15, so this drop is outside and stops it. The viewer stays in
    // the list, as the next drop needs it.
    rig.drop(*rig.viewer(0), {100, 100}, rig.viewer(4)->objectName());
    auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 520);
    EXPECT_EQ(u64At(sent[0], 32), 15u);
    rig.drop(*rig.viewer(2), {300, 200}, rig.viewer(4)->objectName());
    sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 2u);
    // Viewer 0 was active, so 15 is first made the active one and then moved.
    EXPECT_EQ(subOf(sent[0]), 501);
    EXPECT_EQ(u64At(sent[0], 32), 15u);
    EXPECT_EQ(subOf(sent[1]), 509);
    // The drop point (300, 200) less half of 256 x 144 gives (172, 128) within the parent, sent as
    // fractions of 640 and 359.
    EXPECT_DOUBLE_EQ(f64At(sent[1], 40), 172.0 / 640);
    EXPECT_DOUBLE_EQ(f64At(sent[1], 48), 128.0 / 359);
    // Back on the panel the parent's top is added, 361 + 128 = 489, and the size stays 256 x 144.
    EXPECT_EQ(rig.viewer(4)->BoundsRect(), (TRect{172, 489, 428, 633}));
}

TEST(MirrorEvents, ADoubleClickNamesTheTopLevelAncestor) {
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    auto list = mirror_test::grid2x2();
    list.push_back({record(15, 4, {0.1, 0.1, 0.5, 0.5}, true, 13), u""});
    rig.face->CreateViewers(list);
    rig.sentSinceLast();
    auto* sub = rig.viewer(4);
    // Qt delivers a double click as press, release, double click, release. The full sequence
    // matters, since the last release hits a viewer that is active by then and could pass for the
    // second click that shows the grips.
    testsupport::clickLeft(*sub, {5, 5});
    testsupport::sendMouse(*sub, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    testsupport::releaseLeft(*sub, {5, 5});
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 2u);
    // The first click makes the sub-viewer itself active, while the double click names its
    // top-level ancestor, 13.
    EXPECT_EQ(subOf(sent[0]), 501);
    EXPECT_EQ(u64At(sent[0], 32), 15u);
    EXPECT_EQ(subOf(sent[1]), 503);
    EXPECT_EQ(u64At(sent[1], 32), 13u);
    // The release that ended the double click showed no grips.
    EXPECT_FALSE(rig.face->SizeableViewerFrame().Visible_b8p());
}

}  // namespace

namespace {

// One kind of list and what dropping its item sends. headKind is compared with byte 3 of the
// message and stays 0 for kinds that do not set it.
struct SourceRow {
    const char* name;
    console::EDragSourceKind kind;
    console::RDropContent content;
    uint16_t subType;  // 0: a hook instead of a command
    uint8_t headKind = 0;
};

class MirrorDropSources : public ::testing::TestWithParam<SourceRow> {};

TEST_P(MirrorDropSources, EachListKindDoesItsOwnThing) {
    const auto& row = GetParam();
    Events rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    QWidget* hooked = nullptr;
    auto& s = rig.face->Surroundings();
    // The three hooks share one function, so the test shows that an item reached a hook, not which
    // of them ran.
    s.hostItemDoubleClick = s.caseDoubleClick = s.templateDoubleClick = [&](QWidget* item) { hooked = item; };
    // The item's parent's parent is the registered list.
    QWidget list(&rig.window);
    // An extra level between item and list: the registered list must be found by climbing the
    // parents, not just by looking at the direct one.
    QWidget row_(&list);
    QWidget item(&row_);
    item.setObjectName("DraggedItem");
    const auto content = row.content;
    rig.face->RegisterDragSource(&list, row.kind, [content](QWidget*) { return std::optional(content); });
    rig.sentSinceLast();
    rig.drop(*rig.viewer(1), {10, 10}, "DraggedItem");
    const auto sent = rig.sentSinceLast();
    if (row.subType == 0) {
        // The hook gets the dragged item itself, not the list it was registered under.
        EXPECT_EQ(hooked, &item);
        EXPECT_TRUE(sent.empty());
        return;
    }
    EXPECT_EQ(hooked, nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), row.subType);
    EXPECT_EQ(sent[0][3], row.headKind);
    EXPECT_EQ(u64At(sent[0], 32), 12u);
}

// Builds the content for a row. The fields a kind does not use stay at empty or zero.
console::RDropContent named(std::u16string name, uint64_t id = 0, uint32_t number = 0) {
    console::RDropContent c;
    c.Name = std::move(name);
    c.ID = id;
    c.Number = number;
    return c;
}

using K = console::EDragSourceKind;
// Six kinds share subtype 519 and differ in the head byte, for instance 3 for Office and 1 for
// Image. Window, Application and CycleTeam have subtypes of their own, and HostItem, Case and
// Template go to a hook.
INSTANTIATE_TEST_SUITE_P(, MirrorDropSources,
                         ::testing::Values(SourceRow{"HostItem", K::HostItem, {}, 0},
                                           SourceRow{"Case", K::Case, {}, 0},
                                           SourceRow{"Template", K::Template, {}, 0},
                                           SourceRow{"Office", K::Office, named(u"a.doc"), 519, 3},
                                           SourceRow{"Video", K::Video, named(u"a.mp4"), 519, 0},
                                           SourceRow{"Image", K::Image, named(u"a.png"), 519, 1},
                                           SourceRow{"Window", K::Window, named(u"", 0, 0x55), 533},
                                           SourceRow{"WebSite", K::WebSite, named(u"a.org"), 519, 2},
                                           SourceRow{"VideoDevice", K::VideoDevice, named(u"", 9), 519, 6},
                                           SourceRow{"Application", K::Application, named(u"a.exe", 3), 534},
                                           SourceRow{"Input", K::Input, named(u"S1"), 519, 4},
                                           SourceRow{"CycleTeam", K::CycleTeam, named(u"", 0x77), 522}),
                         testsupport::RowName());

}  // namespace
