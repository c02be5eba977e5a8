// The viewer collection on a 4 x 2 wall of 1920 x 1080 monitors.
#include <gtest/gtest.h>

#include <QPointer>

#include <fstream>

#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/face/window_zorder.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using testing::gridLayout;
using testing::WallRig;
using testing::waitDelivering;

constexpr TRect kWall{0, 0, 7680, 2160};

std::vector<TRect> boundsOf(const std::vector<TWindowViewer*>& list) {
    std::vector<TRect> out;
    for (const TWindowViewer* v : list) out.push_back(v->BoundsRect());
    return out;
}

TEST(ViewerFace, StartsWithOneViewerPerMonitor) {
    WallRig rig(gridLayout(4, 2));
    EXPECT_EQ(rig.background().MaxBoundsRect_rp(), kWall);
    ASSERT_EQ(rig.viewers().size(), 8u);
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), (TRect{0, 0, 1920, 1080}));
    // Shifted by one pixel off the bezel, not shrunk.
    EXPECT_EQ(rig.viewers()[1]->BoundsRect(), (TRect{1921, 0, 3841, 1080}));
    EXPECT_EQ(rig.viewers()[5]->BoundsRect(), (TRect{1921, 1081, 3841, 2161}));
    EXPECT_EQ(rig.face().ActiveWindowViewerCounts_n32p(), 8);
    for (TWindowViewer* v : rig.viewers()) {
        EXPECT_TRUE(v->testAttribute(Qt::WA_NativeWindow));
        EXPECT_TRUE(v->isVisible());
        EXPECT_NE(v->winId(), 0u);
    }
}

struct Cell {
    std::string name;
    TRect pixels;
    RCoordinateRect fractions;
};
class SplitTwoByTwo : public ::testing::TestWithParam<Cell> {};

TEST_P(SplitTwoByTwo, GivesThisCell) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Do_SplitWindow(true, 2, 2);
    ASSERT_EQ(rig.viewers().size(), 4u);
    const Cell& c = GetParam();
    const auto it = std::find_if(rig.viewers().begin(), rig.viewers().end(),
                                 [&](TWindowViewer* v) { return v->WindowRect_Split_rp() == c.pixels; });
    ASSERT_NE(it, rig.viewers().end());
    EXPECT_EQ((*it)->BoundsRect(), c.pixels);
    EXPECT_EQ((*it)->FRect_Split_rp(), c.fractions);
    EXPECT_EQ((*it)->FRect_Bounds_rp(), c.fractions);
    EXPECT_FALSE((*it)->ManualCreate_b8p());
}

INSTANTIATE_TEST_SUITE_P(
    Cells, SplitTwoByTwo,
    ::testing::Values(Cell{"TopLeft", {0, 0, 3840, 1080}, {0, 0, 0.5, 0.5}},
                      Cell{"TopRight", {3841, 0, 7680, 1080}, {3841.0 / 7680, 0, 1, 0.5}},
                      Cell{"BottomLeft", {0, 1081, 3840, 2160}, {0, 1081.0 / 2160, 0.5, 1}},
                      Cell{"BottomRight", {3841, 1081, 7680, 2160}, {3841.0 / 7680, 1081.0 / 2160, 1, 1}}),
    testsupport::RowName{});

TEST(ViewerFace, SplitOrdersByTopThenLeftAndActivatesTheFirstCell) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Do_SplitWindow(true, 2, 2);
    EXPECT_EQ(boundsOf(rig.viewers()), (std::vector<TRect>{{0, 0, 3840, 1080}, {3841, 0, 7680, 1080},
                                                           {0, 1081, 3840, 2160}, {3841, 1081, 7680, 2160}}));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rig.viewers()[i]->Index_n32p(), static_cast<int32_t>(i));
    EXPECT_EQ(rig.face().CurrentWindowViewer_tp(), rig.viewers()[0]);
}

TEST(ViewerFace, SplittingAViewerKeepsItAsTheFirstCell) {
    WallRig rig(gridLayout(4, 2));
    TWindowViewer* first = rig.viewers()[0];
    const uint64_t id = first->ID_u64p();
    rig.face().SplitViewer(first, 1, 3);
    ASSERT_EQ(rig.viewers().size(), 10u);
    EXPECT_EQ(rig.viewers()[0], first);
    EXPECT_EQ(first->ID_u64p(), id);
    EXPECT_EQ(first->BoundsRect(), (TRect{0, 0, 640, 1080}));
}

