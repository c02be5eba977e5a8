// The mirror's model: viewer lists and pushes as the host sends them, the
// gaps between cells, stacking, sub-viewers, bad pushes, host paths and the
// split lines on the panel.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/mirror/viewer_commands.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/viewer/rectangle_frame.h"
#include "testsupport/row_name.h"

namespace {

using mirror_test::Bytes;
using mirror_test::record;
using console::TWindowViewer;
using common::TRect;

// Returns copies in list order, so the result can serve as a snapshot to compare with after a push
// has changed the viewers.
std::vector<TRect> boundsOf(const console::TWindowViewerFace& f) {
    std::vector<TRect> out;
    for (auto* v : f.WindowViewerList_tp()) out.push_back(v->BoundsRect());
    return out;
}
std::vector<uint64_t> idsOf(const console::TWindowViewerFace& f) {
    std::vector<uint64_t> out;
    for (auto* v : f.WindowViewerList_tp()) out.push_back(v->ID_u64p());
    return out;
}

// Feeds a list message through the same entry point as a push and checks positions, host text and
// the current viewer. A second, shorter list then shows which viewers survive.
TEST(MirrorModel, AViewerListBuildsTheViewersAtTheirFractions) {
    mirror_test::MirrorRig rig;
    auto list = mirror_test::grid2x2();
    list[1].host = u"http://a.org";
    list[2].info.Active_b8 = true;
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::viewerList(list)));
    // A reference to the face's own list, not a copy, so it follows later changes.
    const auto& viewers = rig.face->WindowViewerList_tp();
    ASSERT_EQ(viewers.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(viewers[i]->ID_u64p(), static_cast<uint64_t>(11 + i));
        // The plain rounded rectangle, before neighbours are fitted. For the fourth cell this is
        // 640, 360, 1280, 720, and the fitted one starts at 641, 361.
        const TRect expected = viewers::pixelsRounded(list[i].info.FRect_Bounds_r, {0, 0, 1280, 720});
        // The gaps between neighbours close to one pixel: lefts and tops past the first move one on.
        const TRect closed{expected.Left + (i % 2), expected.Top + (i / 2), expected.Right, expected.Bottom};
        EXPECT_EQ(viewers[i]->BoundsRect(), closed) << i;
    }
    EXPECT_EQ(viewers[1]->Host_s16p(), u"http://a.org");
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), viewers[2]);
    EXPECT_TRUE(rig.face->CurrentViewerFrame().Visible_b8p());
    EXPECT_EQ(rig.face->CurrentViewerFrame().BoundsRect_rp(), viewers[2]->BoundsRect());

    // A shorter list reuses the first viewers and frees the rest.
    TWindowViewer* first = viewers[0];
    // Only the first two entries remain. The viewer marked current was the third, so it goes too.
    list.resize(2);
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::viewerList(list)));
    ASSERT_EQ(rig.face->WindowViewerList_tp().size(), 2u);
    // Compares the pointers: the viewer must be the same object as before, not a new one in the
    // same place.
    EXPECT_EQ(rig.face->WindowViewerList_tp()[0], first);
    // The current viewer was freed with the rest, and null is reported instead of a stale pointer.
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), nullptr);
}

// Two cells side by side, where the second one's left edge varies around the first one's right
// edge at 100.
struct GapRow {
    const char* name;
    int32_t left;      // B's split left; A's right is 100
    int32_t expected;  // B's split left afterwards
};

class MirrorGaps : public ::testing::TestWithParam<GapRow> {};

TEST_P(MirrorGaps, CellsThatTouchShareOneLine) {
    mirror_test::MirrorRig rig;
    const auto& row = GetParam();
    // Turns pixel edges into the fractions a record carries, so that rounding on a 1280-wide panel
    // gives the same pixels back.
    auto f = [](int32_t l, int32_t r) { return viewers::RCoordinateRect{l / 1280.0, 0, r / 1280.0, 0.5}; };
    rig.face->CreateViewers({{record(1, 0, f(0, 100)), u""}, {record(2, 1, f(row.left, 300)), u""}});
    const auto& v = rig.face->WindowViewerList_tp();
    // From two pixels of overlap to one pixel apart, 98 to 101, the edge goes to 101 and leaves a
    // one-pixel line at 100. At 97 or 102 the cells do not count as touching and the edge stays
    // put.
    EXPECT_EQ(v[1]->WindowRect_Split_rp().Left, row.expected);
    EXPECT_EQ(v[1]->BoundsRect().Left, row.expected);
    // The cell on the right gives way; the one on the left keeps its edge.
    EXPECT_EQ(v[0]->BoundsRect().Right, 100);
}

