#include "host/viewers/splits/window_spliter_form.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using viewers::TPoint;
using viewers::TRect;
using viewers::TWindowSpliter;
using viewers::TWindowSpliterForm;
using Pick = TWindowSpliter::Pick;

constexpr int kPitch = TWindowSpliter::kCellSize + TWindowSpliter::kGap;

struct CellCase {
    std::string name;
    QPoint at;
    std::optional<Pick> pick;
};

class GridPicker : public ::testing::TestWithParam<CellCase> {};

TEST_P(GridPicker, TurnsAPressIntoRowsAndColumns) {
    testsupport::widgetApp();
    const CellCase& c = GetParam();
    TWindowSpliter spliter;
    spliter.show();
    std::vector<Pick> picks;
    spliter.OnPick_fm = [&](Pick p) { picks.push_back(p); };
    testsupport::clickLeft(spliter, c.at);
    if (c.pick) {
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks[0], *c.pick);
    } else {
        EXPECT_TRUE(picks.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GridPicker,
    ::testing::Values(CellCase{"FirstCell", {0, 0}, Pick{1, 1}},
                      CellCase{"SecondRowThirdColumn", {2 * kPitch + 5, kPitch + 25}, Pick{2, 3}},
                      CellCase{"LastCell", {8 * kPitch - 3, 8 * kPitch - 3}, Pick{8, 8}},
                      CellCase{"OnTheGap", {kPitch - 1, 5}, std::nullopt},
                      CellCase{"BeyondTheGrid", {8 * kPitch + 10, 5}, std::nullopt},
                      CellCase{"Negative", {-1, 5}, std::nullopt}),
    testsupport::RowName{});

TEST(GridPicker, LightsTheCellsUpToThePointerAndPicksNothingWithTheRightButton) {
    testsupport::widgetApp();
    TWindowSpliter spliter;
    spliter.show();
    int picks = 0;
    spliter.OnPick_fm = [&](Pick) { ++picks; };
    testsupport::sendMouse(spliter, QEvent::MouseMove, {3 * kPitch + 1, 1}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(spliter.lit(), (Pick{1, 4}));
    testsupport::sendMouse(spliter, QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(picks, 0);
}

// What the tool told the collection.
struct Call {
    std::string what;
    bool inDesktop = false;
    viewers::TWindowViewer* viewer = nullptr;
    TRect rect;
    int32_t rows = 0, columns = 0;
    bool operator==(const Call&) const = default;
};

alignas(8) char viewerStandIn[8];
viewers::TWindowViewer* const kViewer = reinterpret_cast<viewers::TWindowViewer*>(viewerStandIn);
constexpr TRect kDrawn{100, 80, 700, 480};

struct Rig {
    TWindowSpliterForm form{nullptr};
    std::vector<Call> calls;
    Rig(bool onlyOpen, bool canClose, bool canJoin, viewers::TWindowViewer* viewer) {
        testsupport::widgetApp();
        form.OnlyOpenWindow_b8c = onlyOpen;
        form.CanCloseWindow_b8c = canClose;
        form.CanJoin_b8c = canJoin;
        form.WindowViewer_tc = viewer;
        form.DrawRect_rc = kDrawn;
        form.hooks.OnSplitOrJoinWindow_fm = [this](bool d, viewers::TWindowViewer* v, TRect r, int32_t rows,
                                                   int32_t cols) {
            calls.push_back({"split", d, v, r, rows, cols});
        };
        form.hooks.OnOpenWindow_fm = [this](TRect r) { calls.push_back({"open", false, nullptr, r}); };
        form.hooks.OnCloseWindow_fm = [this](TRect r) { calls.push_back({"close", false, nullptr, r}); };
        form.open();
    }
};

struct Choice {
    std::string name;
    bool onlyOpen, canClose, canJoin;
    bool withViewer;
    std::function<void(TWindowSpliterForm&)> choose;
    std::vector<Call> calls;  // empty: nothing may happen and the tool stays open
};

class SpliterChoice : public ::testing::TestWithParam<Choice> {};

void pickCell(TWindowSpliterForm& f, int row, int column) {
    testsupport::clickLeft(f.Spliter_tc(), {(column - 1) * kPitch + 3, (row - 1) * kPitch + 3});
}
void click(QPushButton& b) { testsupport::clickLeft(b, b.rect().center()); }

TEST_P(SpliterChoice, CallsTheCollectionWithTheChoice) {
    const Choice& c = GetParam();
    Rig rig(c.onlyOpen, c.canClose, c.canJoin, c.withViewer ? kViewer : nullptr);
    c.choose(rig.form);
    EXPECT_EQ(rig.calls, c.calls);
    EXPECT_EQ(rig.form.isVisible(), c.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SpliterChoice,
    ::testing::Values(
        Choice{"SplitTheViewerWhereItBegan", true, false, false, true, [](auto& f) { pickCell(f, 2, 3); },
               {{"split", false, kViewer, kDrawn, 2, 3}}},
        Choice{"SplitTheCoveredViewers", false, true, true, true, [](auto& f) { pickCell(f, 4, 1); },
               {{"split", false, kViewer, kDrawn, 4, 1}}},
        Choice{"SplitTheWholeWall", true, false, false, false,
               [](auto& f) {
                   f.WholeWall_CheckBox_tc().setChecked(true);
                   pickCell(f, 3, 3);
               },
               {{"split", true, nullptr, kDrawn, 3, 3}}},
        Choice{"JoinIsOneCell", false, true, true, true, [](auto& f) { click(f.Join_Button_tc()); },
               {{"split", false, kViewer, kDrawn, 1, 1}}},
        Choice{"OpenAFreeViewer", true, false, false, false, [](auto& f) { click(f.Open_Button_tc()); },
               {{"open", false, nullptr, kDrawn}}},
        Choice{"CloseTheViewersInside", true, true, false, false, [](auto& f) { click(f.Close_Button_tc()); },
               {{"close", false, nullptr, kDrawn}}},
        Choice{"NoSplitWhereNothingIsSplit", true, false, false, false, [](auto& f) { pickCell(f, 2, 2); }, {}},
        Choice{"NoJoinUnlessCovered", true, true, false, true, [](auto& f) { click(f.Join_Button_tc()); }, {}},
        Choice{"NoCloseWithoutViewers", true, false, false, true, [](auto& f) { click(f.Close_Button_tc()); }, {}},
        Choice{"PressOnTheGapIsNoChoice", true, false, false, true,
               [](auto& f) { testsupport::clickLeft(f.Spliter_tc(), {kPitch - 1, 3}); }, {}}),
    testsupport::RowName{});

TEST(SpliterForm, ShownModallyOverTheDrawnRectangleAndDismissed) {
    Rig rig(true, false, false, kViewer);
    rig.form.close();
    QPoint shownAt;
    QTimer::singleShot(0, &rig.form, [&] {
        shownAt = rig.form.pos();
        rig.form.reject();
    });
    EXPECT_FALSE(rig.form.ShowModalCentredOver({1000, 500, 1600, 900}));
    EXPECT_EQ(shownAt, TWindowSpliterForm::centredOver(rig.form.size(), {1000, 500, 1600, 900}));
    EXPECT_TRUE(rig.calls.empty());
}

TEST(SpliterForm, ShownModallyAtTheCornerReturnsTheChoice) {
    Rig rig(false, true, true, kViewer);
    rig.form.close();
    QTimer::singleShot(0, &rig.form, [&] { pickCell(rig.form, 1, 2); });
    EXPECT_TRUE(rig.form.ShowModalAtCorner({700, 480}, {0, 0, 1920, 1080}));
    EXPECT_EQ(rig.calls, (std::vector<Call>{{"split", false, kViewer, kDrawn, 1, 2}}));
}

struct Place {
    std::string name;
    TPoint corner;
    QPoint at;
};

class SpliterPlace : public ::testing::TestWithParam<Place> {};

TEST_P(SpliterPlace, StaysInsideTheBackgroundAtTheCorner) {
    const Place& p = GetParam();
    EXPECT_EQ(TWindowSpliterForm::atCorner({300, 200}, p.corner, {0, 0, 1920, 1080}), p.at);
}

INSTANTIATE_TEST_SUITE_P(Corners, SpliterPlace,
                         ::testing::Values(Place{"Inside", {700, 480}, {700, 480}},
                                           Place{"PastTheRight", {1800, 480}, {1620, 480}},
                                           Place{"PastTheBottom", {700, 1000}, {700, 880}},
                                           Place{"PastBoth", {1920, 1080}, {1620, 880}},
                                           Place{"LeftOfTheWall", {-50, -20}, {0, 0}}),
                         testsupport::RowName{});

TEST(SpliterForm, CentresOverTheRectangle) {
    EXPECT_EQ(TWindowSpliterForm::centredOver({300, 200}, {100, 80, 700, 480}), QPoint(250, 180));
}

}  // namespace
