// Colour bars reach the window through either presenter, filling its whole
// client area, with the chroma planes in their places and padded rows read
// with their own step.
#include <gtest/gtest.h>

#include "players/media/presenter/engine_presenter.h"
#include "players/media/presenter/player_direct3d.h"
#include "players/media/presenter/share_direct3d.h"
#include "players/media/presenter/tests/colour_bars.h"
#include "players/media/presenter/tests/wall_window.h"
#include "testsupport/row_name.h"

namespace presentertest {
namespace {

// Engine also ends in the player presenter, but reaches it through the engine's presenter
// interface.
enum class Kind { Player, Share, Engine };

struct BarsRow {
    const char* name;
    Kind kind;
    int pictureWidth, pictureHeight;
    int pad;  // bytes past each luma row
    int windowWidth, windowHeight;
};

// Opens the presenter on the window and draws the picture once.
int32_t drawOnce(Kind kind, uint64_t window, const presenter::TYV12Picture& p) {
    if (kind == Kind::Engine) {
        presenter::TEnginePresenter engine;
        const uint64_t h = engine.OpenD3D(window);
        // 100 and above are this helper's own codes, clear of the presenters' results: 100 for a
        // failed open, 101 for an open handle without a size, 102 for a closed handle that still
        // has one.
        if (h == 0) return 100;
        const auto size = engine.ClientSize(h);
        if (!size) return 101;
        const int32_t rc = engine.StretchDraw(h, {p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32,
                                                  p.CrData_pu8, p.CrLineSize_n32, p.CbData_pu8, p.CbLineSize_n32});
        engine.CloseD3D(h);
        return engine.ClientSize(h) ? 102 : rc;  // a closed handle has no size
    }
    if (kind == Kind::Player) {
        presenter::TDirect3D d3d;
        const uint64_t h = d3d.OpenD3D(window);
        if (h == 0) return 100;
        // Cr is passed before Cb. The red bar has Cb 90 and Cr 240, so planes swapped on the way
        // would change its colour in the window.
        const int32_t rc = d3d.StretchDraw(h, p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32,
                                           p.CrData_pu8, p.CrLineSize_n32, p.CbData_pu8, p.CbLineSize_n32);
        d3d.CloseD3D(h);
        return rc;
    }
    presenter::share::TDirect3D d3d;
    // The context is only handed to a resize handler and none is set here, so its value plays no
    // part.
    if (!d3d.OpenD3D(window, 7)) return 100;
    return d3d.StretchDraw(p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8, p.CrLineSize_n32,
                           p.CbData_pu8, p.CbLineSize_n32);
}

class BarsFill : public ::testing::TestWithParam<BarsRow> {};

TEST_P(BarsFill, TheClientArea) {
    SKIP_WITHOUT_WALL();
    const BarsRow& row = GetParam();
    WallWindow on;
    ASSERT_TRUE(on.show(row.windowWidth, row.windowHeight));
    const Bars bars = makeBars(row.pictureWidth, row.pictureHeight, row.pad);
    ASSERT_EQ(drawOnce(row.kind, on.window, bars.picture), 0);
    // drawOnce has destroyed its presenter by now, so the bars must still be in the window after
    // the close.
    EXPECT_TRUE(showsBars(on.read(), on.width, on.height));
}

// The padded rows use luma lines of 320 + 64 = 384 bytes and chroma lines of 192; reading with a
// step of 320 would slip 64 bytes further on each row and bring padding into view. In the 801x601
// windows the last column and row are checked too, which the share presenter covers by drawing at
// the full size and not at the even 800x600 it compares with.
INSTANTIATE_TEST_SUITE_P(
    Presenters, BarsFill,
    ::testing::Values(BarsRow{"PlayerEnlarged", Kind::Player, 320, 180, 0, 640, 360},
                      BarsRow{"PlayerPaddedRows", Kind::Player, 320, 180, 64, 640, 360},
                      BarsRow{"PlayerShrunkOddWindow", Kind::Player, 1920, 1080, 32, 801, 601},
                      BarsRow{"ShareEnlarged", Kind::Share, 320, 180, 0, 640, 360},
                      BarsRow{"SharePaddedRows", Kind::Share, 320, 180, 64, 640, 360},
                      BarsRow{"ShareShrunkOddWindow", Kind::Share, 1920, 1080, 32, 801, 601},
                      BarsRow{"EngineSeamPaddedRows", Kind::Engine, 320, 180, 64, 640, 360},
                      BarsRow{"EngineSeamShrunkOddWindow", Kind::Engine, 1920, 1080, 32, 801, 601}),
    testsupport::RowName{});

TEST(Presenters, HeadlessDrawNothing) {
    const char* before = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv may not hold once the variable is removed. The
    // presenters look for a display in their constructors, so they are created only after that.
    const std::string saved = before ? before : "";
    ::unsetenv("DISPLAY");
    const Bars bars = makeBars(16, 16, 0);
    const auto& p = bars.picture;
    {
        presenter::TDirect3D d3d;
        EXPECT_FALSE(d3d.Available());
        EXPECT_EQ(d3d.OpenD3D(0x200001), 0u);
        // 0 is what the failed open returned, so a caller that goes on to draw with it must be
        // refused.
        EXPECT_EQ(d3d.StretchDraw(0, 16, 16, p.YData_pu8, 16, p.CrData_pu8, 8, p.CbData_pu8, 8),
                  presenter::TDirect3D::kDrawFailed);
        d3d.ResetForSize(0, true);  // nothing to wait for
    }
    {
        presenter::share::TDirect3D d3d;
        EXPECT_FALSE(d3d.OpenD3D(0x200001, 1));
        EXPECT_EQ(d3d.StretchDraw(16, 16, p.YData_pu8, 16, p.CrData_pu8, 8, p.CbData_pu8, 8), -1);
        // Returns without waiting and records no request, since nothing was opened; IsReseting
        // therefore stays false.
        d3d.ResetForSize(true);
        EXPECT_FALSE(d3d.IsReseting());
    }
    // Other tests in this process need the display back.
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace presentertest
