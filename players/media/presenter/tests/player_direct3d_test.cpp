// The player's handle-based presenter on a real X display: handles that are
// not open draw nothing, a changed client size or a gone window fails the
// draw so the renderer reopens, a reset holds drawing without hanging its
// caller, and a close while other threads draw frees nothing under them.
#include "players/media/presenter/player_direct3d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "platform/clock.h"
#include "players/media/presenter/tests/colour_bars.h"
#include "players/media/presenter/tests/wall_window.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"
#include "testsupport/x_window_size.h"

namespace presentertest {
namespace {

using presenter::TDirect3D;

// Drives handles through open, draw, resize, window loss, reset and close on the shared X wall,
// checking return codes and, where pixels matter, what the window really shows. A parameterised
// case bends one handle or picture property per row; the later cases each follow a handle through
// one kind of change. Each case skips when the wall did not start, and shows its window before the
// first OpenD3D, because show is what points DISPLAY at the wall. draw unpacks a picture into
// StretchDraw's argument list, where Cr comes before Cb; swapping them would compile and only
// change the colours.
int32_t draw(TDirect3D& d3d, uint64_t handle, const presenter::TYV12Picture& p) {
    return d3d.StretchDraw(handle, p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8,
                           p.CrLineSize_n32, p.CbData_pu8, p.CbLineSize_n32);
}

// The same colour in all four entries, so a read of the window tells this picture from the default
// bars.
constexpr YuvColour kAllRed[] = {{81, 90, 240}, {81, 90, 240}, {81, 90, 240}, {81, 90, 240}};

// Handles get their values only when the case runs, so a row names how to derive one and the case
// turns the name into a number.
enum class HandleKind { Open, Zero, Closed, OtherGeneration, Forged, Largest, Negative };

// A row spoils either the handle or the picture, never both, so a -1 has one cause. Two rows
// expect 0: the untouched draw and the shortest luma line that is still enough.
struct BadDrawRow {
    const char* name;
    HandleKind handle;
    void (*spoil)(presenter::TYV12Picture&);
    int32_t result;
};

class PlayerDraw : public ::testing::TestWithParam<BadDrawRow> {};

TEST_P(PlayerDraw, GivesItsResult) {
    SKIP_WITHOUT_WALL();
    const BadDrawRow& row = GetParam();
    WallWindow on;
    ASSERT_TRUE(on.show(64, 32));
    TDirect3D d3d;
    const uint64_t open = d3d.OpenD3D(on.window);
    ASSERT_NE(open, 0u);
    // Opened and closed at once, so the closed row uses a value the presenter really issued while
    // another handle on the same window stays open.
    const uint64_t closed = d3d.OpenD3D(on.window);
    d3d.CloseD3D(closed);
    const uint64_t handle = [&]() -> uint64_t {
        switch (row.handle) {
        case HandleKind::Open: return open;
        case HandleKind::Zero: return 0;
        case HandleKind::Closed: return closed;
        // Changes only the upper 32 bits: 0x100000001 would become 0x200000001. A lookup that used
        // the low half alone would wrongly accept it.
        case HandleKind::OtherGeneration: return open + (uint64_t{1} << 32);
        case HandleKind::Forged: return open + 1000;
        case HandleKind::Largest: return UINT64_MAX;
        // Converting -1 to unsigned sets all 64 bits, so this equals the Largest row; it stands
        // for a caller that keeps handles in a signed type.
        case HandleKind::Negative: return uint64_t(int64_t{-1});
        }
        return 0;
    }();
    Bars bars = makeBars(32, 16, 0);
    row.spoil(bars.picture);
    EXPECT_EQ(draw(d3d, handle, bars.picture), row.result);
    EXPECT_EQ(draw(d3d, open, makeBars(32, 16, 0).picture), 0);  // the open handle is untouched
}

// For the rows where the picture stays good, so the handle alone decides the result.
void keep(presenter::TYV12Picture&) {}

// The line size rows sit on the limits in usable: a 32 pixel row needs a luma line of at least 32,
// so 32 draws and 31 fails, and a chroma line of 32 / 2 = 16, so 15 fails.
INSTANTIATE_TEST_SUITE_P(
    HandlesAndPictures, PlayerDraw,
    ::testing::Values(
        BadDrawRow{"OpenHandle", HandleKind::Open, keep, 0},
        BadDrawRow{"ZeroHandle", HandleKind::Zero, keep, -1},
        BadDrawRow{"ClosedHandle", HandleKind::Closed, keep, -1},
        BadDrawRow{"StaleGeneration", HandleKind::OtherGeneration, keep, -1},
        BadDrawRow{"ForgedSlot", HandleKind::Forged, keep, -1},
        BadDrawRow{"LargestHandle", HandleKind::Largest, keep, -1},
        BadDrawRow{"NegativeHandle", HandleKind::Negative, keep, -1},
        BadDrawRow{"NoLuma", HandleKind::Open, [](presenter::TYV12Picture& p) { p.YData_pu8 = nullptr; }, -1},
        BadDrawRow{"NoSecondPlane", HandleKind::Open, [](presenter::TYV12Picture& p) { p.CrData_pu8 = nullptr; }, -1},
        BadDrawRow{"NoThirdPlane", HandleKind::Open, [](presenter::TYV12Picture& p) { p.CbData_pu8 = nullptr; }, -1},
        BadDrawRow{"LumaLineOfTheWidth", HandleKind::Open, [](presenter::TYV12Picture& p) { p.YLineSize_n32 = 32; }, 0},
        BadDrawRow{"LumaLineBelowTheWidth", HandleKind::Open,
                   [](presenter::TYV12Picture& p) { p.YLineSize_n32 = 31; }, -1},
        BadDrawRow{"ChromaLineBelowHalf", HandleKind::Open,
                   [](presenter::TYV12Picture& p) { p.CbLineSize_n32 = 15; }, -1},
        BadDrawRow{"NegativeLineSize", HandleKind::Open,
                   [](presenter::TYV12Picture& p) { p.YLineSize_n32 = INT_MIN; }, -1},
        BadDrawRow{"ZeroWidth", HandleKind::Open, [](presenter::TYV12Picture& p) { p.Width_n32 = 0; }, -1},
        BadDrawRow{"NegativeHeight", HandleKind::Open, [](presenter::TYV12Picture& p) { p.Height_n32 = -1; }, -1},
        BadDrawRow{"LargestSize", HandleKind::Open,
                   [](presenter::TYV12Picture& p) {
                       // usable alone would let this through: each luma line equals the width, and
                       // the chroma lines exceed the 1073741824 they need. The -1 therefore has to
                       // come from some other step of the draw, before the small planes are read
                       // at this size.
                       p.Width_n32 = p.Height_n32 = INT_MAX;
                       p.YLineSize_n32 = p.CrLineSize_n32 = p.CbLineSize_n32 = INT_MAX;
                   },
                   -1}),
    testsupport::RowName{});

TEST(PlayerPresenter, AChangedClientSizeAsksForANewHandle) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(640, 360));
    TDirect3D d3d;
    const uint64_t h = d3d.OpenD3D(on.window);
    const Bars bars = makeBars(320, 180, 0);
    ASSERT_EQ(draw(d3d, h, bars.picture), 0);
    ASSERT_TRUE(testsupport::resizeWindow(sharedWall().display(), on.window, 641, 360));
    EXPECT_EQ(draw(d3d, h, bars.picture), TDirect3D::kClientSizeChanged);
    d3d.CloseD3D(h);
    const uint64_t again = d3d.OpenD3D(on.window);
    ASSERT_NE(again, 0u);
    // The window is the same, but the handle must differ, or a holder of the old value would
    // silently draw through the new one.
    EXPECT_NE(again, h);
    ASSERT_EQ(draw(d3d, again, bars.picture), 0);
    // WallWindow does not follow a resize by itself; read and showsBars would still work with 640
    // columns.
    on.width = 641;
    EXPECT_TRUE(showsBars(on.read(), on.width, on.height));
}

