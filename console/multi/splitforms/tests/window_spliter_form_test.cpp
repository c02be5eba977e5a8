// The wall mirror's split form driven by mouse and key events: what it hands
// to its links, the case-cycling guard, its two layouts and its captions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

#include "common/base/window_messages.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/multi/splitforms/tests/form_rig.h"
#include "console/multi/splitforms/window_spliter_form.h"
#include "console/multi/zrpw_info.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/pages/window_page.h"
#include "platform/messages.h"

namespace {

using console::TButton;
using console::TNumberBox;
using console::TWindowSpliterForm;
using splitforms_test::boxDuring;
using splitforms_test::click;
using splitforms_test::key;
using splitforms_test::text;

// Each action link turns its call into a string in calls, so a test can compare what was sent,
// with arguments and order, against a plain list. The links that answer questions read the fields
// below at call time, so a test may change current, hidden or hostColour after the form is built.
// The lambdas hold this, so a rig has to stay where it was built.
struct SplitRig : splitforms_test::Rig {
    // The viewer the form acts on; reset() stands for having no current viewer.
    std::optional<uint64_t> current = 42;
    bool hidden = false;
    // Third entry of the form's standard colours, so one Down key in the colour box lands on
    // 0x008080.
    int32_t hostColour = 0x008000;
    std::unique_ptr<TWindowSpliterForm> form;

