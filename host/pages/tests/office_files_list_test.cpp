/*
 * Tests the office page's file list in two ways. Two tests write files into a scratch depot, let a
 * sync object fill a list view from that folder, and poll the list until it shows the expected
 * rows or twenty seconds pass. The sync object is declared after the depot and the list it is
 * given, so it is destroyed before them. The parameterised test needs no folder: it builds one row
 * by hand and checks what officeOpenOf makes of the selection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/depot/material_depot_manager.h"
#include "host/pages/office_files_list.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Caption, file name, path: as the office page's list has them.
void addColumns(panel::TListView& list) {
    for (int width : {0, 200, 300}) list.AddColumn({}, width);
}

// Maps file name to group, so a comparison ignores the order of the rows. If two rows had the same
// name, the later one's group would stand.
std::map<std::string, int> rowsOf(const panel::TListView& list) {
    std::map<std::string, int> rows;
    for (int row = 0; row < list.Count(); ++row) rows[list.SubItems(row).value(0).toStdString()] = list.GroupID(row);
    return rows;
}

TEST(OfficeFilesList, FollowsTheOfficeFolderGroupedByExtension) {
    testsupport::widgetApp();
    testsupport::ScratchDir host;
    TMaterialDepotManager depot(TMaterialDepotManager::Settings{host.path(), 200ms});
    const auto folder = depot.GetMaterialDepotPath(2);
    // The upper-case extension must still match its group. "~$b.docx" and "e.txt" have no entry in
    // the expected map, so the comparison fails for as long as either is listed.
    for (const char* name : {"a.PPSX", "b.docx", "c.xlsm", "d.ppt", "~$b.docx", "e.txt"})
        std::ofstream(folder / name) << "x";
    panel::TListView list;
    addColumns(list);
    pages::TOfficeFilesList sync(depot, list, 50ms);
    const std::map<std::string, int> all = {{"a.PPSX", 0}, {"b.docx", 1}, {"c.xlsm", 2}, {"d.ppt", 0}};
    EXPECT_TRUE(testsupport::waitDelivering([&] { return rowsOf(list) == all; }, 20s)) << list.Count();

    fs::remove(folder / "b.docx");
    auto rest = all;
    rest.erase("b.docx");
    EXPECT_TRUE(testsupport::waitDelivering([&] { return rowsOf(list) == rest; }, 20s)) << list.Count();
}

// The rows top to bottom: the list shows its groups, PPT, Word, Excel, each
// in name order, new files taking their group's place.
std::vector<std::string> shownOrder(const panel::TListView& list) {
    // Pairs the drawn top edge with the name, so the sort gives the order on screen and not the
    // order of the row indexes.
    std::vector<std::pair<int, std::string>> rows;
    for (int row = 0; row < list.Count(); ++row)
        rows.emplace_back(list.visualItemRect(list.topLevelItem(row)).top(), list.SubItems(row).value(0).toStdString());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.second);
    return names;
}

TEST(OfficeFilesList, ShowsItsGroupsTogether) {
    testsupport::widgetApp();
    testsupport::ScratchDir host;
    TMaterialDepotManager depot(TMaterialDepotManager::Settings{host.path(), 200ms});
    const auto folder = depot.GetMaterialDepotPath(2);
    for (const char* name : {"a.xlsx", "b.ppt", "c.docx", "d.pptx", "e.xls"}) std::ofstream(folder / name) << "x";
    panel::TListView list;
    addColumns(list);
    // The list gets a size and is shown because shownOrder reads drawn positions.
    list.resize(500, 400);
    list.show();
    pages::TOfficeFilesList sync(depot, list, 50ms);
    const std::vector<std::string> first = {"b.ppt", "d.pptx", "c.docx", "a.xlsx", "e.xls"};
    EXPECT_TRUE(testsupport::waitDelivering([&] { return shownOrder(list) == first; }, 20s));
    EXPECT_TRUE(list.GroupView());
    // By name alone "0.doc" would come first of all; within the groups it belongs after "d.pptx"
    // and before "c.docx".
    std::ofstream(folder / "0.doc") << "x";
    const std::vector<std::string> then = {"b.ppt", "d.pptx", "0.doc", "c.docx", "a.xlsx", "e.xls"};
    EXPECT_TRUE(testsupport::waitDelivering([&] { return shownOrder(list) == then; }, 20s));
}

// A type of 0 means that no open is expected. In the other cases the type is the group plus 2, and
// readOnly is set just for group 1 while Word plays.
struct OpenCase {
    const char* name;
    int group;
    bool wordPlays;
    uint8_t type;
    bool readOnly;
};

class OfficeOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OfficeOpen, OpensItsGroupsTypeReadOnlyOnlyForAPlayingWordFile) {
    const auto& c = GetParam();
    testsupport::widgetApp();
    panel::TListView list;
    addColumns(list);
    const int row = list.AddItem();
    list.SetSubItems(row, {"f", "/depot/Office/f"});
    list.SetGroupID(row, c.group);
    EXPECT_FALSE(pages::officeOpenOf(list, {}));  // nothing selected
    list.SetItemIndex(row);
    std::u16string asked;
    const auto open = pages::officeOpenOf(list, [&](const std::u16string& file) {
        asked = file;
        return c.wordPlays;
    });
    ASSERT_EQ(open.has_value(), c.type != 0);
    // Groups 3 and -1 end here, since an empty optional must not be dereferenced.
    if (!open) return;
    EXPECT_EQ(open->OfficeFileType_u8, c.type);
    EXPECT_EQ(open->File, u"/depot/Office/f");
    EXPECT_EQ(open->ReadOnly, c.readOnly);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeOpen,
                         ::testing::Values(OpenCase{"PowerPointWhilePlaying", 0, true, 2, false},
                                           OpenCase{"WordNotPlaying", 1, false, 3, false},
                                           OpenCase{"WordPlaying", 1, true, 3, true},
                                           OpenCase{"ExcelWhilePlaying", 2, true, 4, false},
                                           OpenCase{"GroupPastExcel", 3, false, 0, false},
                                           OpenCase{"NegativeGroup", -1, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
