// camrender through the real loader of libcamvideo.so and the list staged
// beside it: an H.264 unit stream made with ffmpeg, drawn into a window of
// the test wall and captured as a BMP.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "libs/camera/include/camdecode.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/include/camvideo.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 320, kHeight = 240;
using Pattern = std::array<uint32_t, 4>;  // 0x00RRGGBB of the quadrants TL, TR, BL, BR
constexpr Pattern kFirst = {0xE01010, 0x10E010, 0x1010E0, 0xE0E0E0};
constexpr Pattern kLast = {0xE0E0E0, 0xE01010, 0x10E010, 0x1010E0};

int quadrant(int x, int y, int w, int h) { return (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0); }

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 40) return false;
    return true;
}

// The colour at the middle of each quadrant of a w x h picture.
bool shows(const std::vector<uint32_t>& pixels, int w, int h, const Pattern& p) {
    if (pixels.size() != size_t(w) * h) return false;
    const int xs[] = {w / 4, 3 * w / 4}, ys[] = {h / 4, 3 * h / 4};
    for (int y : ys)
        for (int x : xs)
            if (!near(pixels[size_t(y) * w + x], p[quadrant(x, y, w, h)])) return false;
    return true;
}

// An Annex B H.264 stream of six frames of kFirst then six of kLast.
std::optional<std::vector<uint8_t>> encodedStream(const fs::path& dir) {
    {
        std::ofstream raw(dir / "in.rgb", std::ios::binary);
        for (int frame = 0; frame < 12; ++frame) {
            const Pattern& p = frame < 6 ? kFirst : kLast;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const uint32_t c = p[quadrant(x, y, kWidth, kHeight)];
                    raw.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
                }
        }
    }
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgb24 -s 320x240 -r 25 -i '" +
                                (dir / "in.rgb").string() +
                                "' -c:v libx264 -tune zerolatency -bf 0 -g 6 -pix_fmt yuv420p -f h264 '" +
                                (dir / "out.h264").string() + "'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream in(dir / "out.h264", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One stream unit per NAL unit, start code kept.
std::vector<std::vector<uint8_t>> units(const std::vector<uint8_t>& stream) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i >= 1 && stream[i - 1] == 0 ? i - 1 : i);
    std::vector<std::vector<uint8_t>> out;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t begin = starts[n], end = n + 1 < starts.size() ? starts[n + 1] : stream.size();
        const size_t codeEnd = stream[begin + 2] == 1 ? begin + 3 : begin + 4;
        const int type = stream[codeEnd] & 0x1F;
        const char* tag = type == 1 ? "P_FR" : "I_FR";
        out.push_back(camstream::buildUnit(tag, AV_CODEC_ID_H264, kWidth, kHeight, n * 40, stream.data() + begin, end - begin));
    }
    return out;
}

std::optional<std::vector<uint32_t>> readBmp(const fs::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b(std::istreambuf_iterator<char>(in), {});
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    auto le = [&](size_t at) { return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    w = le(18), h = le(22);
    const int bits = b[28];
    if (bits != 24 || w <= 0 || h <= 0) return std::nullopt;
    const size_t row = (size_t(w) * 3 + 3) & ~size_t{3};
    if (b.size() < 54 + row * h) return std::nullopt;
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &b[54 + row * (h - 1 - y) + x * 3];
            pixels[size_t(y) * w + x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    return pixels;
}

class CamRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall_.started()) GTEST_SKIP() << wall_.failure();
        ASSERT_EQ(::setenv("DISPLAY", wall_.display().c_str(), 1), 0);
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_.display());
        ASSERT_TRUE(canvas_->opened());
        window_ = canvas_->showWindow({60, 60, 400, 300});
        ASSERT_NE(window_, 0u);
        const uint32_t h264 = CAM_FOURCC('H', '2', '6', '4');
        factory_ = GetDecodeVideoFactory(&h264, 1);
        ASSERT_NE(factory_, nullptr) << "no software factory for H264 from the staged list";
        CreateVideoOut(&out_);
        out_->ops->SetWnd(out_, window_);
        decoder_ = factory_->ops->CreateDecodeVideo(factory_, -1);
        ASSERT_NE(decoder_, nullptr);
        ASSERT_EQ(decoder_->ops->SetVideoOut(decoder_, out_), 0);
    }
    void TearDown() override {
        if (decoder_) factory_->ops->DestroyDecodeVideo(factory_, &decoder_);
        if (out_) DestroyVideoOut(&out_);
    }

    testsupport::TestWall wall_{1, 1, 800, 600};
    testsupport::ScratchDir dir_;
    std::unique_ptr<testsupport::XCanvas> canvas_;
    uint64_t window_ = 0;
    VideoFactory* factory_ = nullptr;
    VideoOut* out_ = nullptr;
    DecodeVideo* decoder_ = nullptr;
};

