// The window's arithmetic on its own: placements, the picture's fit, pan
// steps, the wheel, the logo's size, host kinds and the size frame's grips.
#include <gtest/gtest.h>

#include "console/multi/window/main_layout.h"
#include "testsupport/row_name.h"

namespace {
using namespace console;

// One monitor size with the areas expected for it. An RPlace is left, top, width and height, while
// the TRect in play is left, top, right and bottom, so their last two numbers don't compare
// directly.
struct LayoutRow {
    const char* name;
    int32_t W, H;
    RPlace frame, pages;
    common::TRect play;
};

class MainLayoutRows : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(MainLayoutRows, AreasFollowTheMonitor) {
    const LayoutRow& row = GetParam();
    // The third argument is the same for every row, so only the monitor's size varies.
    const RMainLayout l = mainLayout(row.W, row.H, 120);
    EXPECT_EQ(l.PlayFrame_Panel, row.frame);
    EXPECT_EQ(l.FunctionItems, row.pages);
    EXPECT_EQ(l.PlayFrame_Rect, row.play);
    // The framed function bar lies inside the drawn frame, under the picture's panel.
    EXPECT_EQ(l.FunctionBar.Bottom(), row.play.Bottom - 2);
    // On the 1920x1080 row the panel ends at 34 + 696 = 730 and the drawn frame at 798, so the
    // function bar has to end at 796 and start at 730 or lower down.
    EXPECT_GE(l.FunctionBar.Top, l.PlayFrame_Panel.Bottom());
    EXPECT_EQ(l.RightFunctionBar.Bottom(), l.PlayFrame_Panel.Bottom());
}

// The left and top stay fixed and the margins to the monitor's far edges are the same in all rows:
// the panel leaves 175 at the right (1920 - 509 - 1236) and 350 below (1080 - 34 - 696), the drawn
// frame 32 and 282, the pages 304 below. A new row can be worked out from these.
INSTANTIATE_TEST_SUITE_P(
    Monitors, MainLayoutRows,
    ::testing::Values(LayoutRow{"FullHd", 1920, 1080, {509, 34, 1236, 696}, {103, 19, 340, 776}, {492, 16, 1888, 798}},
                      LayoutRow{"Qhd", 2560, 1440, {509, 34, 1876, 1056}, {103, 19, 340, 1136}, {492, 16, 2528, 1158}},
                      LayoutRow{"Hd", 1366, 768, {509, 34, 682, 384}, {103, 19, 340, 464}, {492, 16, 1334, 486}}),
    testsupport::RowName());

// The width limits here: 600 * 1920 / 3840 = 300 high, and (600 - 300) / 2 = 150 above. The
// smallest zoom is a whole percentage, 60000 / 3840 = 15.6 cut to 15.
TEST(LivePictureFit, WideWallInSquareViewTakesFullWidthHalfHeightCentred) {
    const auto fit = fitPicture(600, 600, 3840, 1920);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->Picture, (RPlace{0, 150, 600, 300}));
    EXPECT_EQ(fit->ZoomMin, 600 * 100 / 3840);
}

TEST(LivePictureFit, TallWallTakesFullHeightAndTruncates) {
    const auto fit = fitPicture(1000, 500, 1000, 3000);
    ASSERT_TRUE(fit);
    // 1000 * 500 / 3000 = 166.67 -> 166; (1000 - 166) / 2 = 417.
    EXPECT_EQ(fit->Picture, (RPlace{417, 0, 166, 500}));
    // 166 of 1000 is 16.6 percent, cut rather than rounded.
    EXPECT_EQ(fit->ZoomMin, 16);
}

// A wall with a zero side gives an empty result instead of a division by zero, so callers have to
// test the result before using it.
TEST(LivePictureFit, EmptyWallChangesNothing) {
    EXPECT_FALSE(fitPicture(600, 600, 0, 1080));
    EXPECT_FALSE(fitPicture(600, 600, 1920, 0));
    EXPECT_FALSE(refitFullScreen({0, 0, 10, 10}, 600, 600, 0, 0));
}

