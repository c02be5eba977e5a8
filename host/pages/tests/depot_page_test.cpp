/*
 * Runs the material depot page on a real depot manager in scratch folders, with files copied,
 * replaced, dropped and deleted for real. The page's questions and notices are answered by the
 * fixture, so no dialog opens, and each copy step the page reports is recorded. A test shows a
 * kind, picks source rows and starts the copy, then waits for a certain step and compares the
 * folder and the depot list with what should be there. Steps pile up over a whole test, so their
 * order can be checked afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QMimeData>

#include "common/config/language_manager.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/devices/drag_controler.h"
#include "host/pages/depot_page.h"
#include "testsupport/language_tree.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using pages::RCopyFileMsgInfo;

// A fixed seed gives the same bytes on each run, and random content makes a lost, repeated or
// swapped block show up in the comparison.
std::vector<char> randomBytes(size_t size, uint32_t seed) {
    std::vector<char> bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// Makes the parent folders too, which is how Ext comes to exist. The stream is a temporary, so the
// file is closed when the statement ends.
void writeFile(const fs::path& path, const std::vector<char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty.
std::vector<char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at the folder itself, not into its subfolders.
bool anyTempIn(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".temp") return true;
    return false;
}

// Tests set answer to choose the reply to the page's questions, and onStep to act in the middle of
// a copy.
class DepotPage : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        depot = std::make_unique<TMaterialDepotManager>(TMaterialDepotManager::Settings{host.path()});
        videoFolder = depot->GetMaterialDepotPath(0);
        page = std::make_unique<pages::TMaterialDepotPage>(*depot, nullptr);
        page->resize(800, 600);
        page->Ask = [this](const QString&, const QString&) {
            ++questions;
            return answer;
        };
        page->Tell = [this](const QString&, const QString& text) { notices.push_back(text); };
        // The step is recorded before onStep runs, so a hook already finds it in steps.
        page->OnCopyStep = [this](const RCopyFileMsgInfo& info) {
            steps.push_back(info);
            if (onStep) onStep(info);
        };
    }
    // The page goes before the depot it works on. Both go before the recordings that the page's
    // callbacks write to, which plain member destruction would take first, being declared later.
    void TearDown() override {
        page.reset();
        depot.reset();
    }

    // Shows the video page and double-clicks the source row of the name.
    void copyByDoubleClick(const std::string& name) {
        page->ShowKind(pages::kDepotVideo, sources.path());
        auto& list = page->SourceList();
        const int row = list.FindBySubItem(0, QString::fromStdString(name));
        ASSERT_GE(row, 0) << name;
        list.SetItemIndex(row);
        page->MaterialFiles_VI_ListView_tcDblClick();
    }
    bool stepSeen(int32_t command) const {
        for (const auto& step : steps)
            if (step.Command_n32 == command) return true;
        return false;
    }
    // Steps from earlier copies in the same test count as well, since steps is not cleared in
    // between.
    bool waitStep(int32_t command) {
        return testsupport::waitDelivering([&] { return stepSeen(command); }, 20s);
    }
    // Gives -1 when the name is not in the list.
    int depotRow(const std::string& name) { return page->DepotList().FindBySubItem(0, QString::fromStdString(name)); }

    testsupport::ScratchDir host;
    testsupport::ScratchDir sources;
    std::unique_ptr<TMaterialDepotManager> depot;
    std::unique_ptr<pages::TMaterialDepotPage> page;
    fs::path videoFolder;
    bool answer = true;
    int questions = 0;
    std::vector<QString> notices;
    std::vector<RCopyFileMsgInfo> steps;
    std::function<void(const RCopyFileMsgInfo&)> onStep;
};

// The page is given its size after it is made, as the panel's page it covers:
// every list fills the page's width, source and depot lists the height above
// the progress row, and the file name and path columns say what they hold.
TEST_F(DepotPage, ListsFillThePageAndTheirColumnsAreCaptioned) {
    testsupport::LanguageTree tree;
    TLanguageManager language(tree.path(), [] { return 1033u; });
    // A second page on the same depot, as the fixture's own has no language to take captions from.
    pages::TMaterialDepotPage captioned(*depot, &language);
    captioned.resize(748, 620);
    captioned.show();
    for (const auto kind : {pages::kDepotVideo, pages::kDepotPicture, pages::kDepotOffice}) {
        captioned.ShowKind(kind, sources.path());
        // Of the height of 620, 40 go to the progress row; the other 580 are shared as 290 for
        // each list, and the buttons start at 580.
        const QRect source = captioned.SourceList().geometry(), stored = captioned.DepotList().geometry();
        EXPECT_EQ(source, QRect(0, 0, 748, 290)) << kind;
        EXPECT_EQ(stored, QRect(0, 290, 748, 290)) << kind;
        for (panel::TListView* list : {&captioned.SourceList(), &captioned.DepotList()}) {
            EXPECT_TRUE(list->isVisible());
            // The test tree's texts spell out language and text number, so the caption tells which
            // text was looked up.
            EXPECT_EQ(list->headerItem()->text(1), "1033:1980") << kind;
            EXPECT_EQ(list->headerItem()->text(2), "1033:1981") << kind;
            EXPECT_GT(list->columnWidth(0), 0) << "the check boxes show";
        }
    }
    EXPECT_EQ(captioned.MaterialDepot_Delete_Button_tc().geometry().top(), 580);
}

TEST_F(DepotPage, CopyEqualsItsSourceAndProgressRisesToItsKibSize) {
    const auto bytes = randomBytes(20 * 1024 * 1024, 7);
    writeFile(sources.path() / "clip.mp4", bytes);
    copyByDoubleClick("clip.mp4");
    // Looked at before any event is delivered, so the row must come from the double-click itself.
    // While it waits it has a third field, 0, and the waiting colour.
    const int queued = depotRow("clip.mp4");
    ASSERT_GE(queued, 0);
    EXPECT_EQ(page->DepotList().SubItems(queued).value(2), "0");
    EXPECT_EQ(page->DepotList().ItemColor(queued), pages::TMaterialDepotPage::kWaitingColor);
    ASSERT_TRUE(waitStep(pages::kCopyDone));

    EXPECT_EQ(readFile(videoFolder / "clip.mp4"), bytes);
    EXPECT_FALSE(anyTempIn(videoFolder));
    // Starts at -1 so that a first progress of 0 still counts as a rise.
    int64_t last = -1;
    int64_t range = 0;
    for (const auto& step : steps) {
        // The same field holds the bar's range in the show step and the position in a progress
        // step, both in KiB: 20 MiB make 20480.
        if (step.Command_n32 == pages::kCopyShowFile) range = step.Position_n32;
        if (step.Command_n32 != pages::kCopyProgress) continue;
        EXPECT_GT(step.Position_n32, last);
        last = step.Position_n32;
    }
    EXPECT_EQ(range, 20 * 1024);
    EXPECT_EQ(last, 20 * 1024);
    const int row = depotRow("clip.mp4");
    ASSERT_GE(row, 0);
    // Name and path are left; the third field of a waiting row is gone once the copy is done.
    EXPECT_EQ(page->DepotList().SubItems(row),
              (QStringList{"clip.mp4", QString::fromStdString((videoFolder / "clip.mp4").string())}));
    EXPECT_EQ(page->DepotList().ItemColor(row), page->DepotList().Color());
    ASSERT_TRUE(waitStep(pages::kCopyHide));
    // The page itself is not shown, so isVisible() would be false in either case; isVisibleTo()
    // asks about the bar alone.
    EXPECT_FALSE(page->CopyingFile_ProgressBar_tc().isVisibleTo(page.get()));
}

TEST_F(DepotPage, ExistingDepotFileIsReplacedOnlyOnceConfirmed) {
    writeFile(videoFolder / "clip.mp4", {'o', 'l', 'd'});
    // Five bytes over 3 MiB, so the file does not end on a whole KiB and its short tail must be
    // copied too.
    const auto fresh = randomBytes(3 * 1024 * 1024 + 5, 9);
    writeFile(sources.path() / "clip.mp4", fresh);
    // The depot finds its files in the background. The page has to know of the old file before the
    // copy, or there would be nothing to ask about.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto list = depot->GetMaterialFileList(0);
            return list && list->size() == 1;
        },
        20s));

    answer = false;
    copyByDoubleClick("clip.mp4");
    EXPECT_EQ(questions, 1);
    ASSERT_GE(depotRow("clip.mp4"), 0);
    // Two fields mean a stored file: the refused copy did not turn the row into a waiting one.
    EXPECT_EQ(page->DepotList().SubItems(depotRow("clip.mp4")).size(), 2);
    // Gives a wrongly started copy 300 ms to report itself before its absence is believed.
    EXPECT_FALSE(testsupport::waitDelivering([&] { return !steps.empty(); }, 300ms));
    EXPECT_EQ(readFile(videoFolder / "clip.mp4"), (std::vector<char>{'o', 'l', 'd'}));

    answer = true;
    copyByDoubleClick("clip.mp4");
    EXPECT_EQ(questions, 2);
    // The row of the old file is used again, not joined by a second one with the same name.
    EXPECT_EQ(page->DepotList().Count(), 1);
    ASSERT_TRUE(waitStep(pages::kCopyDone));
    EXPECT_EQ(readFile(videoFolder / "clip.mp4"), fresh);
    EXPECT_FALSE(anyTempIn(videoFolder));
}

// An empty source counts as lost just like one that has vanished: both end in a dropped row.
struct LostSourceCase {
    const char* name;
    size_t size;
    bool removedBeforeCopy;
};

class LostSource : public DepotPage, public ::testing::WithParamInterface<LostSourceCase> {};

TEST_P(LostSource, LosesItsRowAndLeavesNoTemporaryFile) {
    const auto& c = GetParam();
    writeFile(sources.path() / "clip.mp4", randomBytes(c.size, 3));
    // The list is filled while the file still exists, so that there is a row to double-click after
    // the removal.
    page->ShowKind(pages::kDepotVideo, sources.path());
    const int row = page->SourceList().FindBySubItem(0, "clip.mp4");
    ASSERT_GE(row, 0);
    // The list still shows a file that is gone by the time of the double-click.
    if (c.removedBeforeCopy) fs::remove(sources.path() / "clip.mp4");
    page->SourceList().SetItemIndex(row);
    page->MaterialFiles_VI_ListView_tcDblClick();
    // The row is queued first in both cases; it is the copy that finds the source wanting and
    // drops it.
    ASSERT_GE(depotRow("clip.mp4"), 0);
    ASSERT_TRUE(waitStep(pages::kCopyDropRow));
    EXPECT_EQ(depotRow("clip.mp4"), -1);
    EXPECT_FALSE(stepSeen(pages::kCopyDone));
    EXPECT_FALSE(fs::exists(videoFolder / "clip.mp4"));
    EXPECT_FALSE(anyTempIn(videoFolder));
}

INSTANTIATE_TEST_SUITE_P(Sources, LostSource,
                         ::testing::Values(LostSourceCase{"Empty", 0, false},
                                           LostSourceCase{"Vanished", 4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepotPage, RowInCopySurvivesADeleteAndAWaitingRowIsOnlyRemoved) {
    // Large enough for the copy to be still running when the delete arrives.
    writeFile(sources.path() / "big.mp4", randomBytes(64 * 1024 * 1024, 1));
    writeFile(sources.path() / "next.mp4", randomBytes(1024 * 1024, 2));
    page->ShowKind(pages::kDepotVideo, sources.path());
    auto& src = page->SourceList();
    for (int row = 0; row < src.Count(); ++row) src.SetChecked(row, true);
    bool deleted = false;
    onStep = [&](const RCopyFileMsgInfo& info) {
        // Acts on the first started step alone. The flag is set before the delete is pressed, so
        // steps reported during it do not start another.
        if (info.Command_n32 != pages::kCopyStarted || deleted) return;
        deleted = true;
        auto& list = page->DepotList();
        for (int row = 0; row < list.Count(); ++row) list.SetChecked(row, true);
        page->MaterialDepot_Delete_Button_tcClick();
    };
    page->MaterialFiles_VI_ListView_tcDblClick();
    ASSERT_EQ(page->DepotList().Count(), 2);
    ASSERT_TRUE(waitStep(pages::kCopyDone));
    // One notice, for the row in copy; the waiting row goes without one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].contains("(big.mp4)"));
    EXPECT_EQ(page->DepotList().Count(), 1);
    EXPECT_GE(depotRow("big.mp4"), 0);
    EXPECT_EQ(depotRow("next.mp4"), -1);
    EXPECT_TRUE(fs::exists(videoFolder / "big.mp4"));
    // The hide step ends the whole queue, so after it a missing next.mp4 means that it was skipped
    // and not just late.
    ASSERT_TRUE(waitStep(pages::kCopyHide));
    EXPECT_FALSE(fs::exists(videoFolder / "next.mp4"));
}

TEST_F(DepotPage, DeleteOfAStoredFileTakesItsCompanionsAndOnlyWhenConfirmed) {
    writeFile(videoFolder / "clip.mp4", {'v'});
    // Companions lie in Ext under the full file name plus their own ending: clip.mp4.bmp and
    // clip.mp4.txt.
    writeFile(videoFolder / "Ext" / "clip.mp4.bmp", {'b'});
    writeFile(videoFolder / "Ext" / "clip.mp4.txt", {'t'});
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // The count stays 1 because the files in Ext are not listed as material.
            const auto list = depot->GetMaterialFileList(0);
            return list && list->size() == 1;
        },
        20s));
    page->ShowKind(pages::kDepotVideo, sources.path());
    ASSERT_EQ(page->DepotList().Count(), 1);
    // No box is checked here, so the delete works on the selected row.
    page->DepotList().SetItemIndex(0);
    answer = false;
    page->MaterialDepot_Delete_Button_tcClick();
    EXPECT_EQ(page->DepotList().Count(), 1);
    EXPECT_TRUE(fs::exists(videoFolder / "clip.mp4"));
    // The selection outlasts the refusal, so the second press meets the same row.
    answer = true;
    page->MaterialDepot_Delete_Button_tcClick();
    EXPECT_EQ(page->DepotList().Count(), 0);
    EXPECT_FALSE(fs::exists(videoFolder / "clip.mp4"));
    EXPECT_FALSE(fs::exists(videoFolder / "Ext" / "clip.mp4.bmp"));
    EXPECT_FALSE(fs::exists(videoFolder / "Ext" / "clip.mp4.txt"));
}

}  // namespace

namespace {

// A drag as the host's drag object carries it: the source's object name.
struct DropCase {
    const char* name;
    const char* sourceName;      // carried by the drag; nullptr: no such data
    bool onShownList;            // dropped on the video depot list, else on the picture one
    bool copies;
};
class DropOnDepot : public DepotPage, public ::testing::WithParamInterface<DropCase> {};

// Sends the drop even after a refused enter, which Qt would not do in a real drag, so the page's
// drop handling has to refuse by itself. sendEvent returns after the event is handled, so data on
// the stack lives long enough. The result is whether the enter was accepted.
bool deliverDrag(QWidget& target, const char* sourceName, bool drop) {
    QMimeData data;
    if (sourceName) data.setData(kDragControlMimeType, QByteArray(sourceName));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    const bool accepted = enter.isAccepted();
    if (drop) {
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
    return accepted;
}

TEST_P(DropOnDepot, CopiesOnlyRowsOfTheShownSourceList) {
    const auto c = GetParam();
    writeFile(sources.path() / "clip.mp4", randomBytes(4096, 3));
    page->ShowKind(pages::kDepotVideo, sources.path());
    auto& list = page->SourceList();
    // Checked, so that the drop has a row to copy; the drag carries a control's name and no files.
    list.SetChecked(list.FindBySubItem(0, "clip.mp4"), true);
    auto& target = c.onShownList ? page->MaterialDepot_Video_ListView_tc() : page->MaterialDepot_Image_ListView_tc();
    // List views take drags on their viewport, not on the outer widget.
    EXPECT_EQ(deliverDrag(*target.viewport(), c.sourceName, true), c.copies);
    // The row must be there as soon as the drop returns; the copy itself follows later.
    EXPECT_EQ(depotRow("clip.mp4") >= 0, c.copies);
    if (!c.copies) return;
    ASSERT_TRUE(waitStep(pages::kCopyDone));
    EXPECT_EQ(readFile(videoFolder / "clip.mp4"), readFile(sources.path() / "clip.mp4"));
}

// With the video kind shown, the source must be the list of that kind and the target its own depot
// list. The office list's name is refused even on the right target, and the right name is refused
// on the hidden picture list.
INSTANTIATE_TEST_SUITE_P(
    Drags, DropOnDepot,
    ::testing::Values(DropCase{"FromTheSourceList", "MaterialFiles_VI_ListView_tc", true, true},
                      DropCase{"FromTheOfficeSources", "MaterialFiles_Office_ListView_tc", true, false},
                      DropCase{"FromAnotherControl", "MediaFiles_ObjectViewScrollBox_tc", true, false},
                      DropCase{"WithoutASource", nullptr, true, false},
                      DropCase{"OnAHiddenDepotList", "MaterialFiles_VI_ListView_tc", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
