/*
 * Drives TListView through its own calls, its header's signal and simulated mouse events, then
 * checks both the stored rows and the painted pixels. Many tests share one scheme: fill gives each
 * row a number and derives its check, colour and group from it, and numberOf reads that number
 * back from the row's name. A row can therefore be checked against expectedOf wherever sorting has
 * moved it. Row areas are in the list's own coordinates, while mouse events go to its viewport, so
 * the drag test converts between them.
 */
#include "host/panel/kit/list_view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>

#include <map>
#include <vector>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TListView;

constexpr int32_t kYellow = 0x0000FFFF;  // a copy running, 0x00BBGGRR
constexpr int32_t kRed = 0x000000FF;     // a copy waiting
constexpr int32_t kWhite = 0x00FFFFFF;

// What row n must still carry after any sorting, worked out from n alone.
struct Expected {
    bool checked;
    int32_t color;
    int group;
};

// Row n: every third checked, every seventh yellow, every eleventh red.
Expected expectedOf(int n) {
    // Seven is tested first, so a number divisible by both is yellow: 0, 77 and 154. 198 is 11
    // times 18 and red, 196 is 7 times 28 and yellow.
    const int32_t color = n % 7 == 0 ? kYellow : n % 11 == 0 ? kRed : kWhite;
    return {n % 3 == 0, color, n % 4};
}

// Builds the columns and then the rows, in ascending file number. Column 0 has no text of its own:
// sub-item 0 is the name in column 1, and sub-item 1 the path.
void fill(TListView& list, int rows) {
    list.AddColumn("", 30);
    list.AddColumn("name", 120);
    list.AddColumn("path", 200);
    list.SetCheckBoxes(true);
    list.SetColor(kWhite);
    for (int n = 0; n < rows; ++n) {
        const int row = list.AddItem();
        // Names are padded to three digits, so sorting them as text gives number order: file009
        // comes before file010. The paths are not padded and would sort differently.
        list.SetSubItems(row, {QString("file%1").arg(n, 3, 10, QChar('0')), QString("/depot/%1").arg(n)});
        const Expected e = expectedOf(n);
        list.SetChecked(row, e.checked);
        // White rows get no colour of their own, which also tests that ItemColor falls back to the
        // list's colour.
        if (e.color != kWhite) list.SetItemColor(row, e.color);
        list.SetGroupID(row, e.group);
    }
}

// Skips the four letters of "file", so "file012" gives 12. The row must exist and have a name.
int numberOf(const TListView& list, int row) { return list.SubItems(row)[0].mid(4).toInt(); }

TEST(ListView, SortedTwoHundredRowsKeepTheirChecksAndColours) {
    testsupport::widgetApp();
    TListView list;
    list.resize(400, 600);
    fill(list, 200);
    // Descending order puts file 199 - r in row r, which the two end rows below confirm.
    list.SortByColumn(1, Qt::DescendingOrder);
    ASSERT_EQ(list.Count(), 200);
    EXPECT_EQ(numberOf(list, 0), 199);
    EXPECT_EQ(numberOf(list, 199), 0);
    for (int row = 0; row < 200; ++row) {
        const int n = numberOf(list, row);
        const Expected e = expectedOf(n);
        EXPECT_EQ(list.Checked(row), e.checked) << "file " << n;
        EXPECT_EQ(list.ItemColor(row), e.color) << "file " << n;
        EXPECT_EQ(list.SubItems(row)[1], QString("/depot/%1").arg(n));
    }
    // And so they are painted: among the first rows 198 is red and 196 yellow.
    list.show();
    // The grab covers the whole list, header included, so RowRect can be used on it without
    // conversion.
    const QImage image = list.grab().toImage();
    for (int row = 0; row < 10; ++row) {
        const QRect r = list.RowRect(row);
        // Sampled close to the right end, away from the text, so that the pixel is the row's
        // background.
        const QColor got = image.pixelColor(r.right() - 5, r.center().y());
        EXPECT_EQ(panel::tColorFromQColor(got), list.ItemColor(row)) << "row " << row << " file " << numberOf(list, row);
    }
}

