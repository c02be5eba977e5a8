/*
 * Checks the shapes that windows are cut to: regions keyed out of a picture by colour or alpha,
 * outlines with cut corners, and rounded rectangles. Keyed pictures are drawn as rows of text,
 * turned into images and compared with a region added up one pixel at a time, so the expected
 * value shares no run or batch logic with the code under test. Outlines are checked twice, as a
 * list of points and as the pixels that the region made from them holds. The last test puts a
 * region on a real widget, where an empty shape and no mask must stay apart.
 */
#include "host/panel/kit/regions.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using panel::bitmapToRegion;

// A picture drawn as text: each character one pixel of the legend's colour.
struct Sketch {
    // A character missing here makes imageOf throw, since it looks colours up with at().
    std::map<char, QRgb> legend;
    // At least one row, all as long as the first, whose length sets the image's width.
    std::vector<std::string> rows;
};

// Draws in RGB32 whatever the format asked for, and converts only the finished picture.
QImage imageOf(const Sketch& s, QImage::Format format = QImage::Format_RGB32) {
    QImage image(static_cast<int>(s.rows.front().size()), static_cast<int>(s.rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, s.legend.at(s.rows[y][x]));
    return image.convertToFormat(format);
}

// The expected region, as a union of 1 x 1 rectangles. Empty marks match no character and give an
// empty region.
QRegion pixelsMarked(const Sketch& s, const std::string& marks) {
    QRegion r;
    for (int y = 0; y < static_cast<int>(s.rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(s.rows[y].size()); ++x)
            if (marks.find(s.rows[y][x]) != std::string::npos) r += QRect(x, y, 1, 1);
    return r;
}

struct KeyCase {
    std::string name;
    Sketch sketch;
    // Red is the low byte, so 0x0000FF is red here while Qt's red is 0xFFFF0000.
    int32_t key;         // 0x00BBGGRR
    uint32_t tolerance;  // 0x00BBGGRR
    std::string kept;    // legend characters that stay in the region
    QImage::Format format = QImage::Format_RGB32;
};

class BitmapToRegion : public ::testing::TestWithParam<KeyCase> {};

// The result is optional: a picture keyed away completely must give an empty region, which differs
// from no region at all.
TEST_P(BitmapToRegion, KeepsExactlyTheUnkeyedPixels) {
    const KeyCase& c = GetParam();
    const auto region = bitmapToRegion(imageOf(c.sketch, c.format), c.key, c.tolerance);
    ASSERT_TRUE(region) << "a decodable picture always has a region";
    EXPECT_EQ(*region, pixelsMarked(c.sketch, c.kept));
}

// Legend colours are Qt's 0xAARRGGBB; keys and tolerances are 0x00BBGGRR.
const std::map<char, QRgb> kPrimaries{{'r', 0xFFFF0000}, {'g', 0xFF00FF00}, {'b', 0xFF0000FF}, {'w', 0xFFFFFFFF}};

// A channel is keyed from the key's value up to key plus tolerance. For white that sum, 255 + 255,
// has to stop at 255, so a channel at 254 lies below the key and its pixel stays. In
// TopBytesIgnored the key -1 is 0xFFFFFFFF, white in its low three bytes, and the tolerance is 0
// in its low three, so only 'w' goes.
INSTANTIATE_TEST_SUITE_P(
    Keys, BitmapToRegion,
    ::testing::Values(
        KeyCase{"AllKeyedIsEmptyNotNone", {kPrimaries, {"rrr", "rrr"}}, 0x0000FF, 0, ""},
        KeyCase{"RunsAroundKeyedPixels", {kPrimaries, {"gggrgg", "rgrgrr", "rrrrrr"}}, 0x0000FF, 0, "g"},
        // A red key must not take blue pixels, nor the other way round.
        KeyCase{"RedKeyTakesRedNotBlue", {kPrimaries, {"rbg"}}, 0x0000FF, 0, "bg"},
        KeyCase{"BlueKeyTakesBlueNotRed", {kPrimaries, {"rbg"}}, 0xFF0000, 0, "rg"},
        KeyCase{"WhiteKeyWholeToleranceTakesOnlyWhite",
                {{{'w', 0xFFFFFFFF}, {'1', 0xFFFEFFFF}, {'2', 0xFFFFFEFF}, {'3', 0xFFFFFFFE}, {'k', 0xFF000000}},
                 {"w123k", "kw32w"}},
                0xFFFFFF, 0xFFFFFF, "123k"},
        KeyCase{"WhiteKeyLargestToleranceTakesOnlyWhite",
                {{{'w', 0xFFFFFFFF}, {'1', 0xFFFEFFFF}, {'k', 0xFF000000}}, {"w1k"}}, 0xFFFFFF, UINT32_MAX, "1k"},
        // Red key 16 with tolerance 16: 16 and 32 are keyed, 15 and 33 stay;
        // green and blue have no tolerance, so 1 in either stays.
        KeyCase{"ToleranceBoundsBothSides",
                {{{'l', 0xFF100000}, {'h', 0xFF200000}, {'u', 0xFF0F0000}, {'o', 0xFF210000}, {'g', 0xFF100100},
                  {'b', 0xFF100001}},
                 {"lhuogb"}},
                0x000010, 0x000010, "uogb"},
        KeyCase{"TopBytesIgnored", {kPrimaries, {"wrg"}}, -1, 0xFF000000u, "rg"},
        KeyCase{"OtherPixelFormatsConverted", {kPrimaries, {"rgbw", "wbgr"}}, 0x00FF00, 0, "rbw",
                QImage::Format_RGB888},
        KeyCase{"AlphaIgnored", {{{'t', 0x00FF0000}, {'o', 0xFFFF0000}, {'g', 0x8000FF00}}, {"tog"}}, 0x0000FF, 0,
                "g", QImage::Format_ARGB32}),
    testsupport::RowName{});

TEST(BitmapToRegionNone, NullImageGivesNoRegion) {
    EXPECT_FALSE(bitmapToRegion(QImage(), 0, 0));
    EXPECT_FALSE(bitmapToRegion(QImage(), 0xFFFFFF, UINT32_MAX));
}

// A checkerboard has one run per kept pixel: 100 x 50 gives 2500 runs, more
// than one batch, and a batch boundary in the middle of a row.
TEST(BitmapToRegionBatches, ManyRunsEqualOneBatch) {
    // Pixels with an even x + y are white and kept, the odd ones black and keyed, so no two kept
    // pixels in a row touch.
    QImage board(100, 50, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x) board.setPixel(x, y, (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF);
    QRegion expected;
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            if ((x + y) % 2 == 0) expected += QRect(x, y, 1, 1);
    // 2499 leaves one run for a second batch, 2500 fits exactly, and 2501 is not filled. 7 splits
    // rows of 50 runs and ends with one run over (357 x 7 = 2499). Zero and negative sizes must
    // still give the whole region.
    for (int batch : {panel::kRegionBatchRects, 2499, 2500, 2501, 7, 1, 0, -5, INT_MAX}) {
        const auto region = bitmapToRegion(board, 0x000000, 0, batch);
        ASSERT_TRUE(region);
        EXPECT_EQ(*region, expected) << "batch " << batch;
    }
}

struct OutlineCase {
    std::string name;
    int32_t width, height, cutX, cutY;
    // Order as the cases use it: the second flag is the top right. The default {} cuts all four.
    panel::CutCorners corners;
    // Clockwise from the top left; a cut corner gives two points, an uncut one a single point.
    std::vector<QPoint> points;
    // Points lie on pixel edges and reach the full width, but pixels end one short: at width 80,
    // (79, 0) can be inside and (80, 0) cannot.
    std::vector<QPoint> inside, outside;  // pixels of the region
};

class CutCornerOutline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(CutCornerOutline, PointsAndRegion) {
    const OutlineCase& c = GetParam();
    const auto points = panel::cutCornerOutline(c.width, c.height, c.cutX, c.cutY, c.corners);
    EXPECT_EQ(points, c.points);
    const QRegion region = panel::outlineRegion(points);
    for (QPoint p : c.inside) EXPECT_TRUE(region.contains(p)) << p.x() << "," << p.y() << " should be in";
    for (QPoint p : c.outside) EXPECT_FALSE(region.contains(p)) << p.x() << "," << p.y() << " should be out";
}

// In the uneven case the cut runs from (40, 0) to (50, 4). At x 48 it is at y 3.2, so pixel (48,
// 0) lies above it and is out, while (49, 5) is below its end and in.
INSTANTIATE_TEST_SUITE_P(
    Outlines, CutCornerOutline,
    ::testing::Values(
        OutlineCase{"AllFourDefault",
                    80, 40, 8, 8, {},
                    {{0, 8}, {8, 0}, {72, 0}, {80, 8}, {80, 32}, {72, 40}, {8, 40}, {0, 32}},
                    {{40, 20}, {8, 1}, {1, 8}, {71, 1}, {78, 8}},
                    {{0, 0}, {2, 2}, {79, 0}, {77, 2}, {79, 39}, {0, 39}, {80, 20}}},
        OutlineCase{"NoCornerIsFullRectangle",
                    80, 40, 8, 8, {false, false, false, false},
                    {{0, 0}, {80, 0}, {80, 40}, {0, 40}},
                    {{0, 0}, {79, 0}, {79, 39}, {0, 39}},
                    {{80, 0}, {0, 40}, {-1, 0}}},
        OutlineCase{"TopRightOnlyUnevenCuts",
                    50, 30, 10, 4, {false, true, false, false},
                    {{0, 0}, {40, 0}, {50, 4}, {50, 30}, {0, 30}},
                    {{0, 0}, {39, 0}, {49, 29}, {0, 29}, {49, 5}},
                    {{48, 0}, {49, 1}}}),
    testsupport::RowName{});

TEST(RoundRectRegion, CornersCutEdgesKept) {
    const QRegion r = panel::roundRectRegion(101, 61, 20, 20);
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(100, 60)));
    EXPECT_TRUE(r.contains(QPoint(50, 0)));
    EXPECT_TRUE(r.contains(QPoint(0, 30)));
    EXPECT_TRUE(r.contains(QPoint(99, 30)));
    // Without rounding the result is the plain rectangle; a width of 0 gives an empty region.
    EXPECT_EQ(panel::roundRectRegion(10, 5, 0, 0), QRegion(0, 0, 10, 5));
    EXPECT_TRUE(panel::roundRectRegion(0, 5, 4, 4).isEmpty());
}

TEST(AlphaRegion, KeepsPixelsAboveTheThreshold) {
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 100));  // equal: transparent
    image.setPixel(2, 0, qRgba(255, 0, 0, 101));  // just above: kept
    image.setPixel(3, 0, qRgba(255, 0, 0, 255));
    EXPECT_EQ(panel::alphaRegion(image, 100), QRegion(2, 0, 2, 1));
    // Only alpha above the threshold is kept, so at 255 even an opaque pixel goes.
    EXPECT_EQ(panel::alphaRegion(image, 255), QRegion());
    EXPECT_EQ(panel::alphaRegion(image, 0), QRegion(1, 0, 3, 1));
    EXPECT_TRUE(panel::alphaRegion(QImage(), 0).isEmpty());
}

// QWidget::setMask takes an empty region for "no mask"; an empty shape must
// still hide the window.
TEST(WindowRegion, EmptyShapeShowsNothing) {
    testsupport::widgetApp();
    QWidget w;
    w.resize(20, 20);
    panel::setWindowRegion(w, QRegion());
    EXPECT_FALSE(w.mask().isEmpty());
    // The mask must hold something, or Qt would drop it, yet nothing that overlaps the widget.
    EXPECT_FALSE(w.mask().intersects(w.rect()));
    panel::setWindowRegion(w, QRegion(0, 0, 5, 5));
    EXPECT_EQ(w.mask(), QRegion(0, 0, 5, 5));
}

}  // namespace