// The first picture is 900 wide in a view of 800, so its size and left stay, and only the top is
// centred: (600 - 300) / 2 = 150. It also brings no new smallest zoom. The second is smaller than
// the view both ways, so it is fitted afresh, and 4:3 fills 800x600 exactly.
TEST(LivePictureFit, FullScreenKeepsALargerPictureAndCentresWhereItFits) {
    const auto kept = refitFullScreen({-50, -20, 900, 300}, 800, 600, 3, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Picture, (RPlace{-50, 150, 900, 300}));
    EXPECT_FALSE(kept->ZoomMin);
    const auto fitted = refitFullScreen({0, 0, 400, 300}, 800, 600, 4, 3);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->Picture, (RPlace{0, 0, 800, 600}));
}

// The first two arguments differ by 100, yet the delta is 0 because picture and view are both 800.
TEST(LivePicturePan, APictureAsLargeAsItsViewNeverMoves) {
    EXPECT_EQ(panDelta(500, 400, 800, 800), 0);
    EXPECT_EQ(panStep(0, panDelta(500, 400, 800, 800), 800, 800), 0);
}

// The two ends differ. -100 + 150 = 50 is cut to 0 at once, but -390 - 100 = -490 is returned
// although it lies below -400; only a step that starts out there is brought back. Code using the
// result has to accept a left outside the range for one step.
TEST(LivePicturePan, StepsClampAtTheEdgesAndAFastMoveSnapsBack) {
    // Picture 1000 in a view of 600: left runs from -400 to 0.
    EXPECT_EQ(panStep(-100, 150, 1000, 600), 0);      // past the left edge
    EXPECT_EQ(panStep(-100, -50, 1000, 600), -150);   // inside
    EXPECT_EQ(panStep(-390, -100, 1000, 600), -490);  // a fast move overshoots once...
    EXPECT_EQ(panStep(-490, -10, 1000, 600), -400);   // ...and the next step snaps back
    EXPECT_EQ(panStep(-200, 0, 1000, 600), -200);
}

// The values fit one step per 120 with the remainder dropped, but at least one step in the delta's
// direction: 60 gives 1 and -30 gives -1, while 0 stays 0.
TEST(LivePictureWheel, StepsFromTheDelta) {
    EXPECT_EQ(wheelStep(60), 1);
    EXPECT_EQ(wheelStep(240), 2);
    EXPECT_EQ(wheelStep(-30), -1);
    EXPECT_EQ(wheelStep(-360), -3);
    EXPECT_EQ(wheelStep(0), 0);
}

// The logo is scaled to 60 high unless that makes it wider than 300, as 1600x200 would be at 480;
// then the width is 300 and the height follows, 200 * 300 / 1600 = 37.5. A zero side gives no
// size.
TEST(LogoSize, RowsRoundHalfToEven) {
    EXPECT_EQ(logoSize(1200, 300, 60), (RSize{240, 60}));
    EXPECT_EQ(logoSize(1600, 200, 60), (RSize{300, 38}));  // 37.5 -> 38
    EXPECT_EQ(logoSize(250, 60, 60), (RSize{250, 60}));
    EXPECT_EQ(logoSize(1200, 260, 60), (RSize{277, 60}));  // 276.92
    EXPECT_EQ(logoSize(2000, 150, 60), (RSize{300, 22}));  // 22.5 -> 22
    EXPECT_FALSE(logoSize(0, 60, 60));
    EXPECT_FALSE(logoSize(60, 0, 60));
}

