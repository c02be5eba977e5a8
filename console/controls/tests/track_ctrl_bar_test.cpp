/*
 * Runs the skinned track bars on a plain QWidget parent and checks pixel positions, values and
 * recorded change events together. Bar32 builds a 200 pixel bar whose events land in a vector, so
 * a test can tell a silent move from one that fires. Values reach the bar by two routes: the
 * program's setters, and simulated mouse input on the knob or the empty bar. The two routes obey
 * different rules about holding, clamping and firing, and most tests pin one of those rules. The
 * closing test covers the skin loader that supplies the pictures.
 */
#include "console/controls/track_ctrl_bar.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>
#include <limits>
#include <vector>

#include "console/controls/skin.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using console::TTrackCtrlBar;
using console::TTrackCtrlBar_64;
using testsupport::moveHoldingLeft;
using testsupport::pressLeft;
using testsupport::releaseLeft;

// Tests add half of this to the knob's left to get its centre, so a skin with another knob size
// would shift the expected numbers.
constexpr int32_t kKnob = 14;  // the skin's knob is 14 x 14
// The x of the empty bar itself. The control's own Left lies half a knob further left, at 40 - 7 =
// 33.
constexpr int32_t kBarLeft = 40;

// A 0..1000 bar 200 pixels wide on a parent, recording its events.
struct Bar32 {
    QWidget parent;
    TTrackCtrlBar bar;
    std::vector<int32_t> events;
    explicit Bar32(int32_t min = 0, int32_t max = 1000) {
        parent.resize(400, 100);
        bar.SetParent(&parent);
        // SetLeft takes the outer edge and adds half a knob, so 33 puts the bar at x 40.
        bar.SetLeft(kBarLeft - kKnob / 2);
        bar.SetTop(10);
        // The outer width includes one whole knob, half of it overhanging at either end; 214
        // leaves a bar of 200.
        bar.SetWidth(200 + kKnob);
        bar.SetMax_n32p(max);
        bar.SetMin_n32p(min);
        // The handler captures this, so a Bar32 must stay where it was built; a copy or move would
        // leave it writing to the old events.
        bar.OnPositionChange = [this](TTrackCtrlBar&, int32_t v) { events.push_back(v); };
    }
    // At the left end this equals kBarLeft, at the right end kBarLeft + 200.
    int32_t knobCentre() { return bar.Pat().x() + kKnob / 2; }
    // One press, one move and one release, so a drag over a non-empty range adds one event. dx may
    // overshoot, as the control stops the knob with its centre on an end of the bar.
    void drag(int32_t dx) {
        pressLeft(bar.Pat(), {5, 5});
        moveHoldingLeft(bar.Pat(), {5 + dx, 5});
        releaseLeft(bar.Pat(), {5 + dx, 5});
    }
};

TEST(TrackCtrlBar, KnobSitsByPositionAndDragsToTheEnds) {
    Bar32 b;
    EXPECT_EQ(b.bar.Width(), 200 + kKnob);
    EXPECT_EQ(b.bar.Left(), kBarLeft - kKnob / 2);
    EXPECT_EQ(b.bar.Height(), kKnob);
    b.bar.SetPosition_n32p(500);
    EXPECT_EQ(b.knobCentre(), kBarLeft + 100);
    EXPECT_EQ(b.bar.BarFront().width(), 100);
    EXPECT_EQ(b.events, (std::vector<int32_t>{500}));

    // The knob starts at x 133 and may go no further than 233, which puts its centre at 240, fills
    // 200 pixels and gives the maximum, 1000.
    b.drag(1000);
    EXPECT_EQ(b.bar.Position_n32p(), 1000);
    EXPECT_EQ(b.knobCentre(), kBarLeft + 200);
    b.drag(-5000);
    EXPECT_EQ(b.bar.Position_n32p(), 0);
    EXPECT_EQ(b.knobCentre(), kBarLeft);
    EXPECT_EQ(b.bar.BarFront().width(), 0);
    EXPECT_EQ(b.events, (std::vector<int32_t>{500, 1000, 0}));
}