INSTANTIATE_TEST_SUITE_P(, MirrorGaps,
                         ::testing::Values(GapRow{"Overlapping2", 98, 101}, GapRow{"Overlapping1", 99, 101},
                                           GapRow{"Touching", 100, 101}, GapRow{"OnePixelApart", 101, 101},
                                           GapRow{"TwoPixelsApart", 102, 102}, GapRow{"Overlapping3", 97, 97}),
                         testsupport::RowName());

// The order runs from the lowest value up, and viewers with the same value stay as listed: 101
// before 103, 100 before 102. Viewer 104 with 70000 comes before 105 with 65535, so values past
// 65535 are not compared at full size.
TEST(MirrorModel, EqualZOrderKeepsListOrder) {
    mirror_test::MirrorRig rig;
    std::vector<viewers::ViewerInfoEntry> list;
    const int32_t z[] = {5, 1, 5, 1, 70000, 65535, 0};
    for (int i = 0; i < 7; ++i) {
        auto r = record(100 + i, i, {0.1, 0.1, 0.2, 0.2}, true);
        r.ZOrder_n32 = z[i];
        list.push_back({r, u""});
    }
    rig.face->CreateViewers(list);
    std::vector<uint64_t> order;
    for (auto* v : console::TWindowViewerFace::SortViewerZOrder(rig.face->WindowViewerList_tp()))
        order.push_back(v->ID_u64p());
    EXPECT_EQ(order, (std::vector<uint64_t>{106, 101, 103, 100, 102, 104, 105}));
}

TEST(MirrorModel, ASubViewerFollowsItsMovedParent) {
    mirror_test::MirrorRig rig;
    auto parent = record(1, 0, {0.25, 0.25, 0.75, 0.75}, true);
    // The last argument names the parent's id, so these fractions are of viewer 1, not of the
    // panel: half of 640 x 360 on from (320, 180) is (640, 360).
    auto sub = record(2, 1, {0.5, 0.5, 1.0, 1.0}, true, 1);
    rig.face->CreateViewers({{parent, u""}, {sub, u""}});
    const auto& v = rig.face->WindowViewerList_tp();
    EXPECT_EQ(v[1]->ParentViewer(), v[0]);
    EXPECT_EQ(v[0]->BoundsRect(), (TRect{320, 180, 960, 540}));
    EXPECT_EQ(v[1]->BoundsRect(), (TRect{640, 360, 960, 540}));
    // The host moves the parent by (-128, 72) panel pixels.
    parent.FRect_Bounds_r = {0.15, 0.35, 0.65, 0.85};
    // The push holds the parent's record alone. The sub-viewer's fractions are unchanged, and its
    // pixels must be worked out again from the parent's new rectangle, starting at 192 + 320 = 512
    // and 252 + 180 = 432.
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::recordPush(509, {parent})));
    EXPECT_EQ(v[0]->BoundsRect(), (TRect{192, 252, 832, 612}));
    EXPECT_EQ(v[1]->BoundsRect(), (TRect{512, 432, 832, 612}));
}

TEST(MirrorModel, PushesPatchTheViewerTheyName) {
    mirror_test::MirrorRig rig;
    rig.face->CreateViewers(mirror_test::grid2x2());
    const auto& v = rig.face->WindowViewerList_tp();
    // Index 2 and id 13 belong together in the grid. The new edges are 0.1 * 1280 = 128, 0.6 * 720
    // = 432 and so on.
    auto r = record(13, 2, {0.1, 0.6, 0.3, 0.9}, true);
    r.Active_b8 = true;
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::recordPush(510, {r})));
    EXPECT_EQ(v[2]->BoundsRect(), (TRect{128, 432, 384, 648}));
    // The Active flag in the pushed record also makes the viewer the current one.
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), v[2]);
    EXPECT_EQ(v[0]->BoundsRect(), (TRect{0, 0, 640, 360}));

    // 540 by id; 527 swaps the records, each viewer keeping its text.
    auto moved = record(14, 3, {0.6, 0.6, 0.9, 0.9}, true);
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::recordPush(540, {moved})));
    EXPECT_EQ(v[3]->BoundsRect(), (TRect{768, 432, 1152, 648}));
    // Copies, taken before the push, because the push rewrites the very records these pointers
    // lead to.
    auto a = *v[0]->ViwerInfoEx_prp();
    auto b = *v[1]->ViwerInfoEx_prp();
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::recordPush(527, {a.info, b.info})));
    EXPECT_EQ(v[0]->ID_u64p(), 12u);
    EXPECT_EQ(v[1]->ID_u64p(), 11u);

    // 501 moves the mark without a command.
    common::ByteWriter w;
    // The total of 36 is the 24-byte head, a 4-byte index and an 8-byte id, and it must match what
    // is written below.
    makeHead(kMainCommand, 501, kComponentControlServer, kComponentMultiConsole, 36).writeTo(w);
    w.i32(3);
    w.u64(14);
    ASSERT_TRUE(rig.face->HandleHostMessage(w.take()));
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), v[3]);
}