TEST(ViewerFace, HiddenSplitLinesCoverTheGap) {
    ViewerConfig config;
    config.hideSplitLine = [] { return true; };
    WallRig rig(gridLayout(1, 1), {}, config);
    rig.face().Do_SplitWindow(true, 1, 3);
    ASSERT_EQ(rig.viewers().size(), 3u);
    EXPECT_EQ(rig.viewers()[1]->WindowRect_Split_rp(), (TRect{641, 0, 1280, 1080}));
    EXPECT_EQ(rig.viewers()[1]->BoundsRect(), (TRect{640, 0, 1280, 1080}));
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), (TRect{0, 0, 640, 1080}));
    EXPECT_FALSE(rig.viewers()[1]->Draged());
}

TEST(ViewerFace, JoinGivesOneViewerAndFreeAllLeavesNone) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Do_SplitWindow(true, 2, 2);
    const uint64_t first = rig.viewers()[0]->ID_u64p();
    const uint64_t last = rig.viewers()[3]->ID_u64p();
    rig.face().SplitViewerByID(first, last, 1, 1);
    ASSERT_EQ(rig.viewers().size(), 1u);
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), kWall);
    rig.face().FreeAllViewers();
    EXPECT_TRUE(rig.viewers().empty());
    EXPECT_EQ(rig.face().CurrentWindowViewer_tp(), nullptr);
    EXPECT_EQ(rig.face().GetAllViewerInfo_QFW(true).size(), 24u);
}

TEST(ViewerFace, SplitLimitRefusesWhatWouldExceedIt) {
    ViewerConfig config;
    config.maxSplitCount = [] { return 8; };
    WallRig rig(gridLayout(4, 2), {}, config);
    rig.face().SplitViewer(rig.viewers()[0], 1, 1);  // 8 + 1 - 1
    EXPECT_EQ(rig.viewers().size(), 8u);
    rig.face().SplitViewer(rig.viewers()[0], 2, 1);
    EXPECT_EQ(rig.viewers().size(), 8u);
    EXPECT_EQ(rig.face().Create_ManualViewer(0, {10, 10, 100, 100}, false), nullptr);
    rig.face().SplitViewer(rig.viewers()[0], 17, 1);
    EXPECT_EQ(rig.viewers().size(), 8u);
}

struct StillPicture : ViewerContent {
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    void stop() override {}
};

struct Counts {
    int32_t rows, columns;
};

// Every way into a split that stops or frees viewers first, with MSC = 8 on the
// 8 viewers of the wall; the largest grid it may still make.
struct SplitEntry {
    const char* name;
    void (*split)(TWindowViewerFace&, Counts);
    Counts overLimit, atLimit;
};

class RefusedSplit : public ::testing::TestWithParam<SplitEntry> {};

TEST_P(RefusedSplit, LeavesTheWallAsItWas) {
    ViewerConfig config;
    config.maxSplitCount = [] { return 8; };
    WallRig rig(gridLayout(4, 2), {}, config);
    rig.face().contentMakers().add(1, [](TWindowViewer&) { return std::make_unique<StillPicture>(); });
    const auto picture = rig.dir.path() / "still.png";
    std::ofstream(picture) << "x";
    TWindowViewer* showing = rig.viewers()[0];
    ASSERT_EQ(showing->ShowPicture(platform::toUtf16(picture.string()), false), PlayResult::Started);
    const std::vector<TWindowViewer*> before = rig.viewers();
    const auto boundsBefore = boundsOf(before);
    for (const Counts c : {Counts{17, 1}, Counts{1, 17}, Counts{0, 1}, GetParam().overLimit}) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        GetParam().split(rig.face(), c);
        EXPECT_EQ(rig.viewers(), before);
        EXPECT_EQ(boundsOf(rig.viewers()), boundsBefore);
        EXPECT_EQ(rig.face().queuedForFreeing(), 0u);
        EXPECT_TRUE(showing->Playing_b8p());
    }
    GetParam().split(rig.face(), GetParam().atLimit);
    EXPECT_EQ(rig.viewers().size(), 9u);
}