TEST_F(CamRender, ComesFromTheStagedPlugInAndAnswersTheFactory) {
    Dl_info info{};
    ASSERT_TRUE(::dladdr(factory_->ops, &info));
    EXPECT_EQ(fs::path(info.dli_fname).filename(), "libcamrender.so");
    EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(CAMRENDER_LIBRARY));
    EXPECT_EQ(factory_->ops->InitHardware(factory_), 0);
    EXPECT_EQ(decoder_->ops->GetFactory(decoder_), factory_);
    EXPECT_EQ(decoder_->ops->SetVolume(decoder_, 100), 0);
    EXPECT_EQ(decoder_->ops->CaptureImage(decoder_, (dir_.path() / "none.bmp").c_str()), -1);  // no picture yet
    EXPECT_FALSE(fs::exists(dir_.path() / "none.bmp"));
}

TEST_F(CamRender, DecodesTheUnitStreamIntoTheWindowAndCapturesTheLastFrame) {
    const auto stream = encodedStream(dir_.path());
    if (!stream) GTEST_SKIP() << "ffmpeg with libx264 is needed to make the stream";
    const auto all = units(*stream);
    ASSERT_GT(all.size(), 12u);

    // Frames before the header show nothing.
    EXPECT_EQ(decoder_->ops->InputData(decoder_, all[0].data(), uint32_t(all[0].size()), nullptr, 0), -1);
    const auto head = camstream::buildUnit("HEAD", AV_CODEC_ID_H264, kWidth, kHeight, 0, nullptr, 0);
    ASSERT_EQ(decoder_->ops->OpenStream(decoder_, "REAL", head.data(), uint32_t(head.size())), 0);
    const auto sound = camstream::buildUnit("A_FR", 0, 0, 0, 0, reinterpret_cast<const uint8_t*>("pcm"), 3);
    EXPECT_EQ(decoder_->ops->InputData(decoder_, sound.data(), uint32_t(sound.size()), nullptr, 0), 0);

    bool sawFirst = false;
    for (const auto& unit : all) {
        EXPECT_EQ(decoder_->ops->InputData(decoder_, unit.data(), uint32_t(unit.size()), nullptr, 0), 0);
        sawFirst = sawFirst || shows(canvas_->readWindow(window_, 400, 300), 400, 300, kFirst);
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(testsupport::waitFor([&] { return shows(canvas_->readWindow(window_, 400, 300), 400, 300, kLast); }, 5s));

    const fs::path snapshot = dir_.path() / "snap.bmp";
    ASSERT_EQ(decoder_->ops->CaptureImage(decoder_, snapshot.c_str()), 0);
    int w = 0, h = 0;
    const auto pixels = readBmp(snapshot, w, h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(shows(*pixels, w, h, kLast));
}

struct BadUnit {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST_F(CamRender, RefusesBadHeadersAndUnits) {
    auto head = camstream::buildUnit("HEAD", AV_CODEC_ID_H264, kWidth, kHeight, 0, nullptr, 0);
    const auto mpeg2 = camstream::buildUnit("HEAD", AV_CODEC_ID_MPEG2VIDEO, kWidth, kHeight, 0, nullptr, 0);
    EXPECT_EQ(decoder_->ops->OpenStream(decoder_, "REAL", mpeg2.data(), uint32_t(mpeg2.size())), -1);
    EXPECT_EQ(decoder_->ops->OpenStream(decoder_, "REAL", head.data(), 20), -1);  // short
    EXPECT_EQ(decoder_->ops->OpenStream(decoder_, "REAL", nullptr, 36), -1);
    ASSERT_EQ(decoder_->ops->OpenStream(decoder_, "REAL", head.data(), uint32_t(head.size())), 0);

    auto longer = camstream::buildUnit("P_FR", AV_CODEC_ID_H264, kWidth, kHeight, 0, head.data(), 10);
    longer[4] = 0xFF;  // claims more than was given
    const BadUnit bad[] = {
        {"short", std::vector<uint8_t>(head.begin(), head.begin() + 35)},
        {"length past the data", longer},
        {"unknown tag", camstream::buildUnit("X_FR", AV_CODEC_ID_H264, 1, 1, 0, head.data(), 4)},
    };
    for (const auto& b : bad)
        EXPECT_EQ(decoder_->ops->InputData(decoder_, b.bytes.data(), uint32_t(b.bytes.size()), nullptr, 0), -1) << b.name;
    // Garbage payload is decoded as well as it can be, and nothing is drawn.
    const std::vector<uint8_t> noise(500, 0x5A);
    const auto junk = camstream::buildUnit("I_FR", AV_CODEC_ID_H264, 1, 1, 0, noise.data(), noise.size());
    EXPECT_EQ(decoder_->ops->InputData(decoder_, junk.data(), uint32_t(junk.size()), nullptr, 0), 0);
}

}  // namespace
