// The case set over a real case file in a scratch folder.
#include <gtest/gtest.h>

#include <fstream>

#include "host/core/start/host_paths.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

// Builds a case whose fields differ from those of its neighbours, so a reload that loses or mixes
// up data shows in a comparison. Viewer ids come from the case id: case 3 with three viewers gets
// 300, 301 and 302.
RPreviewCaseInfo namedCase(uint64_t id, std::u16string name, size_t viewers) {
    RPreviewCaseInfo c;
    c.Head_r.ID_u64 = id;
    c.Head_r.PlanEnabled_ab8[1] = true;
    c.Head_r.Plans_au32[1] = 8 * 3600;
    c.CaseName_pc16 = std::move(name);
    c.TitleIDs_pu8 = {static_cast<uint32_t>(id)};
    for (size_t i = 0; i < viewers; ++i) {
        RPreviewCaseViewer v;
        v.ID_u64 = id * 100 + i;
        v.FRect_Split_r = {0, 0, 0.5, 0.5};
        // Adding to a char16_t gives an int, hence the cast back. Viewer 0 plays /video/a, viewer
        // 1 plays /video/b.
        v.PlayContext_r.Host_pc16 = u"/video/" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        c.ViewerList_t.push_back(v);
    }
    return c;
}

// Keeps the list order, so comparing the result checks the order of the cases as well as their
// presence.
std::vector<uint64_t> ids(const TVideoPreviewCaseSet& set) {
    std::vector<uint64_t> out;
    for (const auto& c : set.CaseInfoList()) out.push_back(c->Head_r.ID_u64);
    return out;
}

class CaseSet : public ::testing::Test {
protected:
    // Must stay declared before the file path, whose initializer reads this folder's path.
    testsupport::ScratchDir dir;
    std::filesystem::path file = hostpaths::caseFile(dir.path());
};

TEST_F(CaseSet, MissingFileGivesEmptySetCreatesFolderAndFiresRefresh) {
    TVideoPreviewCaseSet set{file};
    int refreshed = 0;
    set.OnPreviewcaseSetRefreshEvent_fm = [&] { ++refreshed; };
    set.Refresh();
    EXPECT_TRUE(set.CaseInfoList().empty());
    EXPECT_TRUE(std::filesystem::is_directory(set.CaseSetPath_s16p()));
    EXPECT_EQ(refreshed, 1);
}

TEST_F(CaseSet, AddedCasesComeBackAfterReload) {
    TVideoPreviewCaseSet set{file};
    int toQfw = 0;
    // Each successful add fires this once, so three adds give 3.
    set.RefreshToQFW = [&] { ++toQfw; };
    set.Refresh();
    ASSERT_TRUE(set.AddCaseInfo(namedCase(1, u"One", 2)));
    ASSERT_TRUE(set.AddCaseInfo(namedCase(2, u"Two", 0)));
    ASSERT_TRUE(set.AddCaseInfo(namedCase(3, u"Three", 3)));
    EXPECT_EQ(toQfw, 3);

    TVideoPreviewCaseSet reloaded{file};
    reloaded.Refresh();
    ASSERT_EQ(ids(reloaded), (std::vector<uint64_t>{1, 2, 3}));
    // Both sides are dereferenced, so the cases are compared by value; the two sets hold separate
    // objects.
    for (uint64_t id : {1, 2, 3}) EXPECT_EQ(*reloaded.GetCaseInfo(id), *set.GetCaseInfo(id)) << id;
    EXPECT_EQ(reloaded.GetCaseInfo(4), nullptr);
    // Only the file itself: the temporary file of each save was renamed away.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(set.CaseSetPath_s16p()), {}), 1);
}