// The first two monitors, as the splitter's band or the join of positions 0 and 1.
constexpr TRect kTwoMonitors{0, 0, 3841, 1080};

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedSplit,
    ::testing::Values(
        // A whole-wall split keeps nobody: 0 + 3 x 3 - 1 is within 8.
        SplitEntry{"PanelWholeWall", [](TWindowViewerFace& f, Counts c) { f.Do_SplitWindow(true, c.rows, c.columns); },
                   {2, 5}, {3, 3}},
        SplitEntry{"SplitterWholeWall",
                   [](TWindowViewerFace& f, Counts c) { f.Do_SplitOrJoinWindow(true, nullptr, {}, c.rows, c.columns, false); },
                   {2, 5}, {3, 3}},
        SplitEntry{"ByIndexWholeWall", [](TWindowViewerFace& f, Counts c) { f.SplitViewerByIndex(-1, -1, c.rows, c.columns); },
                   {2, 5}, {3, 3}},
        SplitEntry{"ByIdWholeWall", [](TWindowViewerFace& f, Counts c) { f.SplitViewerByID(0, 0, c.rows, c.columns); },
                   {2, 5}, {3, 3}},
        // A join keeps the other six: 6 + 1 x 3 - 1 is within 8.
        SplitEntry{"SplitterJoin",
                   [](TWindowViewerFace& f, Counts c) {
                       f.Do_SplitOrJoinWindow(false, nullptr, kTwoMonitors, c.rows, c.columns, true);
                   },
                   {2, 2}, {1, 3}},
        SplitEntry{"ByIndexJoin", [](TWindowViewerFace& f, Counts c) { f.SplitViewerByIndex(0, 1, c.rows, c.columns); },
                   {2, 2}, {1, 3}}),
    testsupport::RowName{});

TEST(ViewerFace, FullMonitorFullWallAndBack) {
    WallRig rig(gridLayout(4, 2));
    TWindowViewer* v = rig.viewers()[1];  // split rectangle 1921, 0, 3841, 1080
    const TRect split = v->BoundsRect();
    v->SetZOrder_n32p(7);
    rig.face().FullToMonitor(v);
    EXPECT_EQ(v->ViewerState_n32p(), kStateFullMonitor);
    EXPECT_EQ(v->BoundsRect(), (TRect{1921, 1, 3838, 1078}));
    rig.face().FullToWall(v);
    EXPECT_EQ(v->BoundsRect(), (TRect{1, 1, 7679, 2159}));
    EXPECT_EQ(v->OldZOrder_n32c, 7);
    v->SetZOrder_n32p(9);
    rig.face().FullToWall(v);  // again: the first z-order stays
    EXPECT_EQ(v->OldZOrder_n32c, 7);
    rig.face().FullToSplit(v);
    EXPECT_EQ(v->ViewerState_n32p(), kStateSplit);
    EXPECT_EQ(v->BoundsRect(), split);
    v->SetViewerState_n32p(1);  // any other state is split size
    EXPECT_EQ(v->ViewerState_n32p(), kStateSplit);
    rig.face().FullToWall(99);  // out of range: ignored
    EXPECT_EQ(rig.face().GetVideoWindowFullState(99), 0);
}

TEST(ViewerFace, JointMonitorsGrowToABlockOfFour) {
    ViewerConfig config;
    config.jointMonitor = [] { return true; };
    WallRig rig(gridLayout(2, 2), {}, config);
    TWindowViewer* top = rig.viewers()[0];
    top->SetWindowRect_Split_rp({1, 1, 1918, 1078});  // fills the top-left monitor
    EXPECT_EQ(top->WindowRect_Monitor_rp(), (TRect{1, 1, 3838, 2158}));
    TWindowViewer* bottom = rig.viewers()[3];
    bottom->SetWindowRect_Split_rp({1921, 1081, 3838, 2158});
    EXPECT_EQ(bottom->WindowRect_Monitor_rp(), (TRect{1, 1, 3838, 2158}));
}

