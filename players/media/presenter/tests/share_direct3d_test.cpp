// The share receiver's presenter on a real X display: one window per open,
// the surface following the picture size, resize events with even sizes
// before the next picture, and the owner's close-and-reopen after failures.
#include "players/media/presenter/share_direct3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "players/media/presenter/tests/colour_bars.h"
#include "players/media/presenter/tests/wall_window.h"
#include "testsupport/row_name.h"
#include "testsupport/x_window_size.h"

namespace presentertest {
namespace {

using presenter::share::TDirect3D;

// Runs the share presenter, which holds one window at a time and needs no handle, through opening,
// changes of picture and window size, window loss and reset. Pictures of different colours follow
// each other, so reading the window back tells which draw reached it. Window size changes are
// noticed inside a draw, which calls the owner's resize callback; the cases check when that
// happens, how often and with what size. After a failed draw they close before reopening, since an
// open presenter refuses another OpenD3D.
int32_t draw(TDirect3D& d3d, const presenter::TYV12Picture& p) {
    return d3d.StretchDraw(p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8, p.CrLineSize_n32,
                           p.CbData_pu8, p.CbLineSize_n32);
}

// One flat colour, so a leftover blue picture cannot pass for the default bars or the other way
// round.
constexpr YuvColour kAllBlue[] = {{41, 240, 110}, {41, 240, 110}, {41, 240, 110}, {41, 240, 110}};

TEST(SharePresenter, ASecondOpenKeepsTheWindow) {
    SKIP_WITHOUT_WALL();
    WallWindow first, second;
    ASSERT_TRUE(first.show(64, 32));
    // 200 pixels below the first window, so the two 32 pixel high windows do not cover each other
    // when read back.
    ASSERT_TRUE(second.show(64, 32, 1800, 300));
    TDirect3D d3d;
    ASSERT_TRUE(d3d.OpenD3D(first.window, 1));
    // The refusal must also leave the first window in use, which the next draw proves by appearing
    // there.
    EXPECT_FALSE(d3d.OpenD3D(second.window, 2));
    const Bars bars = makeBars(32, 16, 0);
    ASSERT_EQ(draw(d3d, bars.picture), 0);
    EXPECT_TRUE(showsBars(first.read(), 64, 32));
    d3d.CloseD3D();
    EXPECT_FALSE(d3d.Opened_b8p());
    EXPECT_EQ(draw(d3d, bars.picture), -1);
    EXPECT_TRUE(d3d.OpenD3D(second.window, 2));  // reopens, on another window too
    EXPECT_EQ(draw(d3d, bars.picture), 0);
    EXPECT_TRUE(showsBars(second.read(), 64, 32));
}

TEST(SharePresenter, TheSurfaceFollowsThePictureSize) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(320, 180));
    TDirect3D d3d;
    ASSERT_TRUE(d3d.OpenD3D(on.window, 1));
    // Opening alone sets no picture size; it comes with the first draw and goes back to 0 on
    // close.
    EXPECT_EQ(d3d.Width_n32p(), 0);
    ASSERT_EQ(draw(d3d, makeBars(1280, 720, 0).picture), 0);
    EXPECT_EQ(d3d.Width_n32p(), 1280);
    EXPECT_EQ(d3d.Height_n32p(), 720);
    ASSERT_EQ(draw(d3d, makeBars(1920, 1080, 0).picture), 0);
    EXPECT_EQ(d3d.Width_n32p(), 1920);
    EXPECT_EQ(d3d.Height_n32p(), 1080);
    // The picture size changed twice but the window did not, so the bars are looked for at
    // 320x180.
    EXPECT_TRUE(showsBars(on.read(), 320, 180));
    d3d.CloseD3D();
    EXPECT_EQ(d3d.Width_n32p(), 0);
}

// toWidth and toHeight are the real new window size; events is empty where clearing the lowest bit
// gives the old size again.
struct ResizeRow {
    const char* name;
    int toWidth, toHeight;
    std::vector<std::pair<int, int>> events;  // even sizes told to the owner
};

class ShareResize : public ::testing::TestWithParam<ResizeRow> {};

TEST_P(ShareResize, TellsTheOwnerBeforeTheNextPicture) {
    SKIP_WITHOUT_WALL();
    const ResizeRow& row = GetParam();
    WallWindow on;
    ASSERT_TRUE(on.show(800, 450));
    TDirect3D d3d;
    // A context wider than 32 bits, so that cutting it short on the way to the callback would
    // show.
    ASSERT_TRUE(d3d.OpenD3D(on.window, 0xC0FFEE0012345678ull));
    std::vector<std::pair<int, int>> events;
    // Starts as true so that the later check for false passes only if the callback ran and found
    // no bars yet.
    bool newPictureAtEvent = true;
    d3d.SetOnResize_PlayWindow([&](uint16_t w, uint16_t h, uint64_t context) {
        EXPECT_EQ(context, 0xC0FFEE0012345678ull);
        // Appending instead of overwriting lets the case see a repeated event as well as a wrong
        // size.
        events.emplace_back(w, h);
        // The new picture comes only after the owner heard.
        newPictureAtEvent = showsBars(on.read(), on.width, on.height);
    });
    // Fills the window with blue first, so bars seen in the callback could only come from the draw
    // in progress.
    ASSERT_EQ(draw(d3d, makeBars(320, 180, 0, kAllBlue).picture), 0);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(testsupport::resizeWindow(sharedWall().display(), on.window, row.toWidth, row.toHeight));
    // Updated before the draw, because the callback reads the window at these sizes while that
    // draw is still running.
    on.width = row.toWidth;
    on.height = row.toHeight;
    ASSERT_EQ(draw(d3d, makeBars(320, 180, 0).picture), 0);
    EXPECT_EQ(events, row.events);
    if (!row.events.empty()) {
        EXPECT_FALSE(newPictureAtEvent);
    }
    EXPECT_TRUE(showsBars(on.read(), on.width, on.height));  // the whole new area
    ASSERT_EQ(draw(d3d, makeBars(320, 180, 0).picture), 0);
    EXPECT_EQ(events, row.events);  // once per change
}