// The message is built by a function when the test runs, so each row makes and damages a message
// of its own.
struct BadRow {
    const char* name;
    std::function<Bytes()> message;
};

std::vector<BadRow> badRows() {
    // The rows outlive this function, so the lambdas below capture the grid by value.
    auto grid = mirror_test::grid2x2();
    return {
        {"IndexSevenOfFour", [] { return mirror_test::recordPush(510, {record(11, 7, {0, 0, 0.1, 0.1})}); }},
        {"NegativeIndex", [] { return mirror_test::recordPush(503, {record(11, -1, {0, 0, 0.1, 0.1})}); }},
        {"SelfParent", [] { return mirror_test::recordPush(509, {record(12, 1, {0, 0, 0.1, 0.1}, true, 12)}); }},
        {"ParentLoop", [] { return mirror_test::recordPush(509, {record(14, 3, {0, 0, 0.1, 0.1}, true, 15)}); }},
        {"CutRecord",
         [] {
             // A sound message is built first and then cut. The size in the head is corrected to
             // match, so the push has to be refused for the incomplete record and not for a wrong
             // length.
             auto m = mirror_test::recordPush(510, {record(11, 0, {0, 0, 0.1, 0.1})});
             m.resize(m.size() - 10);
             m[4] = static_cast<uint8_t>(m.size());
             return m;
         }},
        {"ListCutMidRecord",
         [grid] {
             auto m = mirror_test::viewerList(grid);
             // 24 bytes of head, 124 for a first record and 60 more: the data ends inside the
             // second entry.
             m.resize(24 + 124 + 60);
             m[4] = static_cast<uint8_t>(m.size());
             // The high byte needs correcting too. Four records of 124 bytes made the message
             // longer than 255, while the cut one is 208 long.
             m[5] = static_cast<uint8_t>(m.size() >> 8);
             return m;
         }},
        {"ListCountPastItsSize",
         [grid] {
             auto m = mirror_test::viewerList(grid);
             // The count now claims nine entries, with data for four behind it.
             m[20] = 9;
             return m;
         }},
        {"Fraction1e300",
         [grid] {
             auto g = grid;
             // Multiplied by the panel's width this is far beyond what a 32-bit pixel position can
             // hold.
             g[3].info.FRect_Bounds_r.Right_f64 = 1e300;
             return mirror_test::viewerList(g);
         }},
        {"FractionNaN",
         [] {
             // A NaN compares false with everything, so a check that merely looks for values that
             // are too small or too large would let it through.
             return mirror_test::recordPush(
                 510, {record(11, 0, {0, 0, std::numeric_limits<double>::quiet_NaN(), 0.1})});
         }},
        {"FractionOutOfReach", [] { return mirror_test::recordPush(540, {record(11, 0, {-1.5, 0, 0.1, 0.1})}); }},
        {"ActiveIndexPastTheList",
         [] {
             common::ByteWriter w;
             makeHead(kMainCommand, 501, kComponentControlServer, kComponentMultiConsole, 36).writeTo(w);
             // The test's list has five viewers, indices 0 to 4, so 5 is the first index past the
             // end.
             w.i32(5);
             w.u64(0);
             return w.take();
         }},
        {"SwapOfAnUnknownId",
         [] {
             // One of the two ids exists. The swap must be refused as a whole and not half
             // applied.
             return mirror_test::recordPush(527, {record(99, 0, {0, 0, 0.5, 0.5}), record(11, 1, {0, 0, 0.5, 0.5})});
         }},
    };
}

class MirrorBadPush : public ::testing::TestWithParam<BadRow> {};

