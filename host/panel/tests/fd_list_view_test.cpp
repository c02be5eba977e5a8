/*
 * Drives a list view the way a user does and checks which edits, checks and columns it takes,
 * which it refuses and what it reports. WeekPlan builds a list whose handlers record each call;
 * the tests open a cell's editor, type, end the edit and compare the cell with that record.
 * Parameter tables cover the editor kinds, and the last test checks the clock text helpers alone.
 * Tests that build a view call widgetApp first, since Qt needs an application object before any
 * widget.
 */
#include "host/panel/kit/fd_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "testsupport/widget_app.h"

namespace {

using panel::EFDEditorKind;
using panel::TFDColumn;
using panel::TFDListView;

constexpr int kTimeColumn = 1;

// A case tile's week plan: a caption column with a check per weekday and a
// start-time column.
struct WeekPlan {
    TFDListView list;
    struct Edit { int row; int column; QString text; };
    std::vector<Edit> edits;
    std::vector<std::pair<int, bool>> checks;
    // When set, the check handler writes false back through its reference after noting the value
    // asked for.
    bool refuse = false;

    WeekPlan() {
        list.SetCheckBoxes(true);
        list.AddColumn({.Caption = "", .Width = 175});
        list.AddColumn({.Caption = "", .Width = 180, .Kind = EFDEditorKind::TimePicker});
        for (const char* day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
            const int row = list.AddRow(day);
            list.SetCellText(row, kTimeColumn, "00:00:00");
        }
        // The handlers are set after the rows are filled, so nothing the setup writes reaches the
        // records. They hold this, so a plan has to stay where it was built.
        list.OnColumnEdited = [this](TFDListView&, int row, int column, const QString& text) {
            edits.push_back({row, column, text});
        };
        list.OnRowChecked = [this](TFDListView&, int row, bool& checked) {
            checks.emplace_back(row, checked);
            if (refuse) checked = false;
        };
        list.resize(400, 300);
        list.show();
    }

    // Gives null both when the view refuses the edit and when the cell's editor is no QLineEdit,
    // so callers assert on it before typing.
    QLineEdit* open(int row, int column) {
        if (!list.EditCell(row, column)) return nullptr;
        return qobject_cast<QLineEdit*>(list.CellEditor(row, column));
    }
};

// sendEvent delivers at once and takes no ownership, so the events can live on the stack.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    // The view takes an Enter's edit in a posted call, after the editor's own handling.
    QCoreApplication::processEvents();
}

struct TimeEdit {
    std::string name;
    QString typed;
    int key;                 // what ends the edit
    QString cell;            // what the cell shows after it
    bool raised;             // OnColumnEdited came
};

class WeekPlanTime : public ::testing::TestWithParam<TimeEdit> {};

TEST_P(WeekPlanTime, EndsAsTheKeySaysAndTheTimeAllows) {
    testsupport::widgetApp();
    const TimeEdit& e = GetParam();
    WeekPlan plan;
    QLineEdit* editor = plan.open(1, kTimeColumn);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "00:00:00");
    editor->setText(e.typed);
    press(editor, e.key);
    EXPECT_EQ(plan.list.CellText(1, kTimeColumn), e.cell);
    ASSERT_EQ(plan.edits.size(), e.raised ? 1u : 0u);
    if (!e.raised) return;
    EXPECT_EQ(plan.edits[0].row, 1);
    EXPECT_EQ(plan.edits[0].column, kTimeColumn);
    // The seconds are fixed at 8 * 3600 + 11 = 28811, so each table row with raised set has to
    // type 08:00:11.
    EXPECT_EQ(panel::secondsOfDay(plan.edits[0].text), std::optional<uint32_t>(28811));
}

