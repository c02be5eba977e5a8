#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <climits>

#include "console/controls/arrow_repeat.h"
#include "console/controls/control_geometry.h"
#include "console/controls/edit.h"
#include "console/controls/number_box.h"
#include "host/panel/kit/image.h"
#include "testsupport/widget_app.h"

namespace console {
namespace {

using namespace std::chrono_literals;

struct BandRow {
    const char* name;
    int32_t clientHeight;
    int32_t lineHeight;
    LineBand band;
};
class EditBand : public ::testing::TestWithParam<BandRow> {};

TEST_P(EditBand, CentresOneLine) {
    const auto& row = GetParam();
    EXPECT_EQ(centredLineBand(row.clientHeight, row.lineHeight), row.band);
}
INSTANTIATE_TEST_SUITE_P(Table, EditBand,
                         ::testing::Values(BandRow{"thirty_sixteen", 30, 16, {7, 23}},
                                           BandRow{"odd_rest_rounds_down", 31, 16, {7, 23}},
                                           BandRow{"exact", 16, 16, {0, 16}},
                                           BandRow{"line_taller", 10, 16, {-3, 13}},
                                           BandRow{"int_max", INT_MAX, 16, {1073741815, 1073741831}},
                                           BandRow{"int_min_line", 0, INT_MIN, {1073741824, -1073741824}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditCentring, BandForTheLineAndNotAgainAtTheSameSize) {
    testsupport::widgetApp();
    QWidget parent;
    parent.resize(200, 100);
    TEdit edit(&parent);
    edit.setText("Host 1");
    edit.SetParentBackground(false);
    edit.resize(120, 30);
    parent.show();
    QImage shot(edit.size(), QImage::Format_ARGB32);
    edit.render(&shot);
    const LineBand expected = centredLineBand(30, edit.LineHeight());
    EXPECT_EQ(edit.TextBand(), expected);
    const int32_t applied = edit.CentringsApplied();
    EXPECT_GE(applied, 1);
    edit.render(&shot);
    edit.repaint();
    EXPECT_EQ(edit.CentringsApplied(), applied) << "a repaint at the same size set the band again";
    edit.resize(120, 50);
    edit.render(&shot);
    EXPECT_EQ(edit.TextBand(), centredLineBand(50, edit.LineHeight()));
    EXPECT_EQ(edit.CentringsApplied(), applied + 1);
}

TEST(EditFocus, ParentBackgroundOffWhileFocusedThenTheKeptValue) {
    testsupport::widgetApp();
    QWidget parent;
    TEdit edit(&parent);
    parent.show();
    std::vector<bool> seenOpaque;
    edit.OnEnter_fm = [&](TEdit& e) { seenOpaque.push_back(e.autoFillBackground()); };
    edit.OnExit_fm = [&](TEdit& e) { seenOpaque.push_back(e.autoFillBackground()); };
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&edit, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(seenOpaque, (std::vector<bool>{true, false})) << "events fire after the switch";
}

struct FaceRow {
    const char* name;
    int32_t itemHeight;
    QRect face;
};
class TileFace : public ::testing::TestWithParam<FaceRow> {};

TEST_P(TileFace, SeventeenElevenths) {
    const auto& row = GetParam();
    EXPECT_EQ(tileFaceRect(row.itemHeight), row.face);
}
INSTANTIATE_TEST_SUITE_P(Table, TileFace,
                         ::testing::Values(FaceRow{"sixty", 60, QRect(8, 8, 68, 44)},
                                           FaceRow{"half_rounds_up", 61, QRect(8, 8, 70, 45)},
                                           FaceRow{"below_half", 62, QRect(8, 8, 71, 46)},
                                           FaceRow{"just_the_margins", 16, QRect(8, 8, 0, 0)},
                                           FaceRow{"too_low", 15, QRect(8, 8, 0, 0)},
                                           FaceRow{"negative", INT_MIN, QRect(8, 8, 0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileLabel, BesideTheFaceToEightBeforeTheRight) {
    EXPECT_EQ(tileLabelRect(QRect(8, 8, 68, 44), 300), QRect(88, 8, 204, 44));
    EXPECT_EQ(tileLabelRect(QRect(8, 8, 68, 44), 50), QRect(88, 8, 0, 44));
}

TEST(NumberBoxLayoutTable, ArrowsAtTheEndsEditBetween) {
    const auto l = numberBoxLayout(100, 24, 9, 9);
    EXPECT_EQ(l.up, QRect(0, 0, 17, 24));
    EXPECT_EQ(l.down, QRect(87, 0, 13, 24));
    EXPECT_EQ(l.edit, QRect(21, 0, 100 - 17 - 13 - 10, 24));
    const auto tight = numberBoxLayout(100, 17, 9, 13);
    EXPECT_EQ(tight.up.width(), 17) << "picture + 8 not below the height: the height";
    EXPECT_EQ(tight.down.width(), 17);
    const auto loose = numberBoxLayout(100, 18, 9, 13);
    EXPECT_EQ(loose.up.width(), 17);
    EXPECT_EQ(loose.down.width(), 17);
}

struct RepeatRow {
    const char* name;
    int ticks;
    int32_t total;  // ticks plus what the ending click adds
};
class HeldArrow : public ::testing::TestWithParam<RepeatRow> {};

TEST_P(HeldArrow, ReleaseAddsNoStepAfterATick) {
    const auto& row = GetParam();
    ArrowRepeat repeat;
    repeat.press(+1);
    int32_t total = 0;
    for (int i = 0; i < row.ticks; ++i) total += repeat.tick();
    total += repeat.click();
    EXPECT_EQ(total, row.total);
    repeat.press(-1);
    EXPECT_EQ(repeat.click(), -1) << "a new press forgets the old ticks";
}
INSTANTIATE_TEST_SUITE_P(Table, HeldArrow,
                         ::testing::Values(RepeatRow{"short_click", 0, 1}, RepeatRow{"one_tick", 1, 1},
                                           RepeatRow{"three_ticks", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberBoxArrows, HeldUpArrowStepsByTheTimerAndTheClickAddsNone) {
    testsupport::widgetApp();
    QWidget parent;
    parent.resize(300, 100);
    TNumberBox box;
    box.setGeometry(10, 10, 120, 24);
    box.setRange(0, 100);
    box.setValue(10);
    box.SetParent(&parent);
    parent.show();
    ASSERT_EQ(box.parentWidget(), box.BGPanel_tm());
    EXPECT_EQ(box.BoundsRect(), QRect(10, 10, 120, 24));
    auto& up = *box.UpArrow_Image_tm();
    EXPECT_EQ(up.x(), 0);
    EXPECT_EQ(box.DownArrow_Image_tm()->geometry().right(), 119);

    testsupport::pressLeft(up, {2, 2});
    ASSERT_TRUE(testsupport::waitDelivering([&] { return box.TimerStepCount_n32m() >= 3; }, 3s));
    testsupport::releaseLeft(up, {2, 2});
    EXPECT_FALSE(box.Timer_tm()->isActive());
    EXPECT_EQ(box.value(), 10 + box.TimerStepCount_n32m());

    const int before = box.value();
    testsupport::clickLeft(*box.DownArrow_Image_tm(), {2, 2});
    EXPECT_EQ(box.value(), before - 1) << "a short click steps once";
    box.setValue(100);
    testsupport::clickLeft(up, {2, 2});
    EXPECT_EQ(box.value(), 100) << "the limits hold";
}

TEST(NumberBoxArrows, FreeingThePanelFirstLeavesTheBoxWhole) {
    testsupport::widgetApp();
    QWidget parent;
    auto* box = new TNumberBox(&parent);
    QPointer<QWidget> up = box->UpArrow_Image_tm();
    box->setParent(&parent);  // off the panel, as a form may do before freeing
    delete box->BGPanel_tm();
    EXPECT_EQ(box->BGPanel_tm(), nullptr);
    EXPECT_TRUE(up.isNull());
    box->Refresh();
    delete box;
}

}  // namespace
}  // namespace console