// Each bad message must be answered with false and leave bounds, ids and current viewer as they
// were, and the next good list must still work. With 15 under 14, a push that puts 14 under 15
// would close a loop, which is what ParentLoop tries.
TEST_P(MirrorBadPush, LeavesTheMirrorAsItWas) {
    mirror_test::MirrorRig rig;
    auto grid = mirror_test::grid2x2();
    grid[0].info.Active_b8 = true;
    // A sub-viewer chain to break: 15 under 14.
    grid.push_back({record(15, 4, {0.1, 0.1, 0.5, 0.5}, true, 14), u""});
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::viewerList(grid)));
    // Taken before the bad push, to compare with afterwards.
    const auto bounds = boundsOf(*rig.face);
    const auto ids = idsOf(*rig.face);
    auto* current = rig.face->CurrentWindowViewer_tp();
    EXPECT_FALSE(rig.face->HandleHostMessage(GetParam().message()));
    EXPECT_EQ(boundsOf(*rig.face), bounds);
    EXPECT_EQ(idsOf(*rig.face), ids);
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), current);
    // Still usable: the next good list rebuilds it.
    auto next = mirror_test::grid2x2();
    next.resize(3);
    // Both rectangles of the record are set so that they agree. The viewer then spans the lower
    // half, and its top lands on 361 because it touches the cells ending at 360.
    next[2].info.FRect_Bounds_r = next[2].info.FRect_Split_r = {0, 0.5, 1, 1};
    ASSERT_TRUE(rig.face->HandleHostMessage(mirror_test::viewerList(next)));
    ASSERT_EQ(rig.face->WindowViewerList_tp().size(), 3u);
    EXPECT_EQ(rig.face->WindowViewerList_tp()[2]->BoundsRect(), (TRect{0, 361, 1280, 720}));
}

INSTANTIATE_TEST_SUITE_P(, MirrorBadPush, ::testing::ValuesIn(badRows()), testsupport::RowName());

// Viewer 1 names itself and viewers 2 and 3 name each other. Unlike a push with a loop, the list
// is taken, but these parents are dropped. Viewer 5 under 4 shows that a proper parent in the same
// list is kept.
TEST(MirrorModel, ParentLoopsInAListStayTopLevel) {
    mirror_test::MirrorRig rig;
    rig.face->CreateViewers({{record(1, 0, {0, 0, 0.5, 0.5}, true, 1), u""},
                             {record(2, 1, {0.5, 0, 1, 0.5}, true, 3), u""},
                             {record(3, 2, {0, 0.5, 0.5, 1}, true, 2), u""},
                             {record(4, 3, {0.5, 0.5, 1, 1}, true, 0), u""},
                             {record(5, 4, {0, 0, 0.5, 0.5}, true, 4), u""}});
    const auto& v = rig.face->WindowViewerList_tp();
    ASSERT_EQ(v.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i]->ParentViewer(), nullptr) << i;
    EXPECT_EQ(v[4]->ParentViewer(), v[3]);
    // The fractions are taken of the panel, as for a top-level viewer, and the top stays at 360:
    // these viewers are free, so no line is opened between them.
    EXPECT_EQ(v[2]->BoundsRect(), (TRect{0, 360, 640, 720}));
    // The double click's walk ends too: nothing is sent without a logged-in host.
    rig.face->ViewerDblClick(v[1]);
}

TEST(MirrorPaths, AConsoleFileGoesAsTheHostsFolderAndItsBareName) {
    struct Row {
        std::u16string depot, item, expected;
    } rows[] = {
        {u"C:/Wall/Depot/", u"/home/op/clips/a.mp4", u"C:/Wall/Depot/Video/a.mp4"},
        {u"C:\\Wall\\Depot\\", u"/home/op/clips/a.mp4", u"C:\\Wall\\Depot\\Video\\a.mp4"},
        {u"D:\\Depot", u"x\\y/z\\b.mp4", u"D:\\Depot\\Video\\b.mp4"},
        {u"/srv/depot", u"c.mp4", u"/srv/depot/Video/c.mp4"},
        {u"depot", u"c.mp4", u"depot/Video/c.mp4"},
    };
    // The depot decides the separator: backslashes stay backslashes, and one is added where the
    // folder lacks it. The item is cut at its last separator of either kind, so x\y/z\b.mp4 gives
    // b.mp4. A depot without a separator gets a forward slash.
    for (const auto& r : rows) EXPECT_EQ(console::hostDepotFile(r.depot, u"Video", r.item), r.expected);
    // Case pictures lie beside the host's case list.
    EXPECT_EQ(console::hostFolderOf(u"C:\\Wall\\cases.ifm") + u"7.bmp", u"C:\\Wall\\7.bmp");
    EXPECT_EQ(console::hostFolderOf(u"/srv/wall/cases.ifm") + u"7.bmp", u"/srv/wall/7.bmp");
    // Adds a separator in the folder's own style if there is none, and does not double one that is
    // there.
    EXPECT_EQ(console::hostJoin(u"C:\\Wall", u"Bg.jpg"), u"C:\\Wall\\Bg.jpg");
    EXPECT_EQ(console::hostJoin(u"/srv/wall/", u"Bg.jpg"), u"/srv/wall/Bg.jpg");
}