struct Lookup {
    std::string name;
    TPoint screen;
    int expected;  // 0 the free viewer, 1 the split viewer under it, 2 another split viewer, -1 none
    bool idle = false;
};
class FindsByPoint : public ::testing::TestWithParam<Lookup> {};

TEST_P(FindsByPoint, FreeViewersFirst) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Do_SplitWindow(true, 2, 2);
    TWindowViewer* split0 = rig.viewers()[0];
    TWindowViewer* split1 = rig.viewers()[1];
    TWindowViewer* free = rig.face().Create_ManualViewer(0, {100, 100, 600, 400}, true);
    ASSERT_TRUE(free);
    TWindowViewer* expected[] = {free, split0, split1};
    const Lookup& l = GetParam();
    EXPECT_EQ(rig.face().Get_WindowViewer(l.screen, l.idle), l.expected < 0 ? nullptr : expected[l.expected]);
}

INSTANTIATE_TEST_SUITE_P(Points, FindsByPoint,
                         ::testing::Values(Lookup{"OnTheFreeViewer", {100, 100}, 0},
                                           Lookup{"IdleFreeViewerStillFound", {599, 399}, 0, true},
                                           Lookup{"FreeRightEdgeExcluded", {600, 200}, 1},
                                           Lookup{"OnlySplit", {2000, 900}, 1},
                                           Lookup{"NextCell", {3841, 0}, 2},
                                           Lookup{"OnTheGap", {3840, 10}, -1},
                                           Lookup{"OffTheWall", {-5, 10}, -1}),
                         testsupport::RowName{});

TEST(ViewerFace, FindsByIdAndPosition) {
    WallRig rig(gridLayout(4, 2));
    TWindowViewer* free = rig.face().Create_ManualViewer(0x1234, {10, 10, 20, 20}, false);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->ID_u64p(), 0x1234u);
    EXPECT_EQ(rig.face().GetWindowViewerByID(0x1234), free);
    EXPECT_EQ(rig.face().GetWindowViewerByID(0x9999), nullptr);
    EXPECT_EQ(rig.face().GetWindowViewerByID(0), nullptr);
    EXPECT_EQ(rig.face().GetWindowViewer(8), free);
    EXPECT_EQ(rig.face().GetWindowViewer(9), nullptr);
    EXPECT_EQ(rig.face().GetWindowViewer(-1), nullptr);
    EXPECT_EQ(rig.face().WindowViewerFromPoint({15, 15}), rig.viewers()[0]);  // split viewers only
    TWindowViewer* fresh = rig.face().Create_ManualViewer(~0ULL, {10, 10, 20, 20}, false);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(isRealId(fresh->ID_u64p()));
}

TEST(ViewerFace, ManualGridMakesFreeViewersAfterTheSplitOnes) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Create_ManualViewer({0, 0, 200, 100}, 1, 2, true);
    ASSERT_EQ(rig.viewers().size(), 10u);
    EXPECT_EQ(rig.viewers()[8]->BoundsRect(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(rig.viewers()[9]->BoundsRect(), (TRect{101, 0, 200, 100}));
    EXPECT_TRUE(rig.viewers()[8]->ManualCreate_b8p());
    EXPECT_EQ(rig.face().CurrentWindowViewer_tp(), rig.viewers()[8]);
    rig.face().Sort_AllViewer();
    EXPECT_TRUE(rig.viewers()[8]->ManualCreate_b8p());
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), (TRect{0, 0, 1920, 1080}));
}