TEST(TrackCtrlBar, BarsCentreOnTheKnobAndKeepTheirOrder) {
    Bar32 b;
    // Bar pictures are 6 high: (14 - 6) div 2 below the knob's top.
    EXPECT_EQ(b.bar.BarBack().height(), 6);
    EXPECT_EQ(b.bar.BarBack().y(), 10 + 4);
    EXPECT_EQ(b.bar.BarFront().y(), 10 + 4);
    EXPECT_EQ(b.bar.BarBack().Picture().width(), 200);
    // raise() moves a widget to the end of its parent's child list, so the list order is the
    // stacking order with the topmost widget last.
    const QObjectList& order = b.parent.children();
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[0], &b.bar.BarBack());
    EXPECT_EQ(order[1], &b.bar.BarFront());
    EXPECT_EQ(order[2], &b.bar.Pat());
}

struct WriteRow {
    const char* name;
    int32_t start;  // position written first (its event is not counted)
    int32_t write;
    int32_t position;
    bool fires;
};
class PositionWrite : public ::testing::TestWithParam<WriteRow> {};

// The range is 100..1000. The event count matters as much as the value: a write that clamps back
// to the current position must stay silent, as with 5000 written while the bar already stands at
// 1000.
TEST_P(PositionWrite, ClampsAndFiresOnlyOnChange) {
    const WriteRow& r = GetParam();
    Bar32 b(100, 1000);
    b.bar.SetPosition_n32p(r.start);
    // The first write may have fired, so it is dropped here to leave the write under test alone in
    // the list.
    b.events.clear();
    b.bar.SetPosition_n32p(r.write);
    EXPECT_EQ(b.bar.Position_n32p(), r.position);
    EXPECT_EQ(b.events.size(), r.fires ? 1u : 0u);
}

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
INSTANTIATE_TEST_SUITE_P(Rows, PositionWrite,
                         ::testing::Values(WriteRow{"inside", 500, 600, 600, true},
                                           WriteRow{"same_value", 500, 500, 500, false},
                                           WriteRow{"largest_accepted", 500, 1000, 1000, true},
                                           WriteRow{"above_max_clamps", 500, 1001, 1000, true},
                                           WriteRow{"int_max_clamps", 500, kIntMax, 1000, true},
                                           WriteRow{"smallest_accepted", 500, 100, 100, true},
                                           WriteRow{"below_min_clamps", 500, 99, 100, true},
                                           WriteRow{"int_min_clamps", 500, kIntMin, 100, true},
                                           WriteRow{"clamped_to_current_max", 1000, 5000, 1000, false},
                                           WriteRow{"clamped_to_current_min", 100, -1, 100, false}),
                         testsupport::RowName{});

// A maximum at or below the minimum of 100 drops both limits to 0, not to the value written. After
// that neither program writes nor a drag move the knob or fire, because setPosition and knobTo
// both return early when the limits are equal.
TEST(TrackCtrlBar, MaxNotAboveMinEmptiesTheRange) {
    for (const int32_t max : {100, 99, -1, kIntMin}) {
        Bar32 b(100, 1000);
        b.bar.SetPosition_n32p(700);
        b.events.clear();
        b.bar.SetMax_n32p(max);
        EXPECT_EQ(b.bar.Min_n32p(), 0) << max;
        EXPECT_EQ(b.bar.Max_n32p(), 0) << max;
        EXPECT_EQ(b.knobCentre(), kBarLeft) << max;
        for (const int32_t v : {5, -5, kIntMax}) b.bar.SetPosition_n32p(v);
        b.drag(50);
        EXPECT_EQ(b.bar.Position_n32p(), 0) << max;
        EXPECT_EQ(b.knobCentre(), kBarLeft) << max;
        EXPECT_TRUE(b.events.empty()) << max;
    }
}