TEST(PlayerPresenter, AGoneWindowFailsAndANewWindowGetsANewHandle) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(64, 32));
    TDirect3D d3d;
    const uint64_t h = d3d.OpenD3D(on.window);
    const Bars bars = makeBars(32, 16, 0);
    ASSERT_EQ(draw(d3d, h, bars.picture), 0);
    EXPECT_EQ(d3d.ClientSize(h), (platform::WindowSize{64, 32}));
    on.destroy();
    EXPECT_EQ(draw(d3d, h, bars.picture), TDirect3D::kDrawFailed);
    EXPECT_FALSE(d3d.ClientSize(h));
    d3d.CloseD3D(h);
    WallWindow next;
    ASSERT_TRUE(next.show(64, 32));
    // Window 0 yields handle 0 and must leave no entry behind, which the count at the end
    // confirms: the first handle is closed, so only the fresh one remains.
    EXPECT_EQ(d3d.OpenD3D(0), 0u);
    const uint64_t fresh = d3d.OpenD3D(next.window);
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(draw(d3d, fresh, bars.picture), 0);
    EXPECT_TRUE(showsBars(next.read(), next.width, next.height));
    EXPECT_EQ(d3d.OpenCount(), 1u);
}

TEST(PlayerPresenter, AResetHoldsDrawingAndNeverHangsItsCaller) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(64, 32));
    TDirect3D d3d;
    const uint64_t h = d3d.OpenD3D(on.window);
    const Bars bars = makeBars(32, 16, 0);
    ASSERT_EQ(draw(d3d, h, bars.picture), 0);

    // Paused: no draw comes, the wait ends on its own.
    const uint64_t start = platform::GetTickCount64();
    // False means the wait ran out without an acknowledgement. The hold itself stays set, as the
    // next checks show, until ResetForSize is called with false.
    EXPECT_FALSE(d3d.ResetForSize(h, true)) << "nothing drew, yet the request was seen";
    // A lower bound only: it proves that the call waited for a draw instead of giving up at once.
    EXPECT_GE(platform::GetTickCount64() - start, 450u);
    EXPECT_TRUE(d3d.IsReseting(h));
    const Bars red = makeBars(32, 16, 0, kAllRed);
    EXPECT_EQ(draw(d3d, h, red.picture), TDirect3D::kHeldForReset);
    EXPECT_TRUE(showsBars(on.read(), on.width, on.height));  // the red picture was not drawn

    // Playing: the next draw acknowledges at once.
    d3d.ResetForSize(h, false);
    std::atomic<bool> stop{false};
    // Results are ignored here, since a draw may return 0 or be held depending on when the reset
    // lands.
    std::thread drawer([&] {
        while (!stop) {
            draw(d3d, h, bars.picture);
            platform::Sleep(2);
        }
    });
    // EXPECT, not ASSERT: leaving the case here would destroy a joinable std::thread, which
    // terminates the whole test program.
    EXPECT_TRUE(d3d.ResetForSize(h, true)) << "a running draw did not acknowledge the reset";
    stop = true;
    drawer.join();

    // A paused renderer's pass acknowledges without a picture.
    d3d.ResetForSize(h, false);
    std::thread pass([&] {
        while (!d3d.IsReseting(h)) platform::Sleep(1);
        // Reached only once the reset is visible to this thread, so ResetForSize has to raise it
        // before it starts to wait; otherwise neither side would move on.
        d3d.AcknowledgeReset(h);
    });
    EXPECT_TRUE(d3d.ResetForSize(h, true)) << "the paused pass did not acknowledge the reset";
    pass.join();

    d3d.ResetForSize(h, false);
    EXPECT_FALSE(d3d.IsReseting(h));
    EXPECT_EQ(draw(d3d, h, red.picture), 0);
    EXPECT_TRUE(showsBars(on.read(), on.width, on.height, kAllRed));
}