// The mirror is hidden before the viewers exist, so they must take its state when created.
// isVisible is also false under a hidden ancestor, so it takes the second loop to show that the
// same viewers do appear.
TEST(MirrorModel, AHiddenMirrorKeepsNewViewersHidden) {
    mirror_test::MirrorRig rig;
    rig.face->Hide();
    rig.face->CreateViewers(mirror_test::grid2x2());
    for (auto* v : rig.face->WindowViewerList_tp()) EXPECT_FALSE(v->isVisible());
    rig.face->Show();
    for (auto* v : rig.face->WindowViewerList_tp()) EXPECT_TRUE(v->isVisible());
}

TEST(MirrorModel, ThePanelGoingFirstTakesItsViewersAlong) {
    auto rig = std::make_unique<mirror_test::MirrorRig>();
    rig->face->CreateViewers(mirror_test::grid2x2());
    // Deleting a widget deletes its children, the viewers among them. The face must drop its
    // pointers at that moment, since the calls below and its own destructor would otherwise touch
    // freed objects.
    delete rig->panel;
    EXPECT_TRUE(rig->face->WindowViewerList_tp().empty());
    // Without a panel there is nowhere to put viewers, so even a well-formed list is refused.
    EXPECT_FALSE(rig->face->HandleHostMessage(mirror_test::viewerList(mirror_test::grid2x2())));
    rig->face->ActiveViewer(nullptr, false, false);
    rig->face->OnResize();
    rig.reset();  // frees nothing twice
}

TEST(MirrorPaths, AVideoPlaysFromTheHostsOwnFolderOnBackslashHosts) {
    console_test::FakeReply reply;
    // Set before the rig is built, because the rig takes the reply at construction and the face
    // learns the host's folder through the login.
    reply.paths[3] = u"C:\\Wall\\Depot\\";
    mirror_test::MirrorRig rig(reply);
    ASSERT_TRUE(rig.loggedIn());
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.sentSinceLast();
    // Called on the viewer directly, without a drop, so the conversion to a host path does not
    // depend on the drag code.
    rig.face->WindowViewerList_tp()[0]->StartPlay_MediaFile(u"/home/op/a.mp4");
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    common::ByteReader r(std::span<const uint8_t>(sent[0]).subspan(40));
    EXPECT_EQ(readCountedString(r), u"C:\\Wall\\Depot\\Video\\a.mp4");
}

TEST(MirrorModel, SplitLinesLieOnePixelOutsideEveryViewer) {
    mirror_test::MirrorRig rig;
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->Show();
    const QImage image = rig.panel->grab().toImage();
    // On a scaled display the grabbed image would be larger than the panel, and the pixel
    // positions below would miss their lines.
    ASSERT_EQ(image.width(), 1280);
    const QRgb line = qRgb(0x00, 0x66, 0xCC);
    for (auto* v : rig.face->WindowViewerList_tp()) {
        // Right and Bottom are exclusive, so the pixel at b.Right is already outside. The first
        // cell's right, 640, and the second one's left less one, 641 - 1, are the same column:
        // neighbours share one line.
        const TRect b = v->BoundsRect();
        const int midY = (b.Top + b.Bottom) / 2, midX = (b.Left + b.Right) / 2;
        SCOPED_TRACE(v->ID_u64p());
        // An edge on the panel's border has no pixel outside it and is skipped. The mask drops the
        // alpha byte, so only the colour is compared.
        if (b.Left > 0) EXPECT_EQ(image.pixel(b.Left - 1, midY) & 0xFFFFFF, line & 0xFFFFFF);
        if (b.Right < 1280) EXPECT_EQ(image.pixel(b.Right, midY) & 0xFFFFFF, line & 0xFFFFFF);
        if (b.Top > 0) EXPECT_EQ(image.pixel(midX, b.Top - 1) & 0xFFFFFF, line & 0xFFFFFF);
        if (b.Bottom < 720) EXPECT_EQ(image.pixel(midX, b.Bottom) & 0xFFFFFF, line & 0xFFFFFF);
        // Three pixels inside there must be no line colour, or a panel filled with that colour
        // would pass the checks above.
        EXPECT_NE(image.pixel(b.Left + 3, midY) & 0xFFFFFF, line & 0xFFFFFF);
        EXPECT_NE(image.pixel(midX, b.Top + 3) & 0xFFFFFF, line & 0xFFFFFF);
    }
    // Unchecked, the lines go.
    rig.face->Surroundings().splitLinesShown = [] { return false; };
    // The hook is a plain function and cannot announce that its answer changed, so the lines are
    // redrawn by an explicit call.
    rig.face->DrawSplitLines_SplitLinesPanel();
    EXPECT_FALSE(rig.face->SplitLinesPanel().isVisible());
}

}  // namespace

