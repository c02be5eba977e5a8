// The live picture's zoom about its centre: sizes and places by the nearest
// pixel with halves to even, centred where the picture is smaller than its
// view, kept against the view's edges where it is larger.
#include <gtest/gtest.h>

#include "console/multi/window/main_layout.h"
#include "testsupport/row_name.h"

using console::RPlace;

namespace {

struct ZoomCase {
    const char* name;
    RPlace old;
    int32_t viewW, viewH, wallW, wallH, percent;
    RPlace want;
};

const ZoomCase kZoomCases[] = {
    {"SmallerThanTheViewIsCentred", {20, 30, 480, 270}, 1000, 600, 1920, 1080, 50, {20, 30, 960, 540}},
    // 481.5 goes up to 482 and 270.5 down to 270.
    {"SizeHalvesGoToEven", {0, 0, 100, 100}, 1000, 600, 1926, 1082, 25, {259, 165, 482, 270}},
    {"LargerKeepsTheOldCentre", {0, 0, 1000, 600}, 1000, 600, 2000, 1200, 100, {-500, -300, 2000, 1200}},
    // -499.5 goes to -500, -498.5 to -498.
    {"PlaceHalvesGoToEvenDown", {0, 0, 1001, 600}, 1001, 600, 2000, 1200, 100, {-500, -300, 2000, 1200}},
    {"PlaceHalvesGoToEvenUp", {0, 0, 1003, 600}, 1003, 600, 2000, 1200, 100, {-498, -300, 2000, 1200}},
    // The right half was shown: shrinking it would leave a gap at the right.
    {"ANegativeLeftEndingInsideGoesToTheRightEdge", {-1000, -300, 2000, 1200}, 1000, 600, 2000, 1200, 75,
     {-500, -150, 1500, 900}},
    // Far right and small: the new left would overrun, so it goes to 0; the
    // top would end inside the view, so it goes to the bottom edge.
    {"APositiveLeftOverrunningGoesTo0", {900, 0, 100, 60}, 1000, 600, 2000, 1200, 75, {0, -300, 1500, 900}},
    {"OneAxisCentredTheOtherKept", {0, 0, 1000, 200}, 1000, 600, 2000, 400, 100, {-500, 100, 2000, 400}},
    {"AnEmptyOldPictureCentres", {0, 0, 0, 0}, 1000, 600, 2000, 1200, 100, {-500, -300, 2000, 1200}},
};

class ZoomPicture : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomPicture, PlacesThePicture) {
    const ZoomCase& c = GetParam();
    const RPlace got = console::zoomPicture(c.old, c.viewW, c.viewH, c.wallW, c.wallH, c.percent);
    EXPECT_EQ(got.Left, c.want.Left);
    EXPECT_EQ(got.Top, c.want.Top);
    EXPECT_EQ(got.Width, c.want.Width);
    EXPECT_EQ(got.Height, c.want.Height);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomPicture, ::testing::ValuesIn(kZoomCases), testsupport::RowName());

}  // namespace
