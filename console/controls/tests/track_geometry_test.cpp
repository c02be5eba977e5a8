/*
 * Checks the pure arithmetic behind the track bars without building a widget: value to pixel,
 * pixel to value, the drag limits, the three-piece picture and the volume layout. Tables of named
 * rows cover the ends, truncation, empty ranges and the extremes of the integer types. Where a
 * rounding step decides the pixel, the row sits right at the edge, so a change of number type or
 * of rounding shows up as a difference of one.
 */
#include "console/controls/track_geometry.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdint>
#include <limits>

#include "testsupport/row_name.h"

namespace {

using console::knobCentreOffset;
using console::valueAtOffset;

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// centre is counted from the bar's left edge, not from the parent's.
struct CentreRow {
    const char* name;
    int64_t position, min, max;
    int32_t barWidth;
    int32_t centre;
};
class KnobCentre : public ::testing::TestWithParam<CentreRow> {};

// The offset is done / span * width with the fraction cut off: 4 of 1000 on 200 pixels is 0.8 and
// gives 0, while 5 gives 1. The 64-bit row needs a long double wider than double. An empty range
// or a bar without width gives 0 before the division is reached.
TEST_P(KnobCentre, TruncatesTowardZeroInLongDouble) {
    const CentreRow& r = GetParam();
    EXPECT_EQ(knobCentreOffset(r.position, r.min, r.max, r.barWidth), r.centre);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KnobCentre,
    ::testing::Values(CentreRow{"middle", 500, 0, 1000, 200, 100}, CentreRow{"left_end", 0, 0, 1000, 200, 0},
                      CentreRow{"right_end", 1000, 0, 1000, 200, 200},
                      CentreRow{"just_below_a_pixel", 4, 0, 1000, 200, 0},
                      CentreRow{"exactly_a_pixel", 5, 0, 1000, 200, 1},
                      CentreRow{"negative_range", -250, -500, 500, 200, 50},
                      // 10^16 - 1 is not a double: a 53-bit mantissa rounds it up and gives 2.
                      CentreRow{"needs_64_bits", 10'000'000'000'000'000 - 1, 0, 1'000'000'000'000'000'000, 200, 1},
                      CentreRow{"whole_int64_range_middle", 0, kMin64, kMax64, 200, 100},
                      CentreRow{"whole_int64_range_right", kMax64, kMin64, kMax64, 200, 200},
                      CentreRow{"empty_range", 7, 7, 7, 200, 0}, CentreRow{"no_bar", 500, 0, 1000, 0, 0}),
    testsupport::RowName{});

// 10^16 lies above 2^53, where doubles are two apart, so 10^16 - 1 becomes 10^16, and 10^16 /
// 10^18 * 200 is 2.
TEST(KnobCentre, DoubleWouldMissThe64BitRow) {
    // Keeps the 64-bit row honest: the same sum in double lands a pixel further.
    const double inDouble = static_cast<double>(10'000'000'000'000'000 - 1) / 1e18 * 200.0;
    EXPECT_EQ(static_cast<int32_t>(inDouble), 2);
}

// filled is the distance in pixels from the bar's left to the knob's centre.
struct ValueRow {
    const char* name;
    int32_t filled, barWidth;
    int64_t min, max;
    int64_t value;
};
class ValueAtOffset : public ::testing::TestWithParam<ValueRow> {};

TEST_P(ValueAtOffset, GivesTheKnobsValue) {
    const ValueRow& r = GetParam();
    EXPECT_EQ(valueAtOffset(r.filled, r.barWidth, r.min, r.max), r.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, ValueAtOffset,
                         ::testing::Values(ValueRow{"left_end", 0, 200, 0, 1000, 0},
                                           ValueRow{"right_end", 200, 200, 0, 1000, 1000},
                                           ValueRow{"middle", 100, 200, 0, 1000, 500},
                                           ValueRow{"truncates", 1, 3, 0, 100, 33},
                                           ValueRow{"offset_min", 100, 200, -1000, 1000, 0},
                                           ValueRow{"whole_int64_right", 200, 200, kMin64, kMax64, kMax64},
                                           ValueRow{"whole_int64_left", 0, 200, kMin64, kMax64, kMin64},
                                           ValueRow{"no_bar", 0, 0, 5, 10, 5},
                                           ValueRow{"empty_range", 50, 200, 9, 9, 9}),
                         testsupport::RowName{});

TEST(DraggedKnobLeft, StopsWithTheCentreOnEitherEnd) {
    // Bar at 50, 200 wide, knob 14 wide: the left may run from 43 to 243.
    EXPECT_EQ(console::draggedKnobLeft(100, 5, 50, 200, 14), 105);
    // The lower limit is the bar's left less half a knob, 50 - 7 = 43; the upper one adds the
    // bar's width, 243.
    EXPECT_EQ(console::draggedKnobLeft(100, -1000, 50, 200, 14), 43);
    EXPECT_EQ(console::draggedKnobLeft(100, 1000, 50, 200, 14), 243);
    // 100 plus the largest int32 does not fit in 32 bits, so this and the next line hold only if
    // the sum is made in a wider type.
    EXPECT_EQ(console::draggedKnobLeft(100, std::numeric_limits<int32_t>::max(), 50, 200, 14), 243);
    EXPECT_EQ(console::draggedKnobLeft(100, std::numeric_limits<int32_t>::min(), 50, 200, 14), 43);
}

// One flat colour for each piece lets a single pixel tell which piece was drawn there.
QImage solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Width 21 is chosen so that the middles do not fit evenly. Head covers x 0 to 3 and tail 17 to
// 20, which leaves 13 pixels for middles 2 wide.
TEST(ThreePieceBar, HeadMiddlesAndTailAtTheBarsWidth) {
    const QImage bar = console::threePieceBar(solid(4, 6, Qt::red), solid(2, 6, Qt::green), solid(4, 6, Qt::blue), 21);
    ASSERT_EQ(bar.size(), QSize(21, 6));
    EXPECT_EQ(bar.pixelColor(0, 3), QColor(Qt::red));
    EXPECT_EQ(bar.pixelColor(3, 3), QColor(Qt::red));
    // (21 - 4) div 2 - 4 div 2 = 6 middles: x 4 .. 15.
    EXPECT_EQ(bar.pixelColor(4, 3), QColor(Qt::green));
    EXPECT_EQ(bar.pixelColor(15, 3), QColor(Qt::green));
    // The one pixel left over between the last middle and the tail stays transparent; it is
    // neither stretched over nor filled.
    EXPECT_EQ(bar.pixelColor(16, 3).alpha(), 0);
    EXPECT_EQ(bar.pixelColor(17, 3), QColor(Qt::blue));
    EXPECT_EQ(bar.pixelColor(20, 3), QColor(Qt::blue));
}

// A width of zero or less, or a missing head, must give a null image, because the head sets the
// height and the width of the end pieces.
TEST(ThreePieceBar, NothingForNoWidthOrNoHead) {
    EXPECT_TRUE(console::threePieceBar(solid(4, 6, Qt::red), solid(2, 6, Qt::red), solid(4, 6, Qt::red), 0).isNull());
    EXPECT_TRUE(console::threePieceBar(solid(4, 6, Qt::red), solid(2, 6, Qt::red), solid(4, 6, Qt::red), -5).isNull());
    EXPECT_TRUE(console::threePieceBar(QImage(), solid(2, 6, Qt::red), solid(4, 6, Qt::red), 40).isNull());
    // A missing middle piece still gives head and tail.
    EXPECT_EQ(console::threePieceBar(solid(4, 6, Qt::red), QImage(), solid(4, 6, Qt::red), 40).width(), 40);
}

// knobCentre and filled are both measured from the bar's left. They agree in every row, since the
// filled part ends under the knob's centre.
struct VolumeRow {
    const char* name;
    int32_t width, volume;
    int32_t barWidth, knobCentre, filled;
};
class VolumeLayoutRows : public ::testing::TestWithParam<VolumeRow> {};

// Button 24 x 24 at (10, 20), knob 12 x 12, bar 4 high: the bar starts at
// 10 + 24 + 6 + 8 = 48 and the least width is 24 + 12 + 8 = 44.
TEST_P(VolumeLayoutRows, PlacesBarAndKnob) {
    const VolumeRow& r = GetParam();
    // Width and volume are the values that vary; the button, knob and bar sizes stay fixed so that
    // barLeft, barTop and knobTop are the same for all rows.
    const console::VolumeLayout at = console::volumeLayout({10, 20, 24, 24, 12, 12, 26, 4, r.width, r.volume});
    EXPECT_EQ(at.barLeft, 48);
    EXPECT_EQ(at.barTop, 26 + 4);
    EXPECT_EQ(at.knobTop, 20 + 6);
    EXPECT_EQ(at.barWidth, r.barWidth);
    // Half of the 12 pixel knob turns its left edge back into its centre.
    EXPECT_EQ(at.knobLeft + 6, 48 + r.knobCentre);
    EXPECT_EQ(at.filledWidth, r.filled);
}

// The bar gets what the width leaves above 44: 164 gives 120 and 145 gives 101, where half volume
// is 50.5 and truncates to 50. Widths at or below 44, the smallest int32 included, give an empty
// bar, and a volume of 255 counts as 100.
INSTANTIATE_TEST_SUITE_P(Rows, VolumeLayoutRows,
                         ::testing::Values(VolumeRow{"full_at_right_end", 164, 100, 120, 120, 120},
                                           VolumeRow{"empty_at_left_end", 164, 0, 120, 0, 0},
                                           VolumeRow{"half_truncated", 145, 50, 101, 50, 50},
                                           VolumeRow{"least_width", 44, 100, 0, 0, 0},
                                           VolumeRow{"one_above_least", 45, 100, 1, 1, 1},
                                           VolumeRow{"too_narrow", 10, 100, 0, 0, 0},
                                           VolumeRow{"int_min_width", std::numeric_limits<int32_t>::min(), 50, 0, 0, 0},
                                           VolumeRow{"volume_past_full", 164, 255, 120, 120, 120}),
                         testsupport::RowName{});

}  // namespace
