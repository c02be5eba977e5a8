/*
 * Checks an outline drawn from four thin panels on a parent widget. Most tests set a border width
 * and a rectangle through the frame, then read the panels' own bounds and compare them with what
 * the frame reports. The last ones cover reparenting and ownership, where parent and frame can
 * each be the first to go. Every test calls widgetApp() before it makes a widget, because Qt needs
 * its application object first.
 */
#include "host/viewers/viewer/rectangle_frame.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

#include "host/panel/kit/tcolor.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using viewers::TRect;
using viewers::TRectangleFrame;

// Right and bottom are exclusive, so a panel 2 wide at 100 reads back as 100 to 102.
TRect boundsOf(const panel::TPanel& p) { return p.BoundsRect(); }

// One row of the geometry table; the border is set before the rectangle is applied.
struct Outline {
    std::string name;
    uint8_t border;
    TRect rect;
};

class FrameOutline : public ::testing::TestWithParam<Outline> {};

// Left and right panels run the full height and top and bottom the full width, so they overlap in
// the corners. With border 2 and {100, 50, 300, 250}, the right panel is {298, 50, 300, 250}.
TEST_P(FrameOutline, PanelsLieOnTheEdgesAndReadBackTheRectangle) {
    testsupport::widgetApp();
    const auto [name, bw, r] = GetParam();
    QWidget parent;
    TRectangleFrame frame(&parent, false);
    frame.SetBorderWidth_u8p(bw);
    frame.SetBoundsRect_rp(r);
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::LeftEdge)), (TRect{r.Left, r.Top, r.Left + bw, r.Bottom}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::TopEdge)), (TRect{r.Left, r.Top, r.Right, r.Top + bw}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::RightEdge)), (TRect{r.Right - bw, r.Top, r.Right, r.Bottom}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::BottomEdge)), (TRect{r.Left, r.Bottom - bw, r.Right, r.Bottom}));
    // The outer rectangle must come back exactly, even where the panels overlap or the rectangle
    // is empty.
    EXPECT_EQ(frame.BoundsRect_rp(), r);
    EXPECT_EQ(frame.Left_n32p(), r.Left);
    EXPECT_EQ(frame.Top_n32p(), r.Top);
    EXPECT_EQ(frame.Width_n32p(), r.Width());
    EXPECT_EQ(frame.Height_n32p(), r.Height());
    EXPECT_EQ(frame.BorderWidth_u8p(), bw);
}

// The narrow row is 3 wide with borders of 2, so the left panel covers 100 to 102 and the right
// one 101 to 103. The empty row puts the right panel at 8 to 10, outside the rectangle, and still
// has to read back as {10, 10, 10, 10}.
INSTANTIATE_TEST_SUITE_P(Rects, FrameOutline,
                         ::testing::Values(Outline{"Border2", 2, {100, 50, 300, 250}},
                                           Outline{"Border1AtOrigin", 1, {0, 0, 24, 24}},
                                           Outline{"Border5Wide", 5, {7, 9, 1927, 1089}},
                                           Outline{"NegativeCorner", 3, {-10, -20, 30, 40}},
                                           Outline{"NarrowerThanTwoBorders", 2, {100, 100, 103, 200}},
                                           Outline{"Empty", 2, {10, 10, 10, 10}}),
                         testsupport::RowName{});

TEST(RectangleFrame, StartsHiddenLimeOneWideAndLetsTheMouseThrough) {
    testsupport::widgetApp();
    QWidget parent;
    TRectangleFrame frame(&parent, true);
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{0, 0, 24, 24}));
    EXPECT_EQ(frame.BorderWidth_u8p(), 1);
    EXPECT_EQ(frame.Color_n32p(), panel::clLime);
    EXPECT_FALSE(frame.Visible_b8p());
    EXPECT_FALSE(frame.Enabled_b8p());
    for (int e = 0; e < 4; ++e) {
        const auto& p = frame.panel(static_cast<TRectangleFrame::Edge>(e));
        // The tag equals the Edge value, so the enum order is part of what is checked.
        EXPECT_EQ(p.Tag, e);
        EXPECT_EQ(p.parentWidget(), &parent);
        EXPECT_TRUE(p.AlphaBlend_b8p());
        EXPECT_EQ(p.AlphaBlendValue_u8p(), 254);
        EXPECT_FALSE(p.Enabled());
    }
    // Frame and parent must both be shown before the hit test, as childAt passes over hidden
    // widgets and would return null for the wrong reason.
    parent.resize(100, 100);
    frame.SetBoundsRect_rp({0, 0, 100, 100});
    frame.Show();
    parent.show();
    // The point (0, 50) lies on the left panel, which covers x 0 to 1. Null means that the mouse
    // falls through to the parent.
    EXPECT_EQ(parent.childAt(0, 50), nullptr);
}

// A wider border grows inwards: with 5 in place of 2, the right panel starts at 300 - 5 = 295 and
// the outer edge stays at 300. This covers the order that the table test does not, width after
// rectangle.
TEST(RectangleFrame, NewBorderWidthKeepsTheOuterRectangle) {
    testsupport::widgetApp();
    QWidget parent;
    TRectangleFrame frame(&parent, false);
    frame.SetBorderWidth_u8p(2);
    frame.SetBoundsRect_rp({100, 50, 300, 250});
    frame.SetBorderWidth_u8p(5);
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{100, 50, 300, 250}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::RightEdge)), (TRect{295, 50, 300, 250}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::BottomEdge)), (TRect{100, 245, 300, 250}));
}

