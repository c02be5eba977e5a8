#include "host/core/capture/direct3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace {

// Three bytes of a colour: R, G, B for ARGB frames, Y, U, V for the others.
struct Colour {
    uint8_t a, b, c;
};

struct Frame {
    std::vector<uint8_t> y, u, v;
    RDecoded_YV12 d;
};

// The top half of the picture in one colour, the bottom half in another.
Frame makeFrame(EFrameKind kind, int w, int h, Colour top, Colour bottom) {
    Frame f;
    f.d.Width_n32 = w;
    f.d.Height_n32 = h;
    auto colourOfPictureRow = [&](int row) { return row < h / 2 ? top : bottom; };
    if (kind == EFrameKind::ARGB) {
        f.y.resize(size_t(w) * h * 4);
        for (int stored = 0; stored < h; ++stored) {
            const Colour c = colourOfPictureRow(h - 1 - stored);  // bottom row first
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &f.y[(size_t(stored) * w + x) * 4];
                p[0] = c.c, p[1] = c.b, p[2] = c.a, p[3] = 0xff;  // B G R A in memory
            }
        }
        f.d.YLineSize_n32 = w * 4;
    } else if (kind == EFrameKind::YUY2) {
        f.y.resize(size_t(w) * h * 2);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; x += 2) {
                const Colour c = colourOfPictureRow(row);
                uint8_t* p = &f.y[(size_t(row) * w + x) * 2];
                p[0] = c.a, p[1] = c.b, p[2] = c.a, p[3] = c.c;
            }
        f.d.YLineSize_n32 = w * 2;
    } else {
        f.y.resize(size_t(w) * h);
        f.u.resize(size_t(w / 2) * (h / 2));
        f.v.resize(f.u.size());
        for (int row = 0; row < h; ++row) std::memset(&f.y[size_t(row) * w], colourOfPictureRow(row).a, w);
        for (int row = 0; row < h / 2; ++row) {
            std::memset(&f.u[size_t(row) * (w / 2)], colourOfPictureRow(row * 2).b, w / 2);
            std::memset(&f.v[size_t(row) * (w / 2)], colourOfPictureRow(row * 2).c, w / 2);
        }
        f.d.YLineSize_n32 = w;
        f.d.ULineSize_n32 = f.d.VLineSize_n32 = w / 2;
        f.d.UData_pu8 = f.u.data();
        f.d.VData_pu8 = f.v.data();
    }
    f.d.YData_pu8 = f.y.data();
    return f;
}

int32_t draw(TDirect3D& r, EFrameKind kind, int32_t handle, const RDecoded_YV12* f, const common::TRect& dest) {
    switch (kind) {
    case EFrameKind::YV12: return r.StretchDraw(handle, f, dest);
    case EFrameKind::ARGB: return r.StretchDraw_ARGB(handle, f, dest);
    case EFrameKind::YUY2: return r.StretchDraw_YUYV(handle, f, dest);
    }
    return 1;
}