namespace {

TEST(MirrorModel, TheSplitFormsBoxesShowTheActiveViewersWallRectangle) {
    mirror_test::MirrorRig rig;  // the host's work area: 1920 x 1080
    ASSERT_TRUE(rig.loggedIn());
    std::vector<std::optional<TRect>> shown;
    // Notes each call in order, including the empty value that stands for no active viewer.
    rig.face->Surroundings().showCurrentBounds = [&](const std::optional<TRect>& r) { shown.push_back(r); };
    auto list = mirror_test::grid2x2();
    list.push_back({record(15, 4, {0.25, 0.5, 0.75, 1.0}, true, 14), u""});
    rig.face->CreateViewers(list);
    const auto& v = rig.face->WindowViewerList_tp();
    rig.face->ActiveViewer(v[3], false, false);
    rig.face->ActiveViewer(v[4], false, false);
    rig.face->ActiveViewer(nullptr, false, false);
    ASSERT_EQ(shown.size(), 3u);
    // A top-level viewer's fractions are applied to the wall, half of 1920 x 1080, so the
    // one-pixel gap on the panel does not show here.
    EXPECT_EQ(shown[0], (TRect{960, 540, 1920, 1080}));
    // A sub-viewer's in its parent's size on the panel (639 x 359).
    EXPECT_EQ(shown[1], (TRect{160, 180, 479, 359}));
    EXPECT_EQ(shown[2], std::nullopt);
    // Activating nothing hides the mark.
    EXPECT_FALSE(rig.face->CurrentViewerFrame().Visible_b8p());
    EXPECT_EQ(rig.face->CurrentWindowViewer_tp(), v[4]);  // the index stays
}

}  // namespace

namespace {

TEST(MirrorModel, AFullWallViewerEndsTheSplitLines) {
    mirror_test::MirrorRig rig;
    // Covers the whole panel. The other two are placed around it by z-order: the one with -1 is
    // drawn before it and the one with 5 after it.
    auto wall = record(1, 0, {0, 0, 1, 1});
    wall.ViewerState_u8 = 3;
    auto above = record(2, 1, {0.25, 0.25, 0.5, 0.5}, true);
    above.ZOrder_n32 = 5;
    auto below = record(3, 2, {0.6, 0.6, 0.9, 0.9}, true);
    below.ZOrder_n32 = -1;
    rig.face->CreateViewers({{wall, u""}, {above, u""}, {below, u""}});
    rig.face->Show();
    const QImage image = rig.panel->grab().toImage();
    const QRgb line = qRgb(0x00, 0x66, 0xCC) & 0xFFFFFF;
    // Drawn before the full-wall viewer: outlined; the full-wall one on its own edge; after it: nothing.
    EXPECT_EQ(image.pixel(767, 500) & 0xFFFFFF, line);
    // The full-wall viewer has no pixel outside it on the panel, so its line lies on the first and
    // last columns, 0 and 1279.
    EXPECT_EQ(image.pixel(0, 300) & 0xFFFFFF, line);
    EXPECT_EQ(image.pixel(1279, 300) & 0xFFFFFF, line);
    // The viewer with z-order 5 starts at 0.25 * 1280 = 320. Its line would be at 319, but the
    // drawing has stopped at the full-wall viewer by then. For the one with -1, starting at 768,
    // the line at 767 is there.
    EXPECT_NE(image.pixel(319, 250) & 0xFFFFFF, line);
}

}  // namespace
