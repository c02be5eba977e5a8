#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "libs/camera/include/camvideo.h"
#include "libs/camera/video/part_zoom.h"
#include "libs/camera/video/yuv_tables.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWindow = 256;
constexpr uint32_t kFill = 0x123456;

// A 4:2:0 picture whose every pixel differs from its neighbours.
struct Yuv420 {
    int width, height;
    std::vector<uint8_t> y, u, v;
    Yuv420(int w, int h, int seed = 0) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) y[r * w + c] = static_cast<uint8_t>(16 + (c * 7 + r * 3 + seed) % 220);
        for (int r = 0; r < h / 2; ++r)
            for (int c = 0; c < w / 2; ++c) {
                u[r * (w / 2) + c] = static_cast<uint8_t>(40 + (c * 5 + seed) % 180);
                v[r * (w / 2) + c] = static_cast<uint8_t>(40 + (r * 9 + seed) % 180);
            }
    }
    uint8_t uAt(int r, int c) const { return u[(r / 2) * (width / 2) + c / 2]; }
    uint8_t vAt(int r, int c) const { return v[(r / 2) * (width / 2) + c / 2]; }

    std::vector<uint8_t> packed(uint32_t fourcc) const {
        std::vector<uint8_t> out;
        auto append = [&](const std::vector<uint8_t>& plane) { out.insert(out.end(), plane.begin(), plane.end()); };
        // The 4:2:2 chroma planes: each 4:2:0 row of chroma serves two rows.
        auto plane422 = [&](bool wantU) {
            std::vector<uint8_t> p;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; c += 2) p.push_back(wantU ? uAt(r, c) : vAt(r, c));
            return p;
        };
        if (fourcc == CAM_FOURCC('Y', 'U', 'V', '4')) {
            append(y), append(u), append(v);
        } else if (fourcc == CAM_FOURCC('Y', 'V', 'U', '4')) {
            append(y), append(v), append(u);
        } else if (fourcc == CAM_FOURCC('Y', 'U', 'Y', 'V')) {
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; c += 2)
                    out.insert(out.end(), {y[r * width + c], uAt(r, c), y[r * width + c + 1], vAt(r, c)});
        } else if (fourcc == CAM_FOURCC('U', 'Y', 'V', 'Y')) {
            append(y), append(plane422(true)), append(plane422(false));
        } else if (fourcc == CAM_FOURCC('V', 'Y', 'U', 'Y')) {
            append(y), append(plane422(false)), append(plane422(true));
        }
        return out;
    }

    // 0x00RRGGBB of one pixel, through the library's own tables.
    uint32_t rgb(int r, int c) const {
        uint8_t bgr[3];
        camvideo::yuvTables().pixel(y[r * width + c], uAt(r, c), vAt(r, c), bgr);
        return uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
    }

    // What a window of kWindow x kWindow shows of the square whose top row
    // (top-down) is top and first column left.
    std::vector<uint32_t> reference(int left, int top, int side_w, int side_h) const {
        std::vector<uint32_t> out(kWindow * kWindow);
        for (int dy = 0; dy < kWindow; ++dy)
            for (int dx = 0; dx < kWindow; ++dx)
                out[dy * kWindow + dx] = rgb(top + dy * side_h / kWindow, left + dx * side_w / kWindow);
        return out;
    }
};

VideoFrameInfo frameOf(const std::vector<uint8_t>& bytes, uint32_t fourcc, int w, int h) {
    VideoFrameInfo f{};
    f.data = bytes.data();
    f.fourcc = fourcc;
    f.width = w;
    f.height = h;
    return f;
}

class PartZoomOnWall : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall_.started()) GTEST_SKIP() << wall_.failure();
        ASSERT_EQ(::setenv("DISPLAY", wall_.display().c_str(), 1), 0);
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_.display());
        ASSERT_TRUE(canvas_->opened());
        window_ = canvas_->showWindow({40, 40, kWindow, kWindow}, kFill);
        ASSERT_NE(window_, 0u);
        CreatePartZoom(&zoom_);
        ASSERT_NE(zoom_, nullptr);
        ASSERT_EQ(zoom_->ops->SetWnd(zoom_, window_), 0);
    }
    void TearDown() override {
        if (zoom_) DestroyPartZoom(&zoom_);
    }
    std::vector<uint32_t> shown(uint64_t window = 0) { return canvas_->readWindow(window ? window : window_, kWindow, kWindow); }
    bool shows(const std::vector<uint32_t>& expected, uint64_t window = 0) {
        return testsupport::waitFor([&] { return shown(window) == expected; }, 5s);
    }
    void zoomAt(int x, int y) {
        const CamPoint p{x, y};
        ASSERT_EQ(zoom_->ops->SetZoomPoint(zoom_, &p), 0);
    }

    testsupport::TestWall wall_{1, 1, 800, 600};
    std::unique_ptr<testsupport::XCanvas> canvas_;
    uint64_t window_ = 0;
    PartZoom* zoom_ = nullptr;
};

