#include "console/controls/play_frame_zoom_bar.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <limits>
#include <vector>

#include "console/controls/skin.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using console::TTrackCtrlBar_PlayFrameZoom;
using testsupport::moveHoldingLeft;
using testsupport::pressLeft;
using testsupport::releaseLeft;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// The skin: track 180 x 8, knob 20 x 28, so the knob travels 180 + 20 - 20.
constexpr int32_t kTrackLeft = 50;
constexpr int32_t kTravel = 180;

struct Zoom {
    QWidget parent;
    TTrackCtrlBar_PlayFrameZoom bar{&parent};
    std::vector<int32_t> events;
    Zoom(int32_t min, int32_t max) {
        bar.SetMin_n32p(min);
        bar.SetMax_n32p(max);
        bar.OnPositionChange = [this](TTrackCtrlBar_PlayFrameZoom&, int32_t v) { events.push_back(v); };
    }
    int32_t knobLeft() { return bar.SlidePat().x(); }
    QString label() { return bar.ZoomRateLabel().text(); }
    void drag(int32_t dx) {
        pressLeft(bar.SlidePat(), {10, 10});
        moveHoldingLeft(bar.SlidePat(), {10 + dx, 10});
        releaseLeft(bar.SlidePat(), {10 + dx, 10});
    }
};

TEST(ZoomBar, GeometryFollowsThePictures) {
    Zoom z(0, 100);
    EXPECT_EQ(z.bar.size(), QSize(50 + 180 + 10, 30));
    EXPECT_EQ(z.bar.ZoomRateLabel().geometry(), QRect(0, 0, 50, 24));
    EXPECT_EQ(z.bar.TrackBG().geometry(), QRect(kTrackLeft, 5, 180, 8));
    EXPECT_EQ(z.bar.TrackFG().geometry(), QRect(kTrackLeft, 5, 0, 8));
    EXPECT_EQ(z.bar.SlidePat().pos(), QPoint(kTrackLeft - 10, 1));
    EXPECT_EQ(z.bar.ValidTrackWidth_n32p(), kTravel);
    EXPECT_EQ(z.label(), "0%");
}

struct ZoomWrite {
    const char* name;
    int32_t start;
    int32_t write;
    int32_t position;
    bool fires;
};
class ZoomPositionWrite : public ::testing::TestWithParam<ZoomWrite> {};

TEST_P(ZoomPositionWrite, ClampsAndFiresOnlyOnChange) {
    const ZoomWrite& r = GetParam();
    Zoom z(50, 100);
    z.bar.SetPosition_n32p(r.start);
    z.events.clear();
    z.bar.SetPosition_n32p(r.write);
    EXPECT_EQ(z.bar.Position_n32p(), r.position);
    EXPECT_EQ(z.events.size(), r.fires ? 1u : 0u);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10 + console::zoomKnobLeft(r.position, 50, 100, kTravel, 10));
    EXPECT_EQ(z.bar.TrackFG().width(), z.knobLeft() + 10 - kTrackLeft);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZoomPositionWrite,
                         ::testing::Values(ZoomWrite{"inside", 60, 75, 75, true},
                                           ZoomWrite{"same_value", 75, 75, 75, false},
                                           ZoomWrite{"largest_accepted", 60, 100, 100, true},
                                           ZoomWrite{"above_max_clamps", 60, 101, 100, true},
                                           ZoomWrite{"int_max_clamps", 60, kIntMax, 100, true},
                                           ZoomWrite{"smallest_accepted", 60, 50, 50, true},
                                           ZoomWrite{"below_min_clamps", 60, 49, 50, true},
                                           ZoomWrite{"int_min_clamps", 60, kIntMin, 50, true},
                                           ZoomWrite{"clamped_to_current_max", 100, 500, 100, false},
                                           ZoomWrite{"clamped_to_current_min", 50, -1, 50, false}),
                         testsupport::RowName{});

TEST(ZoomBar, KnobAndLabelForAPosition) {
    Zoom z(50, 100);
    z.bar.SetPosition_n32p(75);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10 + 90);
    EXPECT_EQ(z.bar.TrackFG().width(), 90);
    EXPECT_EQ(z.label(), "75%");
}

TEST(ZoomBar, RoundsHalvesToEven) {
    // 1/8 and 3/8 of 180 px are 22.5 and 67.5; of 100 % 12.5 and 37.5.
    EXPECT_EQ(console::zoomKnobLeft(1, 0, 8, 180, 10), 22);
    EXPECT_EQ(console::zoomKnobLeft(3, 0, 8, 180, 10), 68);
    EXPECT_EQ(console::zoomPercent(1, 8), 12);
    EXPECT_EQ(console::zoomPercent(3, 8), 38);
    EXPECT_EQ(console::zoomPercent(5, 0), 0);
    // Half the travel of a 0..1 and a 0..3 range: 0.5 and 1.5.
    EXPECT_EQ(console::zoomPositionAt(2 - 10 + 50, 50, 4, 0, 1), 0);
    EXPECT_EQ(console::zoomPositionAt(2 - 10 + 50, 50, 4, 0, 3), 2);
    EXPECT_EQ(console::zoomPositionAt(40, 50, 0, 7, 9), 7);
}