// The right edge becomes 100 + 50 = 150, so its panel sits at 148 to 150, while the left panel
// stays put.
TEST(RectangleFrame, WidthKeepsTheLeftEdgeAndMovesOnlyTheRightPanel) {
    testsupport::widgetApp();
    QWidget parent;
    TRectangleFrame frame(&parent, false);
    frame.SetBorderWidth_u8p(2);
    frame.SetBoundsRect_rp({100, 50, 300, 250});
    frame.SetWidth_n32p(50);
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::LeftEdge)), (TRect{100, 50, 102, 250}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::RightEdge)), (TRect{148, 50, 150, 250}));
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{100, 50, 150, 250}));
    frame.SetHeight_n32p(30);
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{100, 50, 150, 80}));
    // The bottom panel now ends at 150 as well, so it has followed the new width as well as the
    // new height.
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::BottomEdge)), (TRect{100, 78, 150, 80}));
}

// Setting left or top moves the frame and keeps its size of 200 by 200: left 10 gives right 210,
// and top -5 gives bottom 195.
TEST(RectangleFrame, LeftAndTopMoveTheWholeOutline) {
    testsupport::widgetApp();
    QWidget parent;
    TRectangleFrame frame(&parent, false);
    frame.SetBorderWidth_u8p(2);
    frame.SetBoundsRect_rp({100, 50, 300, 250});
    frame.SetLeft_n32p(10);
    frame.SetTop_n32p(-5);
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{10, -5, 210, 195}));
    EXPECT_EQ(boundsOf(frame.panel(TRectangleFrame::RightEdge)), (TRect{208, -5, 210, 195}));
}

TEST(RectangleFrame, AppliesColourVisibilityAndEnablingToAllFour) {
    testsupport::widgetApp();
    QWidget parent;
    TRectangleFrame frame(&parent, false);
    frame.SetColor_n32p(panel::clRed);
    frame.Show();
    frame.SetEnabled_b8p(true);
    for (int e = 0; e < 4; ++e) {
        const auto& p = frame.panel(static_cast<TRectangleFrame::Edge>(e));
        EXPECT_EQ(p.Color(), panel::clRed);
        // The parent is never shown here, so Visible() has to report the panel's own setting;
        // QWidget::isVisible() would be false under a hidden parent.
        EXPECT_TRUE(p.Visible());
        EXPECT_TRUE(p.Enabled());
    }
    EXPECT_TRUE(frame.Visible_b8p());
    frame.Hide();
    EXPECT_FALSE(frame.panel(TRectangleFrame::BottomEdge).Visible());
}

// The panels have to change parent along with the frame and keep their coordinates. Both widgets
// are declared before the frame and so outlive it.
TEST(RectangleFrame, MovesToANewParentWithItsPlace) {
    testsupport::widgetApp();
    QWidget first, second;
    TRectangleFrame frame(&first, false);
    frame.SetBoundsRect_rp({5, 6, 70, 80});
    frame.SetParent_tp(&second);
    EXPECT_EQ(frame.Parent_tp(), &second);
    EXPECT_EQ(frame.panel(TRectangleFrame::TopEdge).parentWidget(), &second);
    EXPECT_EQ(frame.BoundsRect_rp(), (TRect{5, 6, 70, 80}));
}

// Whichever goes first, each of the four panels is destroyed exactly once
// (a second delete of a panel its parent took is caught by the sanitizer).
TEST(RectangleFrame, OutlivesAParentThatGoesFirst) {
    testsupport::widgetApp();
    auto parent = std::make_unique<QWidget>();
    auto frame = std::make_unique<TRectangleFrame>(parent.get(), false);
    // Counts the destroyed signals of the panels. The connections are made while the panels still
    // exist, and the count outlives both resets below.
    int destroyed = 0;
    for (auto edge : {TRectangleFrame::LeftEdge, TRectangleFrame::TopEdge, TRectangleFrame::RightEdge,
                      TRectangleFrame::BottomEdge})
        QObject::connect(&frame->panel(edge), &QObject::destroyed, [&] { ++destroyed; });
    // A QWidget deletes its children, so the panels go here while the frame object still lives.
    parent.reset();
    EXPECT_EQ(destroyed, 4) << "the parent takes the four panels with it";
    // The frame must notice that its panels are already gone and leave them alone, which keeps the
    // count at 4.
    frame.reset();
    EXPECT_EQ(destroyed, 4);
}

TEST(RectangleFrame, TakesItsPanelsWhenItGoesBeforeItsParent) {
    testsupport::widgetApp();
    QWidget parent;
    auto frame = std::make_unique<TRectangleFrame>(&parent, false);
    // Shows that the search does find the panels, so the empty result after the reset means they
    // were deleted.
    ASSERT_EQ(parent.findChildren<panel::TPanel*>().size(), 4u);
    frame.reset();
    EXPECT_TRUE(parent.findChildren<panel::TPanel*>().empty()) << "the frame left its panels on the parent";
}

}  // namespace