    SplitRig() {
        TWindowSpliterForm::Links l;
        l.form = formLinks();
        l.currentViewerID = [this] { return current; };
        l.splitViewer = [this](uint64_t id, int32_t r, int32_t c) {
            add("split " + std::to_string(id) + " " + std::to_string(r) + " " + std::to_string(c));
        };
        l.splitArea = [this](int32_t r, int32_t c) { add("area " + std::to_string(r) + " " + std::to_string(c)); };
        l.splitLinesHidden = [this] { return hidden; };
        l.toggleSplitLines = [this] { add("lines"); };
        l.viewerColour = [this] { return hostColour; };
        l.setViewerColour = [this](int32_t c) { add("colour " + std::to_string(c)); };
        l.closeAllViewers = [this] { add("close all"); };
        l.hideActiveMark = [this] { add("hide mark"); };
        l.closeViewer = [this] { add("close"); };
        l.createManualViewer = [this] { add("open"); };
        l.zOrder = [this](uint64_t id, int16_t z) { add("z " + std::to_string(id) + " " + std::to_string(z)); };
        l.resetBounds = [this](uint64_t id, const common::TRect& r) {
            add("bounds " + std::to_string(id) + " " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
                std::to_string(r.Right) + " " + std::to_string(r.Bottom));
        };
        l.hideMainMark = [this] { add("main mark"); };
        // form is the last member and so is destroyed first, while the fields its links read are
        // still alive.
        form = std::make_unique<TWindowSpliterForm>(std::move(l));
    }
    // Tag has to be set before show(), since the form picks its layout from it while being shown.
    // Clearing calls afterwards leaves a test with what its own actions send.
    void show(int32_t mode, QPoint at = {100, 50}) {
        form->Tag = mode;
        form->move(at);
        form->show();
        calls.clear();
    }
    // Centre of a picker cell in the picker's own coordinates, with row and column counted from 1.
    // Column 3, for instance, lies at one leading gap plus two whole cell-and-gap steps plus half
    // a cell; x comes from the column and y from the row.
    QPoint cell(int row, int column) {
        using P = panel::TWindowSpliter;
        return {P::kGap + (column - 1) * (P::kCellSize + P::kGap) + P::kCellSize / 2,
                P::kGap + (row - 1) * (P::kCellSize + P::kGap) + P::kCellSize / 2};
    }
    void pick(int row, int column) { testsupport::clickLeft(*form->WindowSpliter_tm(), cell(row, column)); }
    // Ctrl+A selects the old value so that the first digit replaces it instead of joining it. The
    // key code is worked out from the distance to '0', so digits must hold nothing but 0 to 9.
    void type(TNumberBox& box, const QString& digits) {
        key(box, Qt::Key_A, {}, Qt::ControlModifier);
        for (QChar d : digits) key(box, Qt::Key_0 + (d.unicode() - '0'), QString(d));
    }
};

using Calls = std::vector<std::string>;

// ---- the case-cycling guard

struct GuardRow {
    const char* name;
    std::function<void(SplitRig&)> act;
    int32_t mode;
};

// The actions that must be refused while the cases cycle. The mode of each row matters: the Open
// button is shown in area mode alone, and the picker has a row for either mode because its split
// takes a different branch in each.
const GuardRow kGuarded[] = {
    {"split button", [](SplitRig& r) { click(*r.form->Spliter_Split_Button_tc()); }, TWindowSpliterForm::kViewerMode},
    {"picker", [](SplitRig& r) { r.pick(2, 3); }, TWindowSpliterForm::kViewerMode},
    {"picker in area mode", [](SplitRig& r) { r.pick(2, 3); }, TWindowSpliterForm::kAreaMode},
    {"open", [](SplitRig& r) { click(*r.form->Viewer_Open_Button_tc()); }, TWindowSpliterForm::kAreaMode},
    {"close", [](SplitRig& r) { click(*r.form->Viewer_Close_Button_tc()); }, TWindowSpliterForm::kViewerMode},
    {"close all", [](SplitRig& r) { click(*r.form->Viewer_CloseAll_Button_tc()); }, TWindowSpliterForm::kViewerMode},
};

TEST(WindowSpliterForm, WhileCyclingLayoutChangesShowTheBoxAndSendNothing) {
    for (const GuardRow& row : kGuarded) {
        SCOPED_TRACE(row.name);
        // A new rig for each row keeps one row's ticks, values and calls out of the next.
        SplitRig rig;
        rig.show(row.mode);
        // Set after the form is up, so the guard has to ask at the time of the action and not when
        // the form is shown.
        rig.cycling = true;
        const auto box = boxDuring([&] { row.act(rig); });
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, text(1839));
        EXPECT_EQ(box->caption, text(119));
        EXPECT_FALSE(box->cancelShown);
        // The box is expected centred on the form; one pixel of slack allows for halving odd and
        // even sizes.
        const QPoint centre = rig.form->frameGeometry().center();
        EXPECT_LE(std::abs(box->at.center().x() - centre.x()), 1);
        EXPECT_LE(std::abs(box->at.center().y() - centre.y()), 1);
        // An empty list covers the follow-up calls too, such as ending the band. The visible form
        // matters most for the area-mode picker and Open, which close the form when they are let
        // through.
        EXPECT_EQ(rig.calls, Calls{});
        EXPECT_TRUE(rig.form->isVisible());
    }
}

struct StillRow {
    const char* name;
    std::function<void(SplitRig&)> act;
    std::string call;
};

// Actions that go out whether or not the cases cycle, each with the one call it must produce. The
// stacking buttons differ just in the number they send: 0 to top, -1 to bottom, 1 up and -2 down.
const StillRow kStillSent[] = {
    {"to top", [](SplitRig& r) { click(*r.form->CurrentViewer_ToFront_Button_tc()); }, "z 42 0"},
    {"to bottom", [](SplitRig& r) { click(*r.form->CurrentViewer_ToBottom_Button_tc()); }, "z 42 -1"},
    {"up", [](SplitRig& r) { click(*r.form->CurrentViewer_ToUpper_Button_tc()); }, "z 42 1"},
    {"down", [](SplitRig& r) { click(*r.form->CurrentViewer_ToNext_Button_tc()); }, "z 42 -2"},
    {"bounds",
     [](SplitRig& r) {
         // The boxes hold a position and a size while the link gets edges: X 10 with W 300 gives
         // right 310, and Y 20 with H 200 gives bottom 220.
         r.type(*r.form->CurrentViewer_X_NumberBox_tc(), "10");
         r.type(*r.form->CurrentViewer_Y_NumberBox_tc(), "20");
         r.type(*r.form->CurrentViewer_W_NumberBox_tc(), "300");
         r.type(*r.form->CurrentViewer_H_NumberBox_tc(), "200");
         click(*r.form->CurrentViewer_Reset_Button_tc());
     },
     "bounds 42 10 20 310 220"},
    {"colour",
     [](SplitRig& r) { key(*r.form->ViewerColor_ColorBox_tc(), Qt::Key_Down); },
     "colour " + std::to_string(0x008080)},  // the entry after the host's 0x008000
    {"split lines", [](SplitRig& r) { click(*r.form->Spliter_SplitLine_Button_tc()); }, "lines"},
};