TEST(ListView, SortingByGroupsKeepsTheGroupsInOrder) {
    testsupport::widgetApp();
    TListView list;
    fill(list, 40);
    // Groups are n % 4, ten rows in each. Descending, group 1 runs 37, 33 and so on down to 1, but
    // still comes after group 0.
    list.SetGroupView(true);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        list.SortByColumn(1, order);
        for (int row = 1; row < list.Count(); ++row) {
            // Comparing neighbours is enough: if no group is lower than the one before it, the
            // whole list is in group order.
            ASSERT_LE(list.GroupID(row - 1), list.GroupID(row)) << "row " << row;
            if (list.GroupID(row - 1) == list.GroupID(row)) {
                EXPECT_EQ(numberOf(list, row - 1) < numberOf(list, row), order == Qt::AscendingOrder);
            }
        }
    }
}

TEST(ListView, AHeaderClickSortsAndASecondTurnsTheOrder) {
    testsupport::widgetApp();
    TListView list;
    fill(list, 12);
    list.SetChecked(5, true);  // file005
    // The header's signal is emitted directly, so the test does not depend on where the header
    // section lies.
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(numberOf(list, 0), 0);
    emit list.header()->sectionClicked(1);
    EXPECT_EQ(numberOf(list, 0), 11);
    // Twelve rows turned round put file 5 at 11 - 5 = 6.
    EXPECT_TRUE(list.Checked(6)) << "file005 is now the seventh row";
}

TEST(ListView, TheThirdSubItemMarksAPendingCopy) {
    testsupport::widgetApp();
    TListView list;
    fill(list, 3);
    // An index equal to the number of sub-items appends one. Further on, index 4 with three
    // sub-items leaves a gap and is ignored.
    list.SetSubItem(1, 2, "0");  // appended: now pending
    EXPECT_EQ(list.SubItems(1), (QStringList{"file001", "/depot/1", "0"}));
    list.SetSubItem(1, 2, "1");
    EXPECT_EQ(list.SubItems(1).value(2), "1");
    list.SetSubItem(1, 4, "x");  // past the end: nothing
    EXPECT_EQ(list.SubItems(1).size(), 3);
    list.RemoveSubItem(1, 2);
    EXPECT_EQ(list.SubItems(1).size(), 2);
    EXPECT_EQ(list.FindBySubItem(1, "/depot/2"), 2);
    // No row has a third sub-item any more, and -1 tells that nothing was found.
    EXPECT_EQ(list.FindBySubItem(2, "/depot/2"), -1);
    EXPECT_EQ(list.SubItems(7), QStringList()) << "no such row";
    list.SetItemColor(-1, kRed);  // no such row: nothing
    // A row that does not exist answers with the list's own colour.
    EXPECT_EQ(list.ItemColor(99), kWhite);
}

TEST(ListView, ChecksAreReportedOncePerChange) {
    testsupport::widgetApp();
    TListView list;
    fill(list, 4);
    std::vector<std::pair<int, bool>> reports;
    // Set after fill, so the checks made while filling are not among the reports.
    list.OnItemChecked = [&](TListView&, int row, bool checked) { reports.emplace_back(row, checked); };
    list.SetChecked(1, true);
    // The row is already checked, so this call must add no report.
    list.SetChecked(1, true);
    list.SetChecked(0, false);  // row 0 (file000) was checked
    EXPECT_EQ(reports, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));
}

// Records the area of each drag and counts the ends, without starting a real drag.
struct CapturingStarter : panel::DragStarter {
    std::vector<std::pair<QWidget*, QRect>> rects;
    int finished = 0;
    void StartDrag(QWidget*, bool) override {}
    void StartDrag(QWidget* source, const QRect& r) override { rects.emplace_back(source, r); }
    void Finished() override { ++finished; }
};

