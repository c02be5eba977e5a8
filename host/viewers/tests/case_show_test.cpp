// Saving the wall as a case, changing the wall, and laying the case again,
// through the real case file; and where a case's records land on this wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "host/core/start/host_paths.h"
#include "host/viewers/cases/case_layout.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/tests/case_wall.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using testing::kindOf;
using testing::started;

struct Seen {
    uint64_t parent;
    TRect split;
    TRect bounds;
    uint8_t kind;
    std::u16string text;
    bool operator==(const Seen&) const = default;
};

std::map<uint64_t, Seen> seenOnWall(TWindowViewerFace& face) {
    std::map<uint64_t, Seen> out;
    for (TWindowViewer* v : face.WindowViewerList_tp())
        out[v->ID_u64p()] = {v->ParentID_u64p(), v->WindowRect_Split_rp(), v->BoundsRect(), kindOf(*v),
                             v->PlayContext_prp().Host_pc16};
    return out;
}

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{parent " << s.parent << ", split " << s.split.Left << "," << s.split.Top << "," << s.split.Right << ","
        << s.split.Bottom << ", bounds " << s.bounds.Left << "," << s.bounds.Top << "," << s.bounds.Right << ","
        << s.bounds.Bottom << ", kind " << int(s.kind) << "}";
}

TEST(CaseShow, SavedCaseComesBackAfterTheWallChanged) {
    testing::WallRig rig(testing::gridLayout(4, 2));
    testing::addRememberedContents(rig.face());
    TWindowViewerFace& face = rig.face();
    face.Do_SplitWindow(true, 2, 2);
    ASSERT_EQ(rig.viewers().size(), 4u);
    ASSERT_TRUE(isStarted(rig.viewers()[0]->StartPlay_MediaFile(testing::scratchFile(rig.dir, "a.mp4"), false, true, 40, false)));
    ASSERT_TRUE(isStarted(rig.viewers()[1]->ShowPicture(testing::scratchFile(rig.dir, "b.png"), false)));
    ASSERT_TRUE(isStarted(rig.viewers()[3]->Start_WebViewer(u"http://127.0.0.1/wall", 0, true, 60, false)));
    TWindowViewer* free = face.Create_ManualViewer(0, {500, 300, 1700, 900}, false);
    ASSERT_NE(free, nullptr);
    TWindowViewer* inner = face.Create_ViewerInViewer(free, {100, 100, 400, 300}, false);
    ASSERT_NE(inner, nullptr);
    const auto saved = seenOnWall(face);

    const auto file = hostpaths::caseFile(rig.dir.path());
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    RPreviewCaseInfo info;
    info.Head_r.ID_u64 = 77;
    info.CaseName_pc16 = u"Morning";
    info.ViewerList_t = face.caseViewers();
    ASSERT_TRUE(set.AddCaseInfo(info));

    face.FreeAllViewers();
    face.Do_SplitWindow(true, 3, 3);
    ASSERT_EQ(rig.viewers().size(), 9u);

    TVideoPreviewCaseSet reloaded{file};
    reloaded.Refresh();
    const auto shown = reloaded.GetCaseInfo(77);
    ASSERT_NE(shown, nullptr);
    face.ShowPreviewCase(*shown, false);
    EXPECT_FALSE(face.CaseShowing_b8p());
    ASSERT_TRUE(testing::waitDelivering(
        [&] {
            return std::count_if(rig.viewers().begin(), rig.viewers().end(), [](auto* v) { return started(*v); }) == 3;
        },
        5s));
    EXPECT_EQ(seenOnWall(face), saved);
    EXPECT_EQ(face.GetWindowViewerByID(inner->ID_u64p())->ParentViewer_tp(), face.GetWindowViewerByID(free->ID_u64p()));
    EXPECT_EQ(rig.viewers()[3]->PlayContext_prp().Head_r.BakValue_u16, 60);
    EXPECT_EQ(rig.viewers()[0]->PlayContext_prp().Head_r.Volume_u8, 40);
}

TEST(CaseShow, AWebViewerIsTakenForTheFirstWebPageAndChangesItsPageAtOnce) {
    testing::WallRig rig(testing::gridLayout(2, 1));
    testing::addRememberedContents(rig.face());
    TWindowViewer* web = rig.viewers()[1];
    ASSERT_TRUE(isStarted(web->Start_WebViewer(u"http://127.0.0.1/old", 0, false, 30, false)));
    RPreviewCaseInfo info;
    for (uint64_t id : {50, 51}) {
        RPreviewCaseViewer r;
        r.ID_u64 = id;
        r.Playing_b8 = true;
        r.FRect_Split_r = r.FRect_Bounds_r = id == 50 ? RCoordinateRect{0, 0, 0.5, 1} : RCoordinateRect{0.5, 0, 1, 1};
        r.PlayContext_r.Head_r.PlayKind_r.MainKind_u8 = 2;
        r.PlayContext_r.Host_pc16 = id == 50 ? u"http://127.0.0.1/first" : u"http://127.0.0.1/second";
        info.ViewerList_t.push_back(r);
    }
    rig.face().ShowPreviewCase(info, false);
    ASSERT_EQ(rig.viewers().size(), 2u);
    EXPECT_EQ(rig.face().GetWindowViewerByID(50), web);
    EXPECT_TRUE(started(*web));  // not staggered: the page changes in place
    EXPECT_EQ(web->PlayContext_prp().Host_pc16, u"http://127.0.0.1/first");
    TWindowViewer* second = rig.face().GetWindowViewerByID(51);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->WaitCasePlay_b8p());
    ASSERT_TRUE(testing::waitDelivering([&] { return started(*second); }, 5s));
    EXPECT_EQ(second->PlayContext_prp().Host_pc16, u"http://127.0.0.1/second");
}