TEST_F(PartZoomOnWall, CifCentreDrawsTheMiddleSquareStretchedOverTheWindow) {
    const Yuv420 picture(352, 288);
    const auto bytes = picture.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    zoomAt(176, 144);
    const auto frame = frameOf(bytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288);
    zoom_->ops->Draw(zoom_, &frame);
    // x 112, y 80 from the bottom, 128 x 128: top row 288 - 80 - 128 = 80.
    EXPECT_TRUE(shows(picture.reference(112, 80, 128, 128)));
}

struct CornerCase {
    const char* name;
    int zoomX, zoomY;
    int left, top;  // of the clamped square, top-down
};

class PartZoomCorners : public PartZoomOnWall, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(PartZoomCorners, SquareStaysInsideThePicture) {
    const auto c = GetParam();
    const Yuv420 picture(352, 288);
    const auto bytes = picture.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    zoomAt(c.zoomX, c.zoomY);
    const auto frame = frameOf(bytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288);
    zoom_->ops->Draw(zoom_, &frame);
    EXPECT_TRUE(shows(picture.reference(c.left, c.top, 128, 128)));
}

INSTANTIATE_TEST_SUITE_P(
    Points, PartZoomCorners,
    ::testing::Values(CornerCase{"TopLeft", 0, 0, 0, 0}, CornerCase{"NearTopLeft", 30, 20, 0, 0},
                      CornerCase{"BottomRight", 352, 288, 224, 160}, CornerCase{"NearBottomRight", 340, 280, 224, 160},
                      CornerCase{"TopRight", 352, 0, 224, 0}, CornerCase{"BottomLeft", 0, 288, 0, 160},
                      CornerCase{"FarOutside", INT_MIN, INT_MAX, 0, 160},
                      CornerCase{"FarOutsideOther", INT_MAX, INT_MIN, 224, 0},
                      CornerCase{"JustInside", 65, 65, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    uint32_t fourcc;
};

class PartZoomFormats : public PartZoomOnWall, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PartZoomFormats, AgreeWithYuv4ForTheSamePicture) {
    const Yuv420 picture(352, 288, 11);
    const auto bytes = picture.packed(GetParam().fourcc);
    zoomAt(176, 144);
    const auto frame = frameOf(bytes, GetParam().fourcc, 352, 288);
    zoom_->ops->Draw(zoom_, &frame);
    EXPECT_TRUE(shows(picture.reference(112, 80, 128, 128)));
}

INSTANTIATE_TEST_SUITE_P(FourCCs, PartZoomFormats,
                         ::testing::Values(FormatCase{"YVU4", CAM_FOURCC('Y', 'V', 'U', '4')},
                                           FormatCase{"YUYV", CAM_FOURCC('Y', 'U', 'Y', 'V')},
                                           FormatCase{"UYVY", CAM_FOURCC('U', 'Y', 'V', 'Y')},
                                           FormatCase{"VYUY", CAM_FOURCC('V', 'Y', 'U', 'Y')}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NothingCase {
    const char* name;
    uint32_t fourcc;
    int width, height;
    bool noData;
};

class PartZoomDrawsNothing : public PartZoomOnWall, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(PartZoomDrawsNothing, WindowKeepsItsFill) {
    const auto c = GetParam();
    const std::vector<uint8_t> bytes(64 * 64 * 4, 200);
    auto frame = frameOf(bytes, c.fourcc, c.width, c.height);
    if (c.noData) frame.data = nullptr;
    zoom_->ops->Draw(zoom_, &frame);
    // A drawn frame would show within this wait; the fill must stay.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(shown(), std::vector<uint32_t>(kWindow * kWindow, kFill));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PartZoomDrawsNothing,
    ::testing::Values(NothingCase{"UnknownFourCC", CAM_FOURCC('N', 'V', '1', '2'), 64, 64},
                      NothingCase{"NoData", CAM_FOURCC('Y', 'U', 'V', '4'), 64, 64, true},
                      NothingCase{"ZeroWidth", CAM_FOURCC('Y', 'U', 'V', '4'), 0, 64},
                      NothingCase{"NegativeHeight", CAM_FOURCC('Y', 'U', 'V', '4'), 64, -64},
                      NothingCase{"OddWidth420", CAM_FOURCC('Y', 'U', 'V', '4'), 63, 64},
                      NothingCase{"OddHeight420", CAM_FOURCC('Y', 'V', 'U', '4'), 64, 63},
                      NothingCase{"OddWidth422", CAM_FOURCC('Y', 'U', 'Y', 'V'), 63, 64},
                      NothingCase{"Huge", CAM_FOURCC('Y', 'U', 'V', '4'), INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartZoomOnWall, WithoutAWindowNothingIsDrawnAndTheZoomPointIsRefused) {
    zoom_->ops->Close(zoom_);
    const CamPoint p{10, 10};
    EXPECT_EQ(zoom_->ops->SetZoomPoint(zoom_, &p), -1);
    const Yuv420 picture(352, 288);
    const auto bytes = picture.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    const auto frame = frameOf(bytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288);
    zoom_->ops->Draw(zoom_, &frame);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(shown(), std::vector<uint32_t>(kWindow * kWindow, kFill));
}

TEST_F(PartZoomOnWall, SetWndResetsTheZoomPoint) {
    zoomAt(352, 288);
    ASSERT_EQ(zoom_->ops->SetWnd(zoom_, window_), 0);
    const Yuv420 picture(352, 288);
    const auto bytes = picture.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    const auto frame = frameOf(bytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288);
    zoom_->ops->Draw(zoom_, &frame);
    EXPECT_TRUE(shows(picture.reference(0, 0, 128, 128)));  // zoom point 0, 0
}

TEST_F(PartZoomOnWall, LargerFrameRegrowsTheBufferAndASmallerOneReusesIt) {
    camvideo::PartZoomObject zoom;  // from inside, to see its buffer
    ASSERT_EQ(zoom.setWnd(window_), 0);
    const CamPoint centre{176, 144};
    zoom.setZoomPoint(&centre);
    const Yuv420 small(352, 288, 3), large(704, 576, 5), tiny(176, 144, 7);
    const auto smallBytes = small.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    const auto largeBytes = large.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    const auto tinyBytes = tiny.packed(CAM_FOURCC('Y', 'U', 'V', '4'));

    auto f = frameOf(smallBytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288);
    zoom.draw(&f);
    EXPECT_EQ(zoom.capacityWidth(), 352);
    EXPECT_EQ(zoom.capacityHeight(), 288);
    EXPECT_TRUE(shows(small.reference(112, 80, 128, 128)));

    f = frameOf(largeBytes, CAM_FOURCC('Y', 'U', 'V', '4'), 704, 576);
    zoom.draw(&f);
    EXPECT_EQ(zoom.capacityWidth(), 704);
    EXPECT_EQ(zoom.capacityHeight(), 576);
    const uint8_t* grown = zoom.buffer();
    // 704 x 576: square 256 x 256 at x 352 - 32 = 320, y 576 - 288 - 32 = 256 from the bottom.
    EXPECT_TRUE(shows(large.reference(320, 576 - 256 - 256, 256, 256)));

    f = frameOf(tinyBytes, CAM_FOURCC('Y', 'U', 'V', '4'), 176, 144);
    zoom.draw(&f);
    EXPECT_EQ(zoom.buffer(), grown);
    EXPECT_EQ(zoom.capacityWidth(), 704);
    // 176 x 144: square 64 x 64 at x 88 - 128 -> 0, y 144 - 72 - 128 -> 0.
    EXPECT_TRUE(shows(tiny.reference(0, 144 - 64, 64, 64)));
}

TEST_F(PartZoomOnWall, TwoPartZoomsOnTwoThreadsBothDrawIntact) {
    const uint64_t second = canvas_->showWindow({400, 40, kWindow, kWindow}, kFill);
    ASSERT_NE(second, 0u);
    PartZoom* other = nullptr;
    CreatePartZoom(&other);
    ASSERT_EQ(other->ops->SetWnd(other, second), 0);
    const Yuv420 a(352, 288, 1), b(704, 576, 9);
    const auto aBytes = a.packed(CAM_FOURCC('Y', 'U', 'V', '4'));
    const auto bBytes = b.packed(CAM_FOURCC('Y', 'U', 'Y', 'V'));
    const CamPoint centre{176, 144};
    zoom_->ops->SetZoomPoint(zoom_, &centre);
    other->ops->SetZoomPoint(other, &centre);
    auto drawMany = [](PartZoom* z, VideoFrameInfo f) {
        for (int i = 0; i < 40; ++i) z->ops->Draw(z, &f);
    };
    std::thread ta(drawMany, zoom_, frameOf(aBytes, CAM_FOURCC('Y', 'U', 'V', '4'), 352, 288));
    std::thread tb(drawMany, other, frameOf(bBytes, CAM_FOURCC('Y', 'U', 'Y', 'V'), 704, 576));
    ta.join();
    tb.join();
    EXPECT_TRUE(shows(a.reference(112, 80, 128, 128)));
    EXPECT_TRUE(shows(b.reference(320, 576 - 256 - 256, 256, 256), second));
    DestroyPartZoom(&other);
    EXPECT_EQ(other, nullptr);
}

struct ColourCase {
    uint8_t y, u, v;
};

TEST(PartZoomColours, TablesGiveBt601WithinOne) {
    const ColourCase cases[] = {{16, 128, 128}, {235, 128, 128}, {81, 90, 240},  {145, 54, 34},
                                {41, 240, 110}, {0, 0, 0},       {255, 255, 255}, {128, 0, 255},
                                {128, 255, 0},  {200, 16, 240},  {60, 200, 60}};
    auto clamp = [](double x) { return x < 0 ? 0.0 : x > 255 ? 255.0 : x; };
    for (const auto& c : cases) {
        uint8_t bgr[3];
        camvideo::yuvTables().pixel(c.y, c.u, c.v, bgr);
        const double yy = 1.164 * (c.y - 16), uu = c.u - 128.0, vv = c.v - 128.0;
        const double r = clamp(yy + 1.596 * vv), g = clamp(yy - 0.392 * uu - 0.813 * vv), b = clamp(yy + 2.017 * uu);
        SCOPED_TRACE(::testing::Message() << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v));
        EXPECT_LE(std::abs(bgr[0] - b), 1.0);
        EXPECT_LE(std::abs(bgr[1] - g), 1.0);
        EXPECT_LE(std::abs(bgr[2] - r), 1.0);
    }
}

TEST(VideoOutExports, CarryTheWindowAndRectangle) {
    VideoOut* out = nullptr;
    CreateVideoOut(&out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->ops->GetWnd(out), 0u);
    const CamRect zero{0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out->ops->GetRect(out), &zero, sizeof zero), 0);
    out->ops->SetWnd(out, 0x4a00007);
    const CamRect r{1, -2, 300, 400};
    out->ops->SetRect(out, &r);
    EXPECT_EQ(out->ops->GetWnd(out), 0x4a00007u);
    EXPECT_EQ(std::memcmp(out->ops->GetRect(out), &r, sizeof r), 0);
    // A pointer that holds an object gets a new one; the old is gone from the registry.
    VideoOut* old = out;
    CreateVideoOut(&out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->ops->GetWnd(out), 0u);
    DestroyVideoOut(&out);
    EXPECT_EQ(out, nullptr);
    (void)old;
}

TEST(VideoOutExports, DestroyOfAnUnregisteredObjectOnlyClearsThePointer) {
    // Not made by the library: destroying it must not touch it.
    static const VideoOutOps trap = {[](VideoOut*) { ADD_FAILURE() << "destroyed a foreign object"; }};
    VideoOut foreign{&trap};
    VideoOut* p = &foreign;
    DestroyVideoOut(&p);
    EXPECT_EQ(p, nullptr);
    PartZoom* z = reinterpret_cast<PartZoom*>(&foreign);
    DestroyPartZoom(&z);
    EXPECT_EQ(z, nullptr);
    DestroyVideoOut(nullptr);
}

}  // namespace