// The opposite case to lowering the maximum: raising the minimum past 1000 keeps the new number
// and pulls the maximum up to it, giving 2000..2000. The position follows the minimum and the knob
// goes to the left end.
TEST(TrackCtrlBar, MinAboveMaxRaisesMaxAndStartsAtTheLeft) {
    Bar32 b(0, 1000);
    b.bar.SetPosition_n32p(700);
    b.bar.SetMin_n32p(2000);
    EXPECT_EQ(b.bar.Min_n32p(), 2000);
    EXPECT_EQ(b.bar.Max_n32p(), 2000);
    EXPECT_EQ(b.bar.Position_n32p(), 2000);
    EXPECT_EQ(b.knobCentre(), kBarLeft);
}

// The lock silences the event on all three paths while value and knob still move. From 500 the
// centre is 100 pixels in; 50 more gives 150 of 200, or 750, and a click at 20 gives 100.
TEST(TrackCtrlBar, LockMovesTheKnobSilently) {
    Bar32 b;
    b.bar.LockPositionEvent_b8p = true;
    b.bar.SetPosition_n32p(500);
    EXPECT_EQ(b.knobCentre(), kBarLeft + 100);
    b.drag(50);
    EXPECT_EQ(b.bar.Position_n32p(), 750);
    releaseLeft(b.bar.BarBack(), {20, 2});
    EXPECT_EQ(b.bar.Position_n32p(), 100);
    EXPECT_TRUE(b.events.empty());
}

// Pressing sets the held flag, and program writes are dropped, not queued, until the release. The
// move of 20 pixels gives 20 / 200 * 1000 = 100, and the write of 900 takes effect when repeated
// afterwards.
TEST(TrackCtrlBar, HeldKnobIgnoresOutsideWrites) {
    Bar32 b;
    pressLeft(b.bar.Pat(), {5, 5});
    moveHoldingLeft(b.bar.Pat(), {25, 5});
    b.bar.SetPosition_n32p(900);
    EXPECT_EQ(b.bar.Position_n32p(), 100);
    EXPECT_EQ(b.knobCentre(), kBarLeft + 20);
    releaseLeft(b.bar.Pat(), {25, 5});
    b.bar.SetPosition_n32p(900);
    EXPECT_EQ(b.bar.Position_n32p(), 900);
}

TEST(TrackCtrlBar, BarClickPutsTheKnobThere) {
    Bar32 b;
    // A release alone is enough, since the bars react to mouse-up and need no press before it. The
    // knob's centre goes to the clicked x.
    releaseLeft(b.bar.BarBack(), {150, 2});
    EXPECT_EQ(b.bar.Position_n32p(), 750);
    EXPECT_EQ(b.knobCentre(), kBarLeft + 150);
    // Outside the empty bar's rectangle nothing moves.
    releaseLeft(b.bar.BarBack(), {150, 6});
    releaseLeft(b.bar.BarBack(), {-1, 2});
    EXPECT_EQ(b.events, (std::vector<int32_t>{750}));
}

// Detaching clears the range, the position, the lock and the bound event in one step, so an owner
// that attaches the bar again has to set them up anew.
TEST(TrackCtrlBar, NoParentResetsAndSilences) {
    Bar32 b;
    b.bar.SetPosition_n32p(500);
    b.bar.LockPositionEvent_b8p = true;
    b.bar.SetParent(nullptr);
    EXPECT_EQ(b.bar.Min_n32p(), 0);
    EXPECT_EQ(b.bar.Max_n32p(), 0);
    EXPECT_EQ(b.bar.Position_n32p(), 0);
    EXPECT_FALSE(b.bar.LockPositionEvent_b8p);
    EXPECT_FALSE(b.bar.OnPositionChange);
    EXPECT_EQ(b.bar.Pat().pos(), QPoint(0, 0));
    // Position writes without a parent fire nothing even with an event bound.
    int fired = 0;
    // Raising the maximum from the cleared 0..0 makes a usable range again; without it the write
    // of 5 would end at 0.
    b.bar.SetMax_n32p(10);
    b.bar.OnPositionChange = [&](TTrackCtrlBar&, int32_t) { ++fired; };
    b.bar.SetPosition_n32p(5);
    EXPECT_EQ(b.bar.Position_n32p(), 5);
    EXPECT_EQ(fired, 0);
}