TEST(ZoomBar, DragPastEitherEndGivesExactlyMinOrMax) {
    Zoom z(37, 211);
    z.drag(5000);
    EXPECT_EQ(z.bar.Position_n32p(), 211);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10 + kTravel);
    z.drag(-5000);
    EXPECT_EQ(z.bar.Position_n32p(), 37);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10);
    EXPECT_EQ(z.bar.TrackFG().width(), 0);
    EXPECT_EQ(z.events, (std::vector<int32_t>{211, 37}));
    EXPECT_EQ(z.label(), "18%");
}

TEST(ZoomBar, TrackClickPutsTheMarkerThere) {
    Zoom z(0, 180);
    releaseLeft(z.bar.TrackBG(), {45, 4});
    EXPECT_EQ(z.bar.Position_n32p(), 45);
    EXPECT_EQ(z.knobLeft() + 10, kTrackLeft + 45);
    releaseLeft(z.bar.TrackBG(), {45, 8});  // below the track
    EXPECT_EQ(z.events, (std::vector<int32_t>{45}));
}

TEST(ZoomBar, LockedBarMovesWithoutEvents) {
    Zoom z(50, 100);
    z.bar.SetLockPositionEvent_b8p(true);
    z.bar.SetPosition_n32p(75);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10 + 90);
    z.drag(30);
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10 + 120);
    EXPECT_EQ(z.bar.Position_n32p(), 83);
    releaseLeft(z.bar.TrackBG(), {0, 4});
    EXPECT_EQ(z.bar.Position_n32p(), 50);
    EXPECT_TRUE(z.events.empty());
}

// One wall narrower than its panel fits at over 100 %, which empties the
// range; the next host's fit must still set it.
TEST(ZoomBar, FitAboveFullEmptiesAndTheNextFitSetsTheRange) {
    Zoom z(0, 100);
    z.bar.SetMin_n32p(150);
    z.bar.SetMax_n32p(100);
    EXPECT_EQ(z.bar.Min_n32p(), 0);
    EXPECT_EQ(z.bar.Max_n32p(), 0);
    z.bar.SetPosition_n32p(70);
    EXPECT_EQ(z.bar.Position_n32p(), 0);
    z.bar.SetMin_n32p(50);
    EXPECT_EQ(z.bar.Max_n32p(), 50);
    z.bar.SetMax_n32p(100);
    EXPECT_EQ(z.bar.Min_n32p(), 50);
    EXPECT_EQ(z.bar.Max_n32p(), 100);
    EXPECT_EQ(z.bar.Position_n32p(), 50);
    EXPECT_EQ(z.label(), "50%");
    z.bar.SetPosition_n32p(100);
    EXPECT_EQ(z.events, (std::vector<int32_t>{100}));
}

TEST(ZoomBar, NegativeMinAndUnchangedValuesAreRefused) {
    Zoom z(20, 100);
    z.bar.SetPosition_n32p(60);
    for (const int32_t min : {-1, kIntMin, 20}) z.bar.SetMin_n32p(min);
    z.bar.SetMax_n32p(100);
    EXPECT_EQ(z.bar.Min_n32p(), 20);
    EXPECT_EQ(z.bar.Position_n32p(), 60);
    z.bar.SetMin_n32p(0);
    EXPECT_EQ(z.bar.Min_n32p(), 0);
    EXPECT_EQ(z.bar.Position_n32p(), 0);
}

TEST(ZoomBar, MaxZeroKeepsLabelAndFilledPart) {
    Zoom z(20, 100);
    z.bar.SetPosition_n32p(60);
    z.bar.SetMax_n32p(0);
    EXPECT_EQ(z.bar.Max_n32p(), 0);
    EXPECT_EQ(z.label(), "60%");
    EXPECT_EQ(z.knobLeft(), kTrackLeft - 10);
}

TEST(ZoomBar, KnobFacesFollowThePointer) {
    Zoom z(0, 100);
    panel::TImage& knob = z.bar.SlidePat();
    QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
    QApplication::sendEvent(&knob, &enter);
    EXPECT_EQ(knob.Picture(), console::skinPicture("Slider_PlayFrame_2"));
    pressLeft(knob, {5, 5});
    EXPECT_EQ(knob.Picture(), console::skinPicture("Slider_PlayFrame_3"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&knob, &leave);
    EXPECT_EQ(knob.Picture(), console::skinPicture("Slider_PlayFrame_1"));
}

}  // namespace