TEST(WindowSpliterForm, StackingBoundsColourAndLinesSendWithOrWithoutCycling) {
    // Running the whole table in both states catches a guard added to one of these actions by
    // mistake, as well as one that works the wrong way round.
    for (const bool cycling : {false, true}) {
        for (const StillRow& row : kStillSent) {
            SCOPED_TRACE(std::string(row.name) + (cycling ? " cycling" : ""));
            SplitRig rig;
            rig.show(TWindowSpliterForm::kViewerMode);
            rig.cycling = cycling;
            const auto box = boxDuring([&] { row.act(rig); });
            EXPECT_FALSE(box.has_value());
            // Comparing the full list also fails on a second call, for example a colour sent twice
            // for one key press.
            EXPECT_EQ(rig.calls, Calls{row.call});
        }
    }
}

TEST(WindowSpliterForm, StackingAndBoundsNeedACurrentViewer) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    // Dropped after the show, so the handlers must ask for the current viewer at each click and
    // not keep the one they saw earlier.
    rig.current.reset();
    click(*rig.form->CurrentViewer_ToFront_Button_tc());
    click(*rig.form->CurrentViewer_ToNext_Button_tc());
    click(*rig.form->CurrentViewer_Reset_Button_tc());
    EXPECT_EQ(rig.calls, Calls{});
}

// ---- splitting

TEST(WindowSpliterForm, ViewerModeSplitsTheCurrentViewerOrTheWholeWall) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    rig.pick(2, 3);
    EXPECT_EQ(rig.calls, Calls{"split 42 2 3"});

    rig.calls.clear();
    // With the wall box ticked the split goes out with id 0, which means the whole wall, even
    // though viewer 42 is current.
    click(*rig.form->Spliter_SplitWall_CheckBox_tc());
    ASSERT_TRUE(rig.form->Spliter_SplitWall_CheckBox_tc()->isChecked());
    rig.pick(4, 1);
    EXPECT_EQ(rig.calls, Calls{"split 0 4 1"});
    // The tick serves one split. If it stayed, the next pick would split the whole wall again
    // instead of the current viewer.
    EXPECT_FALSE(rig.form->Spliter_SplitWall_CheckBox_tc()->isChecked());

    rig.calls.clear();
    rig.current.reset();
    rig.pick(2, 2);  // no current viewer and the wall box unticked: nothing to split
    EXPECT_EQ(rig.calls, Calls{});
    EXPECT_TRUE(rig.form->isVisible());
}

// The area split ends the band itself and then closes the form, which runs the closing steps as
// well.
TEST(WindowSpliterForm, AreaModeSplitsTheAreaEndsTheBandAndCloses) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kAreaMode);
    rig.pick(3, 5);
    // At least two calls and not an exact list, because closing adds its own "main mark" and "end"
    // behind these.
    ASSERT_GE(rig.calls.size(), 2u);
    EXPECT_EQ(rig.calls[0], "area 3 5");
    EXPECT_EQ(rig.calls[1], "end");
    EXPECT_FALSE(rig.form->isVisible());
    // The mode falls back on closing, so a later plain show gives the viewer layout.
    EXPECT_EQ(rig.form->Tag, TWindowSpliterForm::kViewerMode);
}