TEST(TrackCtrlBar, HoverSwapsTheKnobsFace) {
    Bar32 b;
    const QImage normal = b.bar.Pat().Picture();
    QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
    QApplication::sendEvent(&b.bar.Pat(), &enter);
    EXPECT_EQ(b.bar.Pat().Picture(), console::skinPicture("ScrollPat_2"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b.bar.Pat(), &leave);
    EXPECT_EQ(b.bar.Pat().Picture(), normal);
}

// The name is stored even when no picture goes by it, so the getter and the face shown can differ
// until a known name is set.
TEST(TrackCtrlBar, UnknownBackPictureKeepsTheFace) {
    Bar32 b;
    const QImage built = b.bar.BarBack().Picture();
    b.bar.SetImageResourceName_ScrollBar_Back_s16p("No_Such_Picture");
    EXPECT_EQ(b.bar.ImageResourceName_ScrollBar_Back_s16p(), "No_Such_Picture");
    EXPECT_EQ(b.bar.BarBack().Picture(), built);
    b.bar.SetImageResourceName_ScrollBar_Back_s16p("ScrollBar_1");
    EXPECT_EQ(b.bar.BarBack().Picture(), console::skinPicture("ScrollBar_1"));
}

// On a range of 10^18 over 200 pixels, one pixel is worth 5 * 10^15. Position 10^16 - 1 is just
// short of two pixels and must truncate to 1, which fails if the sum passes through a double.
TEST(TrackCtrlBar64, CentresTheKnobWithEveryBitOfThePosition) {
    QWidget parent;
    TTrackCtrlBar_64 bar;
    bar.SetParent(&parent);
    bar.SetLeft(kBarLeft - kKnob / 2);
    bar.SetWidth(200 + kKnob);
    bar.SetMax_n64p(1'000'000'000'000'000'000);
    std::vector<int64_t> events;
    bar.OnPositionChange = [&](TTrackCtrlBar_64&, int64_t v) { events.push_back(v); };
    bar.SetPosition_n64p(10'000'000'000'000'000 - 1);
    EXPECT_EQ(bar.Pat().x() + kKnob / 2, kBarLeft + 1);
    // The largest int64 clamps to the maximum, and the event carries the clamped value.
    bar.SetPosition_n64p(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(bar.Position_n64p(), 1'000'000'000'000'000'000);
    EXPECT_EQ(bar.Pat().x() + kKnob / 2, kBarLeft + 200);
    releaseLeft(bar.BarBack(), {100, 2});
    EXPECT_EQ(bar.Position_n64p(), 500'000'000'000'000'000);
    EXPECT_EQ(events, (std::vector<int64_t>{10'000'000'000'000'000 - 1, 1'000'000'000'000'000'000,
                                            500'000'000'000'000'000}));
}

}  // namespace

namespace {

TEST(Skin, MissingPictureIsReportedOnceAndKeepsTheFace) {
    panel::TImage image;
    // Gives the image a real face first, so the later comparison shows that the failed loads left
    // it alone.
    ASSERT_TRUE(console::loadSkin(image, "ScrollPat_2"));
    const QImage before = image.Picture();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(console::loadSkin(image, "ScrollPat_Missing_Once"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.Picture(), before);
    size_t count = 0;
    // Counts how often the name appears in the captured text, so the three failed loads together
    // must mention it exactly once.
    for (size_t at = said.find("ScrollPat_Missing_Once"); at != std::string::npos;
         at = said.find("ScrollPat_Missing_Once", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << said;
}

}  // namespace