TEST(ListView, ADraggedRowGoesToTheStarterWithItsArea) {
    testsupport::widgetApp();
    TListView list;
    list.resize(400, 300);
    fill(list, 5);
    list.show();
    CapturingStarter starter;
    panel::setDragStarter(&starter);
    const QRect row2 = list.RowRect(2);
    QWidget& viewport = *list.viewport();
    // RowRect counts from the list's corner and mouse events from the viewport's, which lies below
    // the header.
    const QPoint at = row2.center() - viewport.pos();
    testsupport::pressLeft(viewport, at);
    testsupport::moveHoldingLeft(viewport, at + QPoint(1, 0));  // below the drag distance
    EXPECT_TRUE(starter.rects.empty());
    testsupport::moveHoldingLeft(viewport, at + QPoint(30, 0));
    // Still the same press: a further move must not start a second drag, hence the single area
    // expected below.
    testsupport::moveHoldingLeft(viewport, at + QPoint(60, 0));
    testsupport::releaseLeft(viewport, at + QPoint(60, 0));
    // Cleared before the checks, since a failed ASSERT returns at once and the starter is a local
    // object.
    panel::setDragStarter(nullptr);
    ASSERT_EQ(starter.rects.size(), 1u);
    EXPECT_EQ(starter.rects[0].first, &list);
    EXPECT_EQ(starter.rects[0].second, row2);
    EXPECT_EQ(starter.finished, 1);
}

}  // namespace

namespace {

// A solid square, so a single line of pixels through it is enough to recognise it.
QPixmap filled(const QColor& c) {
    QPixmap p(16, 16);
    p.fill(c);
    return p;
}

TEST(ListView, DrawsItsHeaderAndEachRowsPictureByIndex) {
    testsupport::widgetApp();
    TListView list;
    list.resize(400, 200);
    list.AddColumn("", 60);
    list.AddColumn("name", 120);
    list.SetHeaderColor(0x00808000);  // teal, 0x00BBGGRR
    list.SetHeaderHeight(30);
    list.SetRowHeight(28);
    list.SetSmallImages({filled(Qt::red), filled(Qt::green)});
    // One row per case: the second picture, the first, none, and an index past the end.
    for (int image : {1, 0, -1, 5}) list.SetImageIndex(list.AddItem(), image);
    list.show();
    const QImage image = list.grab().toImage();
    // Half of the header height of 30 set above.
    const int headerMiddle = list.header()->y() + 15;
    EXPECT_EQ(image.pixelColor(100, headerMiddle), panel::qColorFromTColor(0x00808000)) << "the header";
    EXPECT_EQ(list.header()->height(), 30);
    EXPECT_EQ(list.RowRect(0).height(), 28);
    EXPECT_EQ(list.RowRect(0).top(), list.viewport()->y()) << "right under the header";
    auto picturesIn = [&](int row) {
        // Limits the search to the first column, 60 pixels wide, where the picture is drawn.
        const QRect r = list.RowRect(row).intersected(QRect(0, 0, 60, 1000));
        std::vector<QColor> seen;
        for (const QColor c : {QColor(Qt::red), QColor(Qt::green)})
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, r.center().y()) == c) {
                    // One matching pixel is enough; stopping there lists each colour at most once.
                    seen.push_back(c);
                    break;
                }
        return seen;
    };
    EXPECT_EQ(picturesIn(0), std::vector<QColor>{QColor(Qt::green)});
    EXPECT_EQ(picturesIn(1), std::vector<QColor>{QColor(Qt::red)});
    EXPECT_TRUE(picturesIn(2).empty()) << "no picture";
    EXPECT_TRUE(picturesIn(3).empty()) << "an index past the pictures shows none";
    EXPECT_EQ(list.ImageIndex(2), -1);
    // The index is kept as given, even though nothing is drawn for it.
    EXPECT_EQ(list.ImageIndex(3), 5);
}

}  // namespace