TEST(WindowSpliterForm, PickerMatrixFillsTheBoxesAndTheButtonSplitsByThem) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    // A move with no button held is enough: hovering over the cell in row 5, column 6 copies 5 and
    // 6 into the boxes, and the button then reads the boxes, not the picker.
    testsupport::sendMouse(*rig.form->WindowSpliter_tm(), QEvent::MouseMove, rig.cell(5, 6), Qt::NoButton,
                           Qt::NoButton);
    EXPECT_EQ(rig.form->Spliter_Row_NumberBox_tc()->value(), 5);
    EXPECT_EQ(rig.form->Spliter_Column_NumberBox_tc()->value(), 6);
    click(*rig.form->Spliter_Split_Button_tc());
    EXPECT_EQ(rig.calls, Calls{"split 42 5 6"});
}

TEST(WindowSpliterForm, RowAndColumnBoxesTakeOneToSixteenOnly) {
    struct Row {
        const char* typed;
        int sent;
    };
    // A digit that would leave 1..16 is refused as it is typed; the box keeps its value.
    const Row rows[] = {{"1", 1}, {"16", 16}, {"17", 1}, {"0", 1}, {"9", 9}};
    // Typing "17" goes through 1, which is accepted, then 17, which is refused, so 1 is sent; "16"
    // passes both steps. "0" is refused at once and the 1 already in the box stays.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        SplitRig rig;
        rig.show(TWindowSpliterForm::kViewerMode);
        rig.type(*rig.form->Spliter_Row_NumberBox_tc(), row.typed);
        rig.type(*rig.form->Spliter_Column_NumberBox_tc(), row.typed);
        click(*rig.form->Spliter_Split_Button_tc());
        const std::string n = std::to_string(row.sent);
        EXPECT_EQ(rig.calls, Calls{"split 42 " + n + " " + n});
    }
}

TEST(WindowSpliterForm, SplitCountsOutsideOneToSixteenAreNotHandedOn) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    // Called directly, since the number boxes would not let such counts through. The pairs cross
    // the lower and upper limit for rows and columns separately, then both together with -1.
    for (auto [r, c] : {std::pair{0, 2}, {2, 0}, {17, 2}, {2, 17}, {-1, -1}}) rig.form->WindowSpliterClick(r, c);
    EXPECT_EQ(rig.calls, Calls{});
    // Both ends of the range are allowed. These two also show that the refused calls before them
    // left the form able to split.
    rig.form->WindowSpliterClick(1, 16);
    rig.form->WindowSpliterClick(16, 1);
    EXPECT_EQ(rig.calls, (Calls{"split 42 1 16", "split 42 16 1"}));
}

// ---- closing and opening

TEST(WindowSpliterForm, CloseAllEndsTheBandAndHidesTheMark) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    click(*rig.form->Viewer_CloseAll_Button_tc());
    // The order is part of the expectation: the viewers close first, then the band ends, and the
    // active mark is hidden last.
    EXPECT_EQ(rig.calls, (Calls{"close all", "end", "hide mark"}));
}

TEST(WindowSpliterForm, CloseEndsTheBandAndOpenClosesTheForm) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kAreaMode);
    click(*rig.form->Viewer_Close_Button_tc());
    // Close leaves the form open and in area mode, which is why the Open button can still be
    // clicked below.
    EXPECT_EQ(rig.calls, (Calls{"close", "end"}));
    rig.calls.clear();
    click(*rig.form->Viewer_Open_Button_tc());
    ASSERT_FALSE(rig.calls.empty());
    // Just the first call is compared, because closing the form adds its own calls after "open".
    EXPECT_EQ(rig.calls[0], "open");
    EXPECT_FALSE(rig.form->isVisible());
}