// Sizes are compared as evenSize gives them: 801 becomes 800, equal to the start, so nothing is
// told, and 802 is the first width above 800 that counts. 901x601 is told as 900x600, 401x225 as
// 400x224.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShareResize,
    ::testing::Values(ResizeRow{"OddWidthCountsAsEven", 801, 450, {}},
                      ResizeRow{"OddHeightCountsAsEven", 800, 451, {}},
                      ResizeRow{"WiderByTwo", 802, 450, {{802, 450}}},
                      ResizeRow{"Wider", 900, 450, {{900, 450}}},
                      ResizeRow{"OddAndTaller", 901, 601, {{900, 600}}},
                      ResizeRow{"Smaller", 401, 225, {{400, 224}}}),
    testsupport::RowName{});

TEST(SharePresenter, ASizeChangeBeforeTheFirstPictureFailsThatDraw) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(800, 450));
    TDirect3D d3d;
    ASSERT_TRUE(d3d.OpenD3D(on.window, 1));
    int events = 0;
    d3d.SetOnResize_PlayWindow([&](uint16_t, uint16_t, uint64_t) { ++events; });
    ASSERT_TRUE(testsupport::resizeWindow(sharedWall().display(), on.window, 900, 450));
    const Bars bars = makeBars(320, 180, 0);
    // Unlike a resize after a picture was shown, this draw fails, yet the owner is still told,
    // exactly once.
    EXPECT_EQ(draw(d3d, bars.picture), -1);
    EXPECT_EQ(events, 1);
    d3d.CloseD3D();  // what the owner does, then reopens with the next picture
    ASSERT_TRUE(d3d.OpenD3D(on.window, 1));
    EXPECT_EQ(draw(d3d, bars.picture), 0);
    // The reopened presenter starts from 900x450, so the same size is not told a second time.
    EXPECT_EQ(events, 1);
}

TEST(SharePresenter, AGoneWindowFailsTheDraw) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(64, 32));
    TDirect3D d3d;
    ASSERT_TRUE(d3d.OpenD3D(on.window, 1));
    const Bars bars = makeBars(32, 16, 0);
    ASSERT_EQ(draw(d3d, bars.picture), 0);
    on.destroy();
    EXPECT_EQ(draw(d3d, bars.picture), -1);
    // Needed although the window is gone: the presenter still counts as open and would refuse the
    // next window.
    d3d.CloseD3D();
    WallWindow next;
    ASSERT_TRUE(next.show(64, 32));
    ASSERT_TRUE(d3d.OpenD3D(next.window, 1));
    EXPECT_EQ(draw(d3d, bars.picture), 0);
}

TEST(SharePresenter, WhileAResetIsSetNothingIsShown) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(64, 32));
    TDirect3D d3d;
    ASSERT_TRUE(d3d.OpenD3D(on.window, 1));
    ASSERT_EQ(draw(d3d, makeBars(32, 16, 0).picture), 0);
    // Returns even though no other thread draws, and the hold remains set afterwards.
    d3d.ResetForSize(true);  // no draw comes: gives up
    EXPECT_TRUE(d3d.IsReseting());
    EXPECT_EQ(draw(d3d, makeBars(32, 16, 0, kAllBlue).picture), -1);
    EXPECT_TRUE(showsBars(on.read(), 64, 32));
    d3d.ResetForSize(false);
    // The same blue picture that was refused now goes through, so the hold alone had stopped it.
    EXPECT_EQ(draw(d3d, makeBars(32, 16, 0, kAllBlue).picture), 0);
    EXPECT_TRUE(showsBars(on.read(), 64, 32, kAllBlue));
    const presenter::TYV12Picture p = makeBars(32, 16, 0).picture;
    EXPECT_EQ(d3d.StretchDraw(32, 16, p.YData_pu8, 32, nullptr, 16, p.CbData_pu8, 16), -1);
    EXPECT_EQ(d3d.StretchDraw(32, 16, p.YData_pu8, 32, p.CrData_pu8, 16, nullptr, 16), -1);
    // Blue is still there, so neither refused draw touched the window.
    EXPECT_TRUE(showsBars(on.read(), 64, 32, kAllBlue));
}

}  // namespace
}  // namespace presentertest