TEST(CaseShow, TemplateKeepsTheContentsOfTheViewersItTakesOver) {
    testing::WallRig rig(testing::gridLayout(2, 1));
    testing::addRememberedContents(rig.face());
    TWindowViewerFace& face = rig.face();
    ASSERT_TRUE(isStarted(rig.viewers()[0]->ShowPicture(testing::scratchFile(rig.dir, "p.png"), false)));
    RTemplate_SplitsPadInfo t;
    t.Splits.push_back({0, 11, false, {}, {0, 0, 0.5, 1}});
    t.Splits.push_back({0, 12, false, {}, {0.5, 0, 1, 0.5}});
    t.Splits.push_back({0, 13, false, {}, {0.5, 0.5, 1, 1}});
    face.ShowSplitsTemplate(t);
    ASSERT_EQ(rig.viewers().size(), 3u);
    EXPECT_EQ(rig.viewers()[0]->ID_u64p(), 11u);
    EXPECT_EQ(rig.viewers()[0]->WindowRect_Split_rp(), (TRect{0, 0, 1920, 1080}));
    EXPECT_EQ(rig.viewers()[2]->WindowRect_Split_rp(), (TRect{1921, 541, 3840, 1080}));
    EXPECT_EQ(kindOf(*rig.viewers()[0]), 1);
}

struct Conversion {
    const char* name;
    RCoordinateRect fractions;
    TRect pixels;
};
class CaseRectangle : public ::testing::TestWithParam<Conversion> {};

TEST_P(CaseRectangle, TruncatesAndSnapsToTheClientEdges) {
    EXPECT_EQ(caseRectToPixels(GetParam().fractions, {0, 0, 1920, 1080}), GetParam().pixels);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, CaseRectangle,
    ::testing::Values(Conversion{"NearTheEdgesSnapsOut", {0.0009, 0, 0.999, 1}, {0, 0, 1920, 1080}},
                      Conversion{"InsideTruncates", {0.25, 0.5, 0.5007, 0.75}, {480, 540, 961, 810}},
                      Conversion{"FourPixelsInStays", {0.0025, 0.004, 0.9975, 1}, {4, 4, 1915, 1080}},
                      Conversion{"NotANumberIsTheOrigin", {std::nan(""), 0, 1, 1}, {0, 0, 1920, 1080}}),
    testsupport::RowName{});

RPreviewCaseViewer record(uint64_t id, uint64_t parent, RCoordinateRect split, bool manual = false) {
    RPreviewCaseViewer r;
    r.ID_u64 = id;
    r.ParentID_u64 = parent;
    r.FRect_Split_r = split;
    r.FRect_Bounds_r = split;
    r.ManualCreate_b8 = manual;
    return r;
}

std::vector<uint64_t> idsOf(const std::vector<RPreviewCaseViewer>& records) {
    std::vector<uint64_t> out;
    for (const auto& r : records) out.push_back(r.ID_u64);
    return out;
}

TEST(CaseRecords, EmptyAndOrphanedRecordsLeaveTheCase) {
    std::vector<RPreviewCaseViewer> records{
        record(1, 0, {0, 0, 0.5, 1}),
        record(2, 0, {0.5, 0, 0.5002, 1}),       // under one pixel wide here
        record(3, 1, {0.1, 0.1, 0.2, 0.2}, true),  // its parent is in the case
        record(4, 9, {0.1, 0.1, 0.2, 0.2}, true),  // its parent is not
        record(5, 4, {0.1, 0.1, 0.2, 0.2}, true),  // child of an orphan
        record(6, ~0ULL, {0.5, 0, 1, 1}),
    };
    dropUnlayableRecords(records, {0, 0, 1920, 1080});
    EXPECT_EQ(idsOf(records), (std::vector<uint64_t>{1, 3, 6}));
}

TEST(CaseRecords, SplitCellsSnapToMonitorsAndKeepTheirSeam) {
    std::vector<RPreviewCaseViewer> records{record(1, 0, {0, 0, 0.4999, 1}), record(2, 0, {0.5001, 0, 1, 1}),
                                            record(3, 0, {0.2, 0.2, 0.6, 0.6}, true)};
    const std::vector<TRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    placeTopLevelRecords(records, {0, 0, 3840, 1080}, monitors, {0, 0});
    EXPECT_EQ(records[0].Rect_Split_r, (TRect{0, 0, 1920, 1080}));
    EXPECT_EQ(records[1].Rect_Split_r, (TRect{1921, 0, 3840, 1080}));
    EXPECT_EQ(records[1].Rect_Bounds_r, (TRect{1920, 0, 3840, 1080}));  // the seam is the cell's alone
    EXPECT_EQ(records[2].Rect_Split_r, (TRect{768, 216, 2304, 648}));  // a free viewer does not snap
}

}  // namespace
}  // namespace viewers