// Refused, dropped and unchanged edits all leave 00:00:00 in the cell and raise nothing; a valid
// time that differs from the cell's is stored and raised. The names become part of the test names,
// where Google Test allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Edits, WeekPlanTime,
    ::testing::Values(TimeEdit{"enterTakes", "08:00:11", Qt::Key_Return, "08:00:11", true},
                      TimeEdit{"hourAndMinuteOutOfRange", "25:61:00", Qt::Key_Return, "00:00:00", false},
                      TimeEdit{"hour24Refused", "24:00:00", Qt::Key_Return, "00:00:00", false},
                      TimeEdit{"unfilled", "08:0", Qt::Key_Return, "00:00:00", false},
                      TimeEdit{"escapeDrops", "08:00:11", Qt::Key_Escape, "00:00:00", false},
                      TimeEdit{"sameValueRaisesNothing", "00:00:00", Qt::Key_Return, "00:00:00", false}),
    [](const auto& info) { return info.param.name; });

TEST(WeekPlan, ALostFocusTakesTheEdit) {
    testsupport::widgetApp();
    WeekPlan plan;
    QLineEdit* editor = plan.open(3, kTimeColumn);
    ASSERT_NE(editor, nullptr);
    editor->setText("08:00:11");
    // No event loop runs before the cell is read, so the view has to take the edit while it
    // handles the focus event, unlike an Enter.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(editor, &out);
    EXPECT_EQ(plan.list.CellText(3, kTimeColumn), "08:00:11");
    ASSERT_EQ(plan.edits.size(), 1u);
    EXPECT_EQ(plan.edits[0].row, 3);
}

TEST(WeekPlan, ARefusedCheckStaysOff) {
    testsupport::widgetApp();
    WeekPlan plan;
    plan.refuse = true;
    plan.list.SetChecked(2, true);
    EXPECT_FALSE(plan.list.Checked(2));
    EXPECT_EQ(plan.list.topLevelItem(2)->checkState(0), Qt::Unchecked) << "the box shows it off";
    // The handler notes true before it refuses. A single entry also shows that putting the box
    // back to unchecked does not ask the handler again.
    EXPECT_EQ(plan.checks, (std::vector<std::pair<int, bool>>{{2, true}}));
    plan.refuse = false;
    plan.list.topLevelItem(2)->setCheckState(0, Qt::Checked);  // as a click on the box sets it
    EXPECT_TRUE(plan.list.Checked(2));
    plan.list.SetChecked(2, false);  // unchecking is asked too
    EXPECT_FALSE(plan.list.Checked(2));
    EXPECT_EQ(plan.checks.size(), 3u);
}

TEST(WeekPlan, ReadOnlyAndProgressColumnsOpenNoEditor) {
    testsupport::widgetApp();
    TFDListView list;
    list.AddColumn({.Caption = "name", .ReadOnly = true});
    list.AddColumn({.Caption = "done", .Kind = EFDEditorKind::ProgressBar});
    list.AddColumn({.Caption = "count", .Kind = EFDEditorKind::SpinEdit, .Min = 0, .Max = 10});
    const int row = list.AddRow("a");
    list.show();
    EXPECT_FALSE(list.EditCell(row, 0));
    EXPECT_FALSE(list.EditCell(row, 1));
    EXPECT_FALSE(list.EditCell(row, 5)) << "no such column";
    EXPECT_FALSE(list.EditCell(7, 2)) << "no such row";
    // The spin column does open, which shows that the refusals above come from the column or the
    // index and not from the list as a whole.
    EXPECT_TRUE(list.EditCell(row, 2));
}

struct CellValue {
    std::string name;
    TFDColumn column;
    QString text;
    bool taken;
};

class CellValues : public ::testing::TestWithParam<CellValue> {};

TEST_P(CellValues, AColumnHoldsOnlyWhatItsKindCan) {
    testsupport::widgetApp();
    TFDListView list;
    list.AddColumn({.Caption = "caption"});
    list.AddColumn(GetParam().column);
    const int row = list.AddRow("a");
    // The kind's starting text is read, not spelled out, so a refused value can be shown to leave
    // the cell as it was whatever that text is.
    const QString before = list.CellText(row, 1);
    EXPECT_EQ(list.SetCellText(row, 1, GetParam().text), GetParam().taken);
    if (!GetParam().taken) { EXPECT_EQ(list.CellText(row, 1), before); }
    else if (GetParam().column.Kind != EFDEditorKind::SpinEdit) { EXPECT_EQ(list.CellText(row, 1), GetParam().text); }
}