TEST(ViewerFace, SubViewersFollowTheirParentAndLeaveWithIt) {
    WallRig rig(gridLayout(4, 2));
    TWindowViewer* parent = rig.face().Create_ManualViewer(0, {0, 0, 400, 200}, false);
    TWindowViewer* child = rig.face().Create_ViewerInViewer(parent, {100, 50, 300, 150}, false);
    ASSERT_TRUE(child);
    TWindowViewer* grandchild = rig.face().Create_ViewerInViewer(child, {0, 0, 100, 50}, false);
    ASSERT_TRUE(grandchild);
    EXPECT_EQ(child->ParentID_u64p(), parent->ID_u64p());
    EXPECT_EQ(child->FRect_Bounds_rp(), (RCoordinateRect{0.25, 0.25, 0.75, 0.75}));
    EXPECT_EQ(rig.face().clientBoundsOf(grandchild), (TRect{100, 50, 200, 100}));
    parent->SetBoundsRect({0, 0, 800, 400});
    EXPECT_EQ(child->BoundsRect(), (TRect{200, 100, 600, 300}));
    EXPECT_EQ(rig.face().Create_ViewerInViewer(nullptr, {0, 0, 1, 1}, false), nullptr);

    QPointer<TWindowViewer> c(child), g(grandchild);
    rig.face().FreeViewer(parent);
    EXPECT_EQ(rig.viewers().size(), 8u);
    EXPECT_EQ(rig.face().queuedForFreeing(), 3u);
    ASSERT_TRUE(c && g);
    EXPECT_TRUE(g->Freeing_b8p());
    EXPECT_EQ(g->ParentID_u64p(), kFreeingParent);
}

TEST(ViewerFace, FreeViewersInRectTakesOverlappingSplitViewers) {
    WallRig rig(gridLayout(4, 2));
    TWindowViewer* free = rig.face().Create_ManualViewer(0, {100, 100, 200, 200}, false);
    rig.face().FreeViewersInRect({0, 0, 1925, 1080}, false);  // 5 px into the second viewer: not taken
    EXPECT_EQ(rig.viewers().size(), 8u);
    EXPECT_NE(std::find(rig.viewers().begin(), rig.viewers().end(), free), rig.viewers().end());
    rig.face().FreeViewersInRect({0, 0, 1927, 1080}, true);
    EXPECT_EQ(rig.viewers().size(), 6u);
}

TEST(ViewerFace, FreedViewersAreHiddenAtOnceAndDestroyedLaterOnTheMainThread) {
    TWindowViewerFace::Settings quick;
    quick.freeTiming = {10ms, 2, 2};
    WallRig rig(gridLayout(4, 2), {}, {}, quick);
    QPointer<TWindowViewer> v(rig.viewers()[2]);
    rig.face().FreeViewer(v);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(v->isEnabled());
    EXPECT_TRUE(v->Freeing_b8p());
    EXPECT_EQ(rig.viewers().size(), 7u);
    EXPECT_TRUE(waitDelivering([&] { return v.isNull(); }, 5s));
    EXPECT_EQ(rig.face().destroyedViewers(), 1u);
    EXPECT_EQ(rig.face().destroyedOffMainThread(), 0u);
    EXPECT_EQ(rig.face().queuedForFreeing(), 0u);
}

TEST(ViewerFace, DefaultAgeKeepsAFreedViewerForSeconds) {
    WallRig rig(gridLayout(4, 2));
    QPointer<TWindowViewer> v(rig.viewers()[0]);
    rig.face().FreeViewer(v);
    EXPECT_FALSE(waitDelivering([&] { return v.isNull(); }, 1500ms));
    EXPECT_EQ(rig.face().queuedForFreeing(), 1u);
}  // the face destroys what is still queued

std::vector<TWindowViewer*> stackOf(const std::vector<TWindowViewer*>& some) {
    auto sorted = some;
    std::sort(sorted.begin(), sorted.end(),
              [](auto* a, auto* b) { return GetWindowZOrder(a) < GetWindowZOrder(b); });
    return sorted;
}

struct Step {
    std::string name;
    int which;  // of A, B, C (bottom to top)
    int16_t step;
    std::vector<int> after;  // bottom to top
};
class ResetsZOrder : public ::testing::TestWithParam<Step> {};

TEST_P(ResetsZOrder, OneStep) {
    WallRig rig(gridLayout(1, 1));
    std::vector<TWindowViewer*> abc;
    for (int i = 0; i < 3; ++i) abc.push_back(rig.face().Create_ManualViewer(0, {i * 10, 0, i * 10 + 50, 50}, false));
    ASSERT_EQ(stackOf(abc), abc);
    rig.face().ResetWindowZOrder(abc[static_cast<size_t>(GetParam().which)], GetParam().step);
    std::vector<TWindowViewer*> expected;
    for (int i : GetParam().after) expected.push_back(abc[static_cast<size_t>(i)]);
    EXPECT_EQ(stackOf(abc), expected);
    for (TWindowViewer* v : rig.viewers()) EXPECT_EQ(v->ZOrder_n32p(), GetWindowZOrder(v));
}