TEST(WindowSpliterForm, ClosingHidesTheMainMarkEndsTheBandAndResetsTheMode) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kAreaMode);
    rig.form->close();
    // The exact list shows the closing steps run once, although QDialog's close event goes on to
    // reject() and so to done(), where they are asked for again.
    EXPECT_EQ(rig.calls, (Calls{"main mark", "end"}));
    EXPECT_EQ(rig.form->Tag, TWindowSpliterForm::kViewerMode);
}

// ---- the viewer colour

TEST(WindowSpliterForm, PushedColourSetsTheBoxWithoutSending) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    // The rig's hostColour, put into the box by the show itself.
    EXPECT_EQ(rig.form->ViewerColor_ColorBox_tc()->currentData().toInt(), 0x008000);  // shown unsent
    auto host = std::make_shared<console::RZRPWInfo>();
    for (const int32_t pushed : {0x0000FF, 0x123456}) {  // a standard colour, and one the box adds
        // The same record is reused with a new value, so the form has to read the colour from it
        // on each message.
        host->ViewerColor_n32 = pushed;
        ASSERT_TRUE(platform::postMessage(rig.form.get(), kMsgConsoleViewerColour, 0, 0, platform::makePayload(host)));
        // The message is posted, not sent; it reaches the form when the queued events are
        // delivered here.
        QCoreApplication::sendPostedEvents(rig.form.get());
        EXPECT_EQ(rig.form->ViewerColor_ColorBox_tc()->currentData().toInt(), pushed);
    }
    EXPECT_EQ(rig.calls, Calls{});
    // The being-set mark is gone: the operator's next choice is sent.
    key(*rig.form->ViewerColor_ColorBox_tc(), Qt::Key_Up);
    // The last pushed colour, 0x123456, was appended behind the standard list, so Up moves to
    // 0xFFFFFF. A mark left set would swallow this choice and calls would stay empty.
    ASSERT_EQ(rig.calls.size(), 1u);
    EXPECT_EQ(rig.calls[0], "colour " + std::to_string(rig.form->ViewerColor_ColorBox_tc()->currentData().toInt()));
}

// ---- layouts and placement

TEST(WindowSpliterForm, ViewerModeLayout) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    const auto& f = *rig.form;
    EXPECT_TRUE(f.CurrentViewer_Panel_tc()->isVisible());
    EXPECT_FALSE(f.Viewer_Open_Button_tc()->isVisible());
    // Reset lies in the panel's coordinates and Close in the form's, so Reset is shifted by the
    // panel's position before the two are compared.
    const QRect reset = f.CurrentViewer_Reset_Button_tc()->geometry().translated(f.CurrentViewer_Panel_tc()->pos());
    const QRect close = f.Viewer_Close_Button_tc()->geometry();
    EXPECT_EQ(close.top(), reset.top());
    EXPECT_GT(close.left(), reset.right());
    EXPECT_TRUE(f.Viewer_Close_Button_tc()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the margin of 24,
    // here and in the checks below.
    EXPECT_EQ(f.height(), f.CurrentViewer_Panel_tc()->geometry().bottom() + 1 + 24);
    // The picker: the panel's own 7 x 7 grid at its fixed size, 8 under the row box.
    EXPECT_EQ(f.WindowSpliter_tm()->x(), 24);
    // In numbers: the row box starts at 52 and is 32 high, so it ends at 84, and 8 more puts the
    // picker at 92.
    EXPECT_EQ(f.WindowSpliter_tm()->y(), f.Spliter_Row_NumberBox_tc()->BoundsRect().bottom() + 1 + 8);
    EXPECT_EQ(f.CurrentViewer_Panel_tc()->y(), f.WindowSpliter_tm()->geometry().bottom() + 1 + 54);
    // Qt keeps the opacity in steps of 1/255, about 0.004, so 0.01 allows for rounding but not for
    // a visibly different value.
    EXPECT_NEAR(f.windowOpacity(), 240 / 255.0, 0.01);
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(WindowSpliterForm, AreaModeLayout) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kAreaMode);
    const auto& f = *rig.form;
    EXPECT_FALSE(f.CurrentViewer_Panel_tc()->isVisible());
    // The three buttons stand in a row built from the right: Close all at 450, Close at 262 and
    // Open at 74, each 180 wide with 8 between them.
    const QRect all = f.Viewer_CloseAll_Button_tc()->geometry();
    const QRect close = f.Viewer_Close_Button_tc()->geometry();
    const QRect open = f.Viewer_Open_Button_tc()->geometry();
    EXPECT_TRUE(f.Viewer_Open_Button_tc()->isVisible());
    EXPECT_EQ(close.right() + 1 + 8, all.left());
    EXPECT_EQ(open.right() + 1 + 8, close.left());
    EXPECT_EQ(close.top(), all.top());
    EXPECT_EQ(open.top(), all.top());
    for (TButton* b : {f.Viewer_Close_Button_tc(), f.Viewer_Open_Button_tc()}) {
        EXPECT_TRUE(b->CutCorner_b8p());
        EXPECT_EQ(b->CutCorner_X_n32m, 6);
        EXPECT_EQ(b->CutCorner_Y_n32m, 6);
    }
    // Without the current-viewer panel the form ends under the button row: 284 + 32 + 24 = 340.
    EXPECT_EQ(f.height(), all.bottom() + 1 + 24);
}