const TFDColumn kSpin{.Kind = EFDEditorKind::SpinEdit, .Min = -5, .Max = 65535};
const TFDColumn kCombo{.Kind = EFDEditorKind::ComboBox, .Items = {"Edge", "IE"}};
const TFDColumn kMask{.Kind = EFDEditorKind::MaskEdit, .Mask = "999-999"};

// Both ends of a range count as inside: 65535 and -5 pass, 65536 and -6 do not. 2147483648 is one
// above the largest 32-bit int and would turn negative if it were cut to that size. In the mask
// each 9 asks for a digit, so 12-456 leaves one place open. 2026 is no leap year, so February ends
// on the 28th.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CellValues,
    ::testing::Values(CellValue{"spinLargest", kSpin, "65535", true}, CellValue{"spinAbove", kSpin, "65536", false},
                      CellValue{"spinSmallest", kSpin, "-5", true}, CellValue{"spinBelow", kSpin, "-6", false},
                      CellValue{"spinHuge", kSpin, "1e300", false}, CellValue{"spinIntMax", kSpin, "2147483648", false},
                      CellValue{"spinText", kSpin, "ten", false},
                      CellValue{"comboItem", kCombo, "IE", true}, CellValue{"comboOther", kCombo, "Chrome", false},
                      CellValue{"maskFilled", kMask, "123-456", true}, CellValue{"maskShort", kMask, "12-456", false},
                      CellValue{"dateValid", {.Kind = EFDEditorKind::DatePicker}, "2026-02-28", true},
                      CellValue{"dateFeb30", {.Kind = EFDEditorKind::DatePicker}, "2026-02-30", false},
                      CellValue{"checkOne", {.Kind = EFDEditorKind::CheckBox}, "1", true},
                      CellValue{"checkOther", {.Kind = EFDEditorKind::CheckBox}, "yes", false},
                      CellValue{"progressTop", {.Kind = EFDEditorKind::ProgressBar, .Max = 100}, "100", true},
                      CellValue{"progressOver", {.Kind = EFDEditorKind::ProgressBar, .Max = 100}, "101", false},
                      CellValue{"timeLast", {.Kind = EFDEditorKind::TimePicker}, "23:59:59", true},
                      CellValue{"timeNextDay", {.Kind = EFDEditorKind::TimePicker}, "24:00:00", false}),
    [](const auto& info) { return info.param.name; });

TEST(FDListView, TakesAtMostSixtyFourColumns) {
    testsupport::widgetApp();
    TFDListView list;
    for (int i = 0; i < TFDListView::kMaxColumns; ++i) ASSERT_TRUE(list.AddColumn({.Caption = QString::number(i)}));
    EXPECT_FALSE(list.AddColumn({.Caption = "65th"}));
    EXPECT_EQ(list.ColumnCount(), 64);
}

struct Clock {
    QString text;
    std::optional<uint32_t> seconds;
};

// The reader is strict about form as well as range: a one-digit hour, a trailing space, a sign or
// other separators give nullopt. The largest time is 23 * 3600 + 59 * 60 + 59 = 86399.
TEST(SecondsOfDay, ReadsOnlyAClockTime) {
    for (const Clock& c : {Clock{"00:00:00", 0}, Clock{"08:00:11", 28811}, Clock{"23:59:59", 86399},
                           Clock{"24:00:00", std::nullopt}, Clock{"25:61:00", std::nullopt},
                           Clock{"12:60:00", std::nullopt}, Clock{"12:00:60", std::nullopt},
                           Clock{"8:00:11", std::nullopt}, Clock{"08:00:11 ", std::nullopt},
                           Clock{"-1:00:00", std::nullopt}, Clock{"", std::nullopt}, Clock{"08-00-11", std::nullopt}})
        EXPECT_EQ(panel::secondsOfDay(c.text), c.seconds) << c.text.toStdString();
    EXPECT_EQ(panel::timeOfDayText(28811), "08:00:11");
    // Seconds past a day wrap round: 86461 - 86400 = 61, one minute and one second.
    EXPECT_EQ(panel::timeOfDayText(86400 + 61), "00:01:01");
}

}  // namespace