INSTANTIATE_TEST_SUITE_P(Steps, ResetsZOrder,
                         ::testing::Values(Step{"ToTop", 0, 0, {1, 2, 0}}, Step{"ToBottom", 2, -1, {2, 0, 1}},
                                           Step{"OneDown", 2, -2, {0, 2, 1}}, Step{"OneUp", 0, 1, {1, 0, 2}},
                                           Step{"UpAtTheTop", 2, 1, {0, 1, 2}}, Step{"FiveIsOneUp", 1, 5, {0, 2, 1}},
                                           Step{"MinusSevenIsOneDown", 1, -7, {1, 0, 2}}),
                         testsupport::RowName{});

TEST(ViewerFace, ShowAllByZOrderPutsEverySubViewerAboveItsParent) {
    WallRig rig(gridLayout(1, 1));
    TWindowViewer* a = rig.face().Create_ManualViewer(0, {0, 0, 500, 500}, false);
    TWindowViewer* b = rig.face().Create_ManualViewer(0, {100, 100, 600, 600}, false);
    TWindowViewer* inA = rig.face().Create_ViewerInViewer(a, {0, 0, 100, 100}, false);
    a->raise();  // a over b for now
    rig.face().RefreshAllViewerZOrder();
    b->SetZOrder_n32p(a->ZOrder_n32p() + 1);  // as a saved layout would have it
    rig.face().ShowAllViewerByZOrder();
    EXPECT_GT(GetWindowZOrder(b), GetWindowZOrder(a));
    EXPECT_EQ(inA->parentWidget(), a);
    EXPECT_TRUE(inA->isVisible());
    EXPECT_EQ(TWindowViewerFace::GetSubViewers(rig.viewers(), a->ID_u64p()), std::vector<TWindowViewer*>{inA});
}

TEST(ViewerFace, SplitJoinBandOverTheViewersAndLockedDrags) {
    WallRig rig(gridLayout(4, 2));
    rig.face().Do_SplitWindow(true, 2, 2);
    rig.face().Create_ManualViewer(0, {1000, 1000, 5000, 1500}, false);  // free viewers take no part
    rig.face().Begin_SplitJoint();
    for (TWindowViewer* v : rig.viewers()) EXPECT_TRUE(v->LockDrag_b8p());
    TRect band{1920, 540, 5760, 1620};
    EXPECT_EQ(rig.face().Update_SplitJoint_Rect(band), ESplitJoin::Grown);
    EXPECT_EQ(band, kWall);
    rig.face().End_SplitJoint();
    EXPECT_FALSE(rig.face().BeginSplitJoin_b8p());
    for (TWindowViewer* v : rig.viewers()) EXPECT_FALSE(v->LockDrag_b8p());
    // The grown band, freed and split again, joins the viewers under it.
    TRect top{1920, 100, 5760, 900};
    ASSERT_EQ(rig.face().Update_SplitJoint_Rect(top), ESplitJoin::Grown);
    rig.face().Do_SplitOrJoinWindow(false, nullptr, top, 1, 1, true);
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), (TRect{0, 0, 7680, 1080}));
    EXPECT_EQ(rig.viewers().size(), 4u);  // the joined one, the two bottom cells, the free viewer
}

TEST(ViewerFace, MoveAndResetFromFractions) {
    WallRig rig(gridLayout(2, 1));
    TWindowViewer* v = rig.viewers()[0];
    rig.face().MoveWindowViewer(v, {100, 100, 500, 300});
    EXPECT_EQ(v->BoundsRect(), (TRect{100, 100, 500, 300}));
    EXPECT_TRUE(v->Floating_b8p());
    TWindowViewer* free = rig.face().Create_ManualViewer(0, {960, 270, 1920, 810}, false);
    rig.face().ResetAllWindowViewer();
    EXPECT_EQ(free->BoundsRect(), (TRect{960, 270, 1920, 810}));
    EXPECT_EQ(rig.viewers()[0]->BoundsRect(), (TRect{0, 0, 1920, 1080}));  // back in its cell
}

}  // namespace
}  // namespace viewers