struct KindRow {
    const char* name;
    uint8_t app, dkt, kind;
};
class HostKindRows : public ::testing::TestWithParam<KindRow> {};
TEST_P(HostKindRows, DesktopKindAdjustsTheApplicationKind) {
    EXPECT_EQ(hostPageKind(GetParam().app, GetParam().dkt), GetParam().kind);
}
// The same app value can end differently by dkt: 10 becomes 12 with 0, 2 or 3 but stays 10 with 4.
// With dkt 3, both 11 and 20 become 13, and 0 becomes 2.
INSTANTIATE_TEST_SUITE_P(Kinds, HostKindRows,
                         ::testing::Values(KindRow{"TenWithZero", 10, 0, 12}, KindRow{"TenWithTwo", 10, 2, 12},
                                           KindRow{"ThreeWithZero", 3, 0, 3}, KindRow{"ZeroWithThree", 0, 3, 2},
                                           KindRow{"TwoWithThree", 2, 3, 2}, KindRow{"TenWithThree", 10, 3, 12},
                                           KindRow{"TwelveWithThree", 12, 3, 12},
                                           KindRow{"ElevenWithThree", 11, 3, 13},
                                           KindRow{"TwentyWithThree", 20, 3, 13}, KindRow{"OneWithThree", 1, 3, 3},
                                           KindRow{"NineWithFour", 9, 4, 0}, KindRow{"TenWithFour", 10, 4, 10},
                                           KindRow{"FiveWithSeven", 5, 7, 5}),
                         testsupport::RowName());

// Kind 0 has an offer whose Inputs is off, whereas 6, 9, 16 and 254 have no offer at all, so the
// result has to be tested before it is dereferenced. The kind is printed as int because a uint8_t
// would stream as a character.
TEST(HostKinds, PagesOfEachKind) {
    EXPECT_EQ(pageOffer(12)->Inputs, true);
    EXPECT_EQ(pageOffer(12)->VideoDevices, false);
    EXPECT_EQ(pageOffer(12)->Docks, false);
    EXPECT_FALSE(pageOffer(0)->Inputs);
    EXPECT_TRUE(pageOffer(13)->VideoDeviceManager);
    EXPECT_FALSE(pageOffer(13)->Docks);
    for (uint8_t k : {1, 4, 5, 11, 14, 15, 255}) EXPECT_TRUE(pageOffer(k)->Docks) << int(k);
    for (uint8_t k : {6, 9, 16, 254}) EXPECT_FALSE(pageOffer(k)) << int(k);
}

// The dragged edge moves and the opposite one stays. Left pulled by 500 stops at 200 - 32 = 168,
// and Top at 180 - 32 = 148; outward moves stop at 0 or at the parent's 400x300. A corner grip
// applies this to both axes.
TEST(SizeFrameGrips, KeepAtLeast32AndStayInTheParent) {
    const common::TRect r{100, 100, 200, 180};
    EXPECT_EQ(dragGrip(r, EGrip::Left, 500, 0, 400, 300), (common::TRect{168, 100, 200, 180}));
    EXPECT_EQ(dragGrip(r, EGrip::Left, -500, 0, 400, 300), (common::TRect{0, 100, 200, 180}));
    EXPECT_EQ(dragGrip(r, EGrip::Right, 500, 0, 400, 300), (common::TRect{100, 100, 400, 180}));
    EXPECT_EQ(dragGrip(r, EGrip::Right, -500, 0, 400, 300), (common::TRect{100, 100, 132, 180}));
    EXPECT_EQ(dragGrip(r, EGrip::Top, 0, 500, 400, 300), (common::TRect{100, 148, 200, 180}));
    EXPECT_EQ(dragGrip(r, EGrip::Bottom, 0, 500, 400, 300), (common::TRect{100, 100, 200, 300}));
    EXPECT_EQ(dragGrip(r, EGrip::RightBottom, 10, 10, 400, 300), (common::TRect{100, 100, 210, 190}));
    EXPECT_EQ(dragGrip(r, EGrip::LeftTop, -150, -150, 400, 300), (common::TRect{0, 0, 200, 180}));
}

}  // namespace