TEST(PlayerPresenter, ACloseWhileOthersDrawFreesNothingUnderThem) {
    SKIP_WITHOUT_WALL();
    WallWindow on;
    ASSERT_TRUE(on.show(320, 180));
    TDirect3D d3d;
    const uint64_t h = d3d.OpenD3D(on.window);
    ASSERT_NE(h, 0u);
    const Bars bars = makeBars(640, 360, 16);
    std::atomic<int> drawn{0}, failedAfterClose{0};
    std::atomic<bool> closed{false};
    // Each thread goes on until it has made 20 draws that began after the close. The ten second
    // limit only ends the loop if those never come.
    auto drawer = [&] {
        const uint64_t until = platform::GetTickCount64() + 10000;
        for (int after = 0; after < 20 && platform::GetTickCount64() < until;) {
            // Read before the draw, not after it: a draw that began before the close may rightly
            // return 0 even if the flag is set by the time it ends, so only draws begun afterwards
            // are judged.
            const bool wasClosed = closed;
            const int32_t rc = draw(d3d, h, bars.picture);
            if (rc == 0) ++drawn;
            if (!wasClosed) continue;
            ++after;
            if (rc == TDirect3D::kDrawFailed) ++failedAfterClose;
            else ADD_FAILURE() << "a closed handle gave " << rc;
        }
    };
    std::thread a(drawer), b(drawer);
    // Makes sure the close lands among working draws. A timeout is recorded without leaving the
    // case, so that both threads are still joined.
    EXPECT_TRUE(testsupport::waitFor([&] { return drawn >= 10; }, std::chrono::seconds(10)));
    d3d.CloseD3D(h);
    // Set only after CloseD3D has returned. Set earlier, a draw could see the flag, still find the
    // handle open and be reported as an error.
    closed = true;
    a.join();
    b.join();
    // Two threads with 20 judged draws each; a thread stopped by its time limit would leave the
    // sum short.
    EXPECT_EQ(failedAfterClose, 40);
    EXPECT_EQ(d3d.OpenCount(), 0u);
}

}  // namespace
}  // namespace presentertest
