/*
 * Checks the face's rectangles by count, by position inside the window and by thickness, without
 * opening a window.
 */
#include "players/small/digitalclock/seven_segment.h"

#include <gtest/gtest.h>

namespace ledclock {
namespace {

// The expected count is the sum of the segments lit per digit plus two dots per colon.
struct FaceCase {
    const char* text;
    size_t lit;
};

class Face : public ::testing::TestWithParam<FaceCase> {};

TEST_P(Face, LightsTheSegmentsOfEachDigit) {
    const FaceGeometry g;
    const auto rects = faceRects(GetParam().text, kDefaultLineWidth, g);
    EXPECT_EQ(rects.size(), GetParam().lit);
    const QRect window(QPoint(0, 0), faceSize(g));
    for (const QRect& r : rects) {
        EXPECT_TRUE(window.contains(r)) << r.x() << "," << r.y();
        EXPECT_GT(r.width(), 0);
        EXPECT_GT(r.height(), 0);
    }
}

// For "01:23:45" the digits light 6, 2, 5, 5, 4 and 5 segments and the colons 4 dots, 31 in all.
// Dashes light nothing, which leaves the 4 dots.
INSTANTIATE_TEST_SUITE_P(Texts, Face,
                         ::testing::Values(FaceCase{"88:88:88", 6 * 7 + 4}, FaceCase{"11:11:11", 6 * 2 + 4},
                                           FaceCase{"01:23:45", 6 + 2 + 5 + 5 + 4 + 5 + 4},
                                           FaceCase{"67:89:00", 6 + 3 + 7 + 6 + 6 + 6 + 4},
                                           FaceCase{"--:--:--", 4}, FaceCase{"", 0}));

// With the default digit width of 56 the upper bound is 56 / 3 = 18, so 18 is the thickest line
// drawn as asked; 1000 is held at 18 and -5 is raised to 1.
TEST(Face, LineWidthThickensWithinADigit) {
    const FaceGeometry g;
    const auto thin = faceRects("8", 1, g);
    const auto thick = faceRects("8", 18, g);
    EXPECT_EQ(thin[0].height(), 1);
    EXPECT_EQ(thick[0].height(), 18);
    // Past a third of the digit the counters would close: held there.
    EXPECT_EQ(faceRects("8", 1000, g)[0].height(), g.digitWidth / 3);
    EXPECT_EQ(faceRects("8", -5, g)[0].height(), 1);
    EXPECT_EQ(faceSize(g), faceSize(FaceGeometry{})) << "the window never changes size";
}

}  // namespace
}  // namespace ledclock