// Cases are deleted by list index, while thumbnails are named by case id. Index 1 of {1, 2, 3} is
// case 2, so 2.bmp goes with it. Index 0 of the remaining {1, 3} is case 1, which leaves {3};
// index 1 is then past the end and is refused, as is -1.
TEST_F(CaseSet, DeleteRemovesCaseAndThumbnailAndSaves) {
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    for (uint64_t id : {1, 2, 3}) ASSERT_TRUE(set.AddCaseInfo(namedCase(id, u"Case", 1)));
    std::ofstream(set.ThumbnailFile(2)) << "BM";
    ASSERT_TRUE(std::filesystem::exists(set.CaseSetPath_s16p() / "2.bmp"));
    int toQfw = 0;
    set.RefreshToQFW = [&] { ++toQfw; };

    // The second argument decides whether RefreshToQFW fires: the count stays 0 here and becomes 1
    // after the delete that passes true.
    EXPECT_TRUE(set.DeleteCaseInfo(1, false));
    EXPECT_EQ(toQfw, 0);
    EXPECT_FALSE(std::filesystem::exists(set.ThumbnailFile(2)));
    EXPECT_TRUE(set.DeleteCaseInfo(0, true));  // no thumbnail: still deleted
    EXPECT_EQ(toQfw, 1);
    EXPECT_FALSE(set.DeleteCaseInfo(1, true));
    EXPECT_FALSE(set.DeleteCaseInfo(-1, true));

    TVideoPreviewCaseSet reloaded{file};
    reloaded.Refresh();
    EXPECT_EQ(ids(reloaded), (std::vector<uint64_t>{3}));
}

TEST_F(CaseSet, ChangedCaseIsKeptBySave) {
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    ASSERT_TRUE(set.AddCaseInfo(namedCase(1, u"Old", 1)));
    // The edits go straight into the object the set holds, so SaveCases has nothing else to be
    // told; without that call the file would keep the old name.
    set.GetCaseInfo(1)->CaseName_pc16 = u"New";
    set.GetCaseInfo(1)->Head_r.CycleTime_u16 = 30;
    ASSERT_TRUE(set.SaveCases());
    TVideoPreviewCaseSet reloaded{file};
    reloaded.Refresh();
    ASSERT_NE(reloaded.GetCaseInfo(1), nullptr);
    EXPECT_EQ(reloaded.GetCaseInfo(1)->CaseName_pc16, u"New");
    EXPECT_EQ(reloaded.GetCaseInfo(1)->Head_r.CycleTime_u16, 30);
}

TEST_F(CaseSet, ReloadLeavesEarlierReadersTheirCases) {
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    ASSERT_TRUE(set.AddCaseInfo(namedCase(1, u"One", 1)));
    // The held pointer shares ownership of the case, so it stays readable after the refresh has
    // emptied the list.
    const auto held = set.GetCaseInfo(1);
    std::filesystem::remove(file);
    set.Refresh();
    EXPECT_TRUE(set.CaseInfoList().empty());
    EXPECT_EQ(held->CaseName_pc16, u"One");
}

TEST_F(CaseSet, ReplacedCaseIsSavedAndEarlierReadersKeepTheOldOne) {
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    ASSERT_TRUE(set.AddCaseInfo(namedCase(1, u"One", 1)));
    const auto held = set.GetCaseInfo(1);
    // Works on a copy, since a change through the held pointer would alter the set's own object
    // and prove nothing about the replacing.
    RPreviewCaseInfo changed = *held;
    changed.Head_r.CycleTime_u16 = 99;
    ASSERT_TRUE(set.ReplaceCaseInfo(changed));
    EXPECT_EQ(held->Head_r.CycleTime_u16, 0);
    EXPECT_EQ(set.GetCaseInfo(1)->Head_r.CycleTime_u16, 99);
    // Replacing needs a case with the same id in the set. Id 2 is not there, so the call fails,
    // and the reload shows that it was not added either.
    changed.Head_r.ID_u64 = 2;
    EXPECT_FALSE(set.ReplaceCaseInfo(changed));
    TVideoPreviewCaseSet reloaded{file};
    reloaded.Refresh();
    ASSERT_EQ(ids(reloaded), (std::vector<uint64_t>{1}));
    EXPECT_EQ(reloaded.GetCaseInfo(1)->Head_r.CycleTime_u16, 99);
}

TEST_F(CaseSet, DamagedFileIsKeptUntilTheNextSave) {
    // An ofstream creates no folders, so the parent has to exist before the file is written.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "not a case file";
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    EXPECT_TRUE(set.CaseInfoList().empty());
    // The text written above is 15 bytes long; the same size afterwards shows that the refresh did
    // not overwrite what it could not read.
    EXPECT_EQ(std::filesystem::file_size(file), 15u);
}

}  // namespace
}  // namespace viewers