testing::AssertionResult near(uint32_t got, uint32_t want) {
    for (int shift : {16, 8, 0}) {
        const int g = (got >> shift) & 0xff, w = (want >> shift) & 0xff;
        if (std::abs(g - w) > 4)
            return testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    return testing::AssertionSuccess();
}

// A wall with one window to draw into.
struct WindowOnWall {
    testsupport::TestWall wall{2, 1, 1920, 1080};
    std::unique_ptr<testsupport::XCanvas> canvas;
    uint64_t window = 0;

    bool start(int width, int height) {
        if (!wall.started()) return false;
        ::setenv("DISPLAY", wall.display().c_str(), 1);
        canvas = std::make_unique<testsupport::XCanvas>(wall.display());
        // Across the monitors' seam, as a viewer may be.
        window = canvas->opened() ? canvas->showWindow({1900, 100, width, height}) : 0;
        return window != 0;
    }
};

TEST(Renderer, HeadlessOpensNothing) {
    ::unsetenv("DISPLAY");
    TDirect3D renderer;
    EXPECT_FALSE(renderer.Available());
    EXPECT_EQ(renderer.OpenD3D(0x200001), 0);
    const Frame f = makeFrame(EFrameKind::ARGB, 4, 4, {1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(renderer.StretchDraw_ARGB(1, &f.d, {0, 0, 4, 4}), TDirect3D::kDrawRefused);
    renderer.CloseD3D(1);  // nothing to close
}

TEST(Renderer, RefusesUnknownClosedAndFreedHandles) {
    WindowOnWall on;
    if (!on.wall.started()) GTEST_SKIP() << on.wall.failure();
    ASSERT_TRUE(on.start(64, 32));
    TDirect3D renderer;
    ASSERT_TRUE(renderer.Available());
    EXPECT_EQ(renderer.OpenD3D(0), 0);
    const int32_t h = renderer.OpenD3D(on.window);
    ASSERT_GT(h, 0);
    const int32_t second = renderer.OpenD3D(on.window);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, h);
    EXPECT_EQ(renderer.ClientRect(h), (common::TRect{0, 0, 64, 32}));
    const Frame f = makeFrame(EFrameKind::ARGB, 16, 16, {255, 0, 0}, {255, 0, 0});
    const common::TRect dest{0, 0, 64, 32};
    EXPECT_EQ(renderer.StretchDraw_ARGB(h, &f.d, dest), 0);
    for (int32_t unknown : {0, -1, h + second + 1000, INT32_MAX})
        EXPECT_EQ(renderer.StretchDraw_ARGB(unknown, &f.d, dest), TDirect3D::kDrawRefused) << unknown;

    renderer.CloseD3D(h);
    renderer.CloseD3D(h);  // twice is harmless
    EXPECT_EQ(renderer.StretchDraw_ARGB(h, &f.d, dest), TDirect3D::kDrawRefused);
    EXPECT_FALSE(renderer.ClientRect(h));
    EXPECT_FALSE(renderer.SurfaceSize(h));
    for (int tick = 1; tick < TDirect3D::kFreeAfterTicks; ++tick) renderer.OnTimer();
    EXPECT_EQ(renderer.HandleCount(), 2u);  // still held for a late draw
    renderer.OnTimer();
    EXPECT_EQ(renderer.HandleCount(), 1u);
    EXPECT_EQ(renderer.StretchDraw_ARGB(h, &f.d, dest), TDirect3D::kDrawRefused);
    EXPECT_EQ(renderer.StretchDraw_ARGB(second, &f.d, dest), 0);  // the other handle lives on
}

TEST(Renderer, AWindowThatIsGoneFailsTheDrawAndNothingElse) {
    WindowOnWall on;
    if (!on.wall.started()) GTEST_SKIP() << on.wall.failure();
    ASSERT_TRUE(on.start(64, 32));
    TDirect3D renderer;
    const int32_t h = renderer.OpenD3D(on.window);
    ASSERT_GT(h, 0);
    const Frame f = makeFrame(EFrameKind::YUY2, 16, 16, {81, 90, 240}, {81, 90, 240});
    ASSERT_EQ(renderer.StretchDraw_YUYV(h, &f.d, {0, 0, 64, 32}), 0);
    on.canvas->destroyWindow(on.window);
    EXPECT_EQ(renderer.StretchDraw_YUYV(h, &f.d, {0, 0, 64, 32}), TDirect3D::kDrawPaintFailed);
    EXPECT_FALSE(renderer.ClientRect(h));
    EXPECT_EQ(renderer.OpenD3D(on.window), 0);
}

TEST(Renderer, ANewFrameSizeSetsUpTheSurfaceAgain) {
    WindowOnWall on;
    if (!on.wall.started()) GTEST_SKIP() << on.wall.failure();
    ASSERT_TRUE(on.start(64, 32));
    TDirect3D renderer;
    const int32_t h = renderer.OpenD3D(on.window);
    ASSERT_GT(h, 0);
    EXPECT_EQ(renderer.SurfaceSize(h)->X, 0);
    const Frame big = makeFrame(EFrameKind::ARGB, 128, 64, {0, 0, 255}, {0, 0, 255});
    const Frame small = makeFrame(EFrameKind::ARGB, 32, 16, {0, 255, 0}, {0, 255, 0});
    ASSERT_EQ(renderer.StretchDraw_ARGB(h, &big.d, {0, 0, 64, 32}), 0);
    EXPECT_EQ(renderer.SurfaceSize(h)->X, 128);
    ASSERT_EQ(renderer.StretchDraw_ARGB(h, &small.d, {0, 0, 64, 32}), 0);
    EXPECT_EQ(renderer.SurfaceSize(h)->X, 32);
    EXPECT_EQ(renderer.SurfaceSize(h)->Y, 16);
    EXPECT_TRUE(near(on.canvas->readWindow(on.window, 64, 32).at(16 * 64 + 30), 0x00ff00));
}

struct BadFrame {
    const char* name;
    EFrameKind kind;
    void (*spoil)(RDecoded_YV12&);
    int32_t result;
};
class RendererBadFrames : public ::testing::TestWithParam<BadFrame> {};

TEST_P(RendererBadFrames, AreRefusedWithoutDrawing) {
    const BadFrame& c = GetParam();
    WindowOnWall on;
    if (!on.wall.started()) GTEST_SKIP() << on.wall.failure();
    ASSERT_TRUE(on.start(32, 32));
    TDirect3D renderer;
    const int32_t h = renderer.OpenD3D(on.window);
    ASSERT_GT(h, 0);
    Frame f = makeFrame(c.kind, 16, 16, {200, 128, 128}, {200, 128, 128});
    c.spoil(f.d);
    EXPECT_EQ(draw(renderer, c.kind, h, &f.d, {0, 0, 32, 32}), c.result);
    EXPECT_EQ(on.canvas->readWindow(on.window, 32, 32).at(16 * 32 + 16), 0u);  // still the black background
    EXPECT_EQ(draw(renderer, c.kind, h, nullptr, {0, 0, 32, 32}), TDirect3D::kDrawRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, RendererBadFrames,
    ::testing::Values(
        BadFrame{"argb_without_plane", EFrameKind::ARGB, [](RDecoded_YV12& d) { d.YData_pu8 = nullptr; }, TDirect3D::kDrawRefused},
        BadFrame{"argb_short_lines", EFrameKind::ARGB, [](RDecoded_YV12& d) { d.YLineSize_n32 = 16 * 3; }, TDirect3D::kDrawRefused},
        BadFrame{"argb_no_width", EFrameKind::ARGB, [](RDecoded_YV12& d) { d.Width_n32 = 0; }, TDirect3D::kDrawSetupFailed},
        BadFrame{"yuy2_no_height", EFrameKind::YUY2, [](RDecoded_YV12& d) { d.Height_n32 = 0; }, TDirect3D::kDrawSetupFailed},
        BadFrame{"yuy2_negative_width", EFrameKind::YUY2, [](RDecoded_YV12& d) { d.Width_n32 = -16; }, TDirect3D::kDrawRefused},
        BadFrame{"yv12_without_u", EFrameKind::YV12, [](RDecoded_YV12& d) { d.UData_pu8 = nullptr; }, TDirect3D::kDrawRefused},
        BadFrame{"yv12_short_v_lines", EFrameKind::YV12, [](RDecoded_YV12& d) { d.VLineSize_n32 = 4; }, TDirect3D::kDrawRefused}),
    testsupport::RowName{});

struct DrawCase {
    const char* name;
    EFrameKind kind;
    int frameWidth, frameHeight;
    int windowWidth, windowHeight;
    Colour top, bottom;        // as stored in the frame's kind
    uint32_t topRgb, bottomRgb;  // what the window must show
};
class RendererDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RendererDraws, FillTheWindowUprightInTheRightColours) {
    const DrawCase& c = GetParam();
    WindowOnWall on;
    if (!on.wall.started()) GTEST_SKIP() << on.wall.failure();
    ASSERT_TRUE(on.start(c.windowWidth, c.windowHeight));
    TDirect3D renderer;
    const int32_t h = renderer.OpenD3D(on.window);
    ASSERT_GT(h, 0);
    const auto client = renderer.ClientRect(h);
    ASSERT_TRUE(client);
    const Frame f = makeFrame(c.kind, c.frameWidth, c.frameHeight, c.top, c.bottom);
    ASSERT_EQ(draw(renderer, c.kind, h, &f.d, *client), 0);

    const auto pixels = on.canvas->readWindow(on.window, c.windowWidth, c.windowHeight);
    ASSERT_EQ(pixels.size(), size_t(c.windowWidth) * c.windowHeight);
    // Away from the seam between the halves, where filtering blends them.
    for (int x : {0, c.windowWidth / 2, c.windowWidth - 1}) {
        for (int y : {0, c.windowHeight / 4})
            EXPECT_TRUE(near(pixels[size_t(y) * c.windowWidth + x], c.topRgb)) << "top at " << x << "," << y;
        for (int y : {c.windowHeight * 3 / 4, c.windowHeight - 1})
            EXPECT_TRUE(near(pixels[size_t(y) * c.windowWidth + x], c.bottomRgb)) << "bottom at " << x << "," << y;
    }
}

constexpr Colour kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};
// BT.601 studio range, as capture devices deliver it.
constexpr Colour kYuvRed{81, 90, 240}, kYuvBlue{41, 240, 110}, kYuvGreen{145, 54, 34}, kYuvWhite{235, 128, 128},
    kYuvBlack{16, 128, 128};

INSTANTIATE_TEST_SUITE_P(
    Formats, RendererDraws,
    ::testing::Values(
        DrawCase{"argb_scaled_down", EFrameKind::ARGB, 1280, 720, 640, 360, kRed, kBlue, 0xff0000, 0x0000ff},
        DrawCase{"argb_scaled_up", EFrameKind::ARGB, 64, 32, 300, 200, kGreen, kRed, 0x00ff00, 0xff0000},
        DrawCase{"argb_same_size", EFrameKind::ARGB, 320, 240, 320, 240, kBlue, kGreen, 0x0000ff, 0x00ff00},
        DrawCase{"yv12_red_over_blue", EFrameKind::YV12, 320, 240, 400, 300, kYuvRed, kYuvBlue, 0xff0000, 0x0000ff},
        DrawCase{"yv12_white_over_black", EFrameKind::YV12, 640, 480, 320, 240, kYuvWhite, kYuvBlack, 0xffffff, 0x000000},
        DrawCase{"yuy2_green_over_red", EFrameKind::YUY2, 320, 240, 400, 300, kYuvGreen, kYuvRed, 0x00ff00, 0xff0000},
        DrawCase{"yuy2_black_over_white", EFrameKind::YUY2, 1920, 1080, 480, 270, kYuvBlack, kYuvWhite, 0x000000, 0xffffff}),
    testsupport::RowName{});

}  // namespace