TEST(WindowSpliterForm, ShownInsideTheMainForm) {
    struct Row {
        const char* name;
        QPoint at;
    };
    const Row rows[] = {{"near the right edge", {1200, 100}},
                        {"near the bottom", {100, 700}},
                        {"left of it", {-300, 100}},
                        {"inside", {40, 60}}};
    // Both modes are tried because they give the form different heights, and the bottom limit
    // depends on the height.
    for (const int32_t mode : {TWindowSpliterForm::kViewerMode, TWindowSpliterForm::kAreaMode}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode ? " area" : " viewer"));
            SplitRig rig;
            rig.show(mode, row.at);
            const QRect f = rig.form->frameGeometry();
            EXPECT_TRUE(rig.main.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
            // A form that would stick out on the right must end exactly at the main form's edge;
            // one that fits must keep its x. For the start left of the main form, containment
            // alone is checked.
            if (row.at.x() + f.width() > rig.main.right()) EXPECT_EQ(f.right(), rig.main.right());
            else if (row.at.x() >= 0) EXPECT_EQ(f.left(), row.at.x());
        }
    }
}

TEST(WindowSpliterForm, DraggedByItsSurfaceOrPanelKeptInsideTheMainForm) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode, {300, 60});
    const QPoint grip(4, 4);
    testsupport::pressLeft(*rig.form, grip);
    testsupport::moveHoldingLeft(*rig.form, grip + QPoint(-50, 40));
    // The form follows the pointer by the same offset: 300 - 50 = 250 and 60 + 40 = 100.
    EXPECT_EQ(rig.form->pos(), QPoint(250, 100));
    // Far beyond the main form, so the drag has to stop at its right and bottom edges.
    testsupport::moveHoldingLeft(*rig.form, grip + QPoint(5000, 5000));
    testsupport::releaseLeft(*rig.form, grip + QPoint(5000, 5000));
    EXPECT_EQ(rig.form->frameGeometry().right(), rig.main.right());
    EXPECT_EQ(rig.form->frameGeometry().bottom(), rig.main.bottom());

    panel::TPanel& panel = *rig.form->CurrentViewer_Panel_tc();
    const QPoint before = rig.form->pos();
    // The panel covers part of the form and handles its own presses, so it needs a drag of its
    // own. Moving up and left from the corner keeps the edge limits out of this result.
    testsupport::pressLeft(panel, grip);
    testsupport::moveHoldingLeft(panel, grip + QPoint(-20, -30));
    testsupport::releaseLeft(panel, grip + QPoint(-20, -30));
    EXPECT_EQ(rig.form->pos(), before + QPoint(-20, -30));
    // Dragging must not be taken for an action: no link is called.
    EXPECT_EQ(rig.calls, Calls{});
}

