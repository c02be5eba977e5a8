/*
 * Paints a computed pattern on the root window of a test display and checks that ScreenGrabber
 * reads the same pixels back, by shared memory and by plain image requests. DISPLAY is shared by
 * the whole process, so each test sets or clears it before it opens a grabber. Where the test wall
 * cannot start, the drawing cases are skipped.
 */
#include "platform/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace platform {
namespace {

// Each colour byte depends on the position, so a shifted or swapped read shows up. At 1850,1020
// red is 12950 & 255 = 150, green 13260 & 255 = 204 and blue 1222 & 255 = 198, which makes
// 0x96ccc6.
uint32_t pattern(int x, int y) { return uint32_t((x * 7) & 0xff) << 16 | uint32_t((y * 13) & 0xff) << 8 | ((x ^ y) & 0xff); }

TEST(ScreenGrabber, WithoutADisplayFailsSayingSo) {
    ::unsetenv("DISPLAY");
    const auto opened = ScreenGrabber::open();
    EXPECT_FALSE(opened.grabber);
    EXPECT_EQ(opened.failure, ScreenGrabFailure::NoDisplay);
    EXPECT_NE(opened.detail.find("DISPLAY"), std::string::npos);
}

struct GrabCase {
    const char* name;
    ScreenGrabPath path;
    ScreenRect rect;
    bool grabs;
};
class ScreenGrabbing : public ::testing::TestWithParam<GrabCase> {};

TEST_P(ScreenGrabbing, ReadsWhatWasDrawnOnTheRoot) {
    const GrabCase& c = GetParam();
    testsupport::TestWall wall{2, 2, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ASSERT_EQ(::setenv("DISPLAY", wall.display().c_str(), 1), 0);
    testsupport::XCanvas canvas{wall.display()};
    ASSERT_TRUE(canvas.opened());
    // Position and size: x 1800 to 2039 and y 1000 to 1159, around the point 1920,1080 where the
    // four monitors meet. The rectangles that are expected to succeed lie inside it.
    canvas.paintRoot({1800, 1000, 240, 160}, pattern);

    auto opened = ScreenGrabber::open(c.path);
    ASSERT_TRUE(opened.grabber) << opened.detail;
    EXPECT_EQ(opened.grabber->path(), c.path);
    EXPECT_EQ(opened.grabber->rootRect(), (ScreenRect{0, 0, 3840, 2160}));
    // The empty rectangle has width 0; raising it to 1 still gives the refused call a real buffer.
    const int w = std::max(c.rect.width(), 1), h = std::max(c.rect.height(), 1);
    std::vector<uint32_t> got(size_t(w) * h, 0);
    ASSERT_EQ(opened.grabber->grab(c.rect, got.data(), size_t(w) * 4), c.grabs);
    if (!c.grabs) return;
    // The row length passed to grab is in bytes, four per pixel, while this index counts pixels.
    // The top byte must come back as 0xff, though pattern leaves it 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(got[size_t(y) * w + x], 0xff000000u | pattern(c.rect.left + x, c.rect.top + y))
                << "at " << c.rect.left + x << "," << c.rect.top + y;
    // A second grab reuses the shared segment.
    ASSERT_TRUE(opened.grabber->grab(c.rect, got.data(), size_t(w) * 4));
    EXPECT_EQ(got[0], 0xff000000u | pattern(c.rect.left, c.rect.top));
    EXPECT_EQ(opened.grabber->path(), c.path) << "the shared segment was refused";
}

// Right and bottom edges are exclusive: 1919 to 1920 is one pixel, and 3841 is one column past the
// 3840 wide root, which must refuse the whole grab.
INSTANTIATE_TEST_SUITE_P(
    Rects, ScreenGrabbing,
    ::testing::Values(GrabCase{"shared_across_four", ScreenGrabPath::SharedMemory, {1850, 1020, 2000, 1150}, true},
                      GrabCase{"plain_across_four", ScreenGrabPath::GetImage, {1850, 1020, 2000, 1150}, true},
                      GrabCase{"shared_one_pixel", ScreenGrabPath::SharedMemory, {1919, 1079, 1920, 1080}, true},
                      GrabCase{"shared_past_root", ScreenGrabPath::SharedMemory, {3800, 2100, 3841, 2160}, false},
                      GrabCase{"plain_past_root", ScreenGrabPath::GetImage, {-1, 0, 10, 10}, false},
                      GrabCase{"shared_empty", ScreenGrabPath::SharedMemory, {10, 10, 10, 20}, false}),
    testsupport::RowName{});

}  // namespace
}  // namespace platform