// ---- captions

TEST(WindowSpliterForm, CaptionsByNumber) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    const auto& f = *rig.form;
    // The numbers are written out here and not taken from the form's constants, so a changed
    // constant shows up. The split line button gives 1740 because the rig's lines are not hidden.
    const std::pair<QString, int> rows[] = {
        {f.Spliter_SplitWall_CheckBox_tc()->text(), 1738}, {f.Spliter_Split_Button_tc()->text(), 1685},
        {f.Spliter_SplitLine_Button_tc()->text(), 1740},   {f.Viewer_CloseAll_Button_tc()->text(), 1835},
        {f.CurrentViewer_ToFront_Button_tc()->text(), 1728}, {f.CurrentViewer_ToBottom_Button_tc()->text(), 1729},
        {f.CurrentViewer_ToUpper_Button_tc()->text(), 1840}, {f.CurrentViewer_ToNext_Button_tc()->text(), 1841},
        {f.CurrentViewer_Reset_Button_tc()->text(), 1102},   {f.Viewer_Open_Button_tc()->text(), 1621},
        {f.Viewer_Close_Button_tc()->text(), 1622},
    };
    for (const auto& [shown, number] : rows) EXPECT_EQ(shown, text(number));
    // The labels have no accessors, so they are searched for by text: rows 5, columns 6, viewer
    // colour 1842 and current viewer 1877.
    std::vector<QString> labels;
    for (const auto* l : f.findChildren<panel::TLabel*>()) labels.push_back(l->text());
    for (const int number : {5, 6, 1842, 1877})
        EXPECT_NE(std::find(labels.begin(), labels.end(), text(number)), labels.end()) << number;
}

TEST(WindowSpliterForm, SplitLineCaptionFollowsTheHostOnEveryShow) {
    SplitRig rig;
    rig.hidden = true;
    rig.show(TWindowSpliterForm::kViewerMode);
    EXPECT_EQ(rig.form->Spliter_SplitLine_Button_tc()->text(), text(1741));
    // hide() sends no close event. The second show() must still ask the host again, since nothing
    // else tells the form that the lines changed.
    rig.form->hide();
    rig.hidden = false;
    rig.form->show();
    EXPECT_EQ(rig.form->Spliter_SplitLine_Button_tc()->text(), text(1740));
}

TEST(WindowSpliterForm, MouseEnteringTheFormResetsThePickersLight) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    testsupport::sendMouse(*rig.form->WindowSpliter_tm(), QEvent::MouseMove, rig.cell(2, 2), Qt::NoButton,
                           Qt::NoButton);
    // Makes sure a cell is lit first; otherwise the check at the end would pass without any reset.
    ASSERT_TRUE(rig.form->WindowSpliter_tm()->lit().has_value());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(rig.form->mapToGlobal(QPoint(5, 5))));
    // Sent straight to the form and not to the picker, as when the pointer comes in over the
    // form's own surface.
    QApplication::sendEvent(rig.form.get(), &enter);
    EXPECT_FALSE(rig.form->WindowSpliter_tm()->lit().has_value());
}

TEST(WindowSpliterForm, TheMirrorSetsTheCurrentViewerBoxes) {
    SplitRig rig;
    rig.show(TWindowSpliterForm::kViewerMode);
    rig.form->SetCurrentViewerBounds(1920, 0, 1920, 1080);
    click(*rig.form->CurrentViewer_Reset_Button_tc());
    // Right is 1920 + 1920 = 3840 and bottom is 0 + 1080, so the values set by code take the same
    // path as typed ones.
    EXPECT_EQ(rig.calls, Calls{"bounds 42 1920 0 3840 1080"});
}

}  // namespace
