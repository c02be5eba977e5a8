// What the setters and the open hand to the codec, read back from the options
// x264 writes into its first packet, and which opens are refused.
#include "libs/mediabridge/tests/bridge_calls.h"
#include "testsupport/row_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mediatest;

// Checks the encoder's settings from the outside, by what its packets contain and by which opens
// succeed. The X264Options cases encode one frame and search the packet for option text, while the
// OpenVideo cases try good and bad arguments. The remaining cases send raw planes through an
// encoder and a decoder, and try hardware encoding where the machine has it. Where a case drives
// the exports itself, settings go in before the open, and a packet is read before the handle is
// closed.
struct RateRow {
    const char* name;
    int quality;
    int codeRateUpKbits;
    int keyFrameInterval;
    std::vector<std::string> options;  // as x264 spells them
};

class X264Options : public ::testing::TestWithParam<RateRow> {};

TEST_P(X264Options, ReachTheCodec) {
    const auto& row = GetParam();
    EncoderSetup setup;
    setup.quality = row.quality;
    setup.codeRateUpKbits = row.codeRateUpKbits;
    setup.keyFrameInterval = row.keyFrameInterval;
    const auto frames = encodeSequence(setup, 1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].status, 0);
    // Built from a pair of iterators because the packet is binary: a C string would stop at the
    // first zero byte of the start code.
    const std::string first(frames[0].bytes.begin(), frames[0].bytes.end());
    ASSERT_NE(first.find("x264 - core"), std::string::npos);
    // The spaces on both sides make the match exact: "keyint=50" must not be satisfied by
    // "keyint=500". An option listed in a row therefore needs a neighbour on each side in the
    // text.
    for (const auto& option : row.options)
        EXPECT_NE(first.find(" " + option + " "), std::string::npos) << option;
}

// The Ceiling1000 row shows that maximum and buffer follow the ceiling at twice its value. For the
// quantiser, quality 9 gives a maximum of 0 and 5 gives 40, while 10 and -1 both leave it at 69.
INSTANTIATE_TEST_SUITE_P(
    Rows, X264Options,
    ::testing::Values(
        // Ceiling 2048 kbit/s: maximum 4096, target 2048, buffer 4096.
        RateRow{"Defaults", 10, 2048, 50,
                {"bitrate=2048", "vbv_maxrate=4096", "vbv_bufsize=4096", "keyint=50", "bframes=0", "qpmax=69"}},
        RateRow{"Quality9PinsTheQuantiser", 9, 2048, 50, {"qpmin=0", "qpmax=0"}},
        RateRow{"Quality5", 5, 2048, 50, {"qpmin=0", "qpmax=40"}},
        RateRow{"QualityMinus1LeavesTheRange", -1, 2048, 50, {"qpmax=69"}},
        RateRow{"Ceiling1000", 10, 1000, 50, {"bitrate=1000", "vbv_maxrate=2000", "vbv_bufsize=2000"}},
        RateRow{"Interval30", 10, 2048, 30, {"keyint=30"}}),
    testsupport::RowName{});

struct OpenRow {
    const char* name;
    int format;
    bool useHardware;
    int width;
    int height;
    int pixelFormat;
    int fps;
    bool opens;
};

class OpenVideo : public ::testing::TestWithParam<OpenRow> {};

TEST_P(OpenVideo, OpensOrRefuses) {
    const auto& row = GetParam();
    const int64_t h = Encoder_Create();
    ASSERT_GT(h, 0);
    Encoder_SetEncodeFormat(row.format, h);
    Encoder_SetFps(row.fps, h);
    EXPECT_EQ(Encoder_OpenVideo(row.width, row.height, row.pixelFormat, 1, row.useHardware, h) != 0, row.opens);
    // A refused open leaves nothing to encode with.
    if (!row.opens) {
        const std::vector<uint8_t> y(size_t(64) * 64, 0);
        uint8_t* out = nullptr;
        int32_t length = 0, type = 0;
        // The result is -1 for a live handle with no open codec; a bad handle gives 0 instead.
        EXPECT_EQ(Encoder_EncodeVideo(y.data(), int32_t(y.size()), nullptr, 0, nullptr, 0, &out, &length, &type, 0, h),
                  -1);
    }
    Encoder_Close(h);
}

// ZeroWidth, UnknownPixelFormat and ZeroFps each change one value of the H264 row, so a wrong
// result points at that value. Format 7 opens in software, but format 2 with hardware is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenVideo,
    ::testing::Values(OpenRow{"H264", 0, false, 320, 240, AV_PIX_FMT_YUV420P, 25, true},
                      OpenRow{"Hevc", 1, false, 320, 240, AV_PIX_FMT_YUV420P, 25, true},
                      OpenRow{"AnyOtherFormatIsH264", 7, false, 320, 240, AV_PIX_FMT_NV12, 25, true},
                      OpenRow{"Format2WithHardwareHasNoCodec", 2, true, 320, 240, AV_PIX_FMT_YUV420P, 25, false},
                      OpenRow{"ZeroWidth", 0, false, 0, 240, AV_PIX_FMT_YUV420P, 25, false},
                      OpenRow{"UnknownPixelFormat", 0, false, 320, 240, 9999, 25, false},
                      OpenRow{"ZeroFps", 0, false, 320, 240, AV_PIX_FMT_YUV420P, 0, false}),
    testsupport::RowName{});

// Planes of the codec's own format go straight in: Y, U and V of a flat grey
// picture come back grey.
TEST(EncoderPlanes, Yuv420InputNeedsNoScaler) {
    constexpr int kW = 128, kH = 96;
    const int64_t h = Encoder_Create();
    ASSERT_TRUE(Encoder_OpenVideo(kW, kH, AV_PIX_FMT_YUV420P, 1, 0, h));
    // Y has 128 * 96 = 12288 bytes, U and V 64 * 48 = 3072 each. v takes its size from u, so it
    // must be declared after it.
    const std::vector<uint8_t> y(size_t(kW) * kH, 120), u(size_t(kW / 2) * kH / 2, 90), v(u.size(), 160);
    uint8_t* out = nullptr;
    int32_t length = 0, type = 0;
    ASSERT_EQ(Encoder_EncodeVideo(y.data(), int32_t(y.size()), u.data(), int32_t(u.size()), v.data(),
                                  int32_t(v.size()), &out, &length, &type, 0, h),
              0);
    // Copied before the close, so that the test does not rely on out outliving the encoder.
    std::vector<uint8_t> bytes(out, out + length);
    Encoder_Close(h);
    const auto end = accessUnitDelimiter(false);
    bytes.insert(bytes.end(), end.begin(), end.end());
    VideoDecoder decoder(kH264);
    const auto got = decoder.decode(bytes);
    ASSERT_TRUE(got.picture);
    Yuv want{kW, kH, {y, u, v}};
    // Three different levels reveal mixed-up planes: with U and V swapped the mean would be 70 *
    // 6144 / 18432, about 23, against a limit of 1.
    EXPECT_LE(meanAbsDiff(*got.picture, want), 1.0);
}

}  // namespace

namespace {

using namespace mediatest;

// Only hardware candidates are tried: on a machine without them the open
// fails; where one opens, it encodes.
TEST(HardwareEncoder, OpensOnlyWithAHardwareCandidateAndThenEncodes) {
    for (const int format : {kH264, kHevc}) {
        const int64_t h = Encoder_Create();
        Encoder_SetEncodeFormat(format, h);
        if (Encoder_OpenVideo(320, 240, AV_PIX_FMT_BGRA, 1, 1, h)) {
            const auto e = encodeBgra(h, bgraPicture(320, 240, 0), true);
            // EAGAIN is no failure: an encoder may take a picture and want more input before it
            // gives a packet.
            EXPECT_TRUE(e.status == 0 || e.status == AVERROR(EAGAIN)) << format;
        } else {
            const auto e = encodeBgra(h, bgraPicture(320, 240, 0));
            EXPECT_EQ(e.status, -1) << format;
        }
        Encoder_Close(h);
    }
}

}  // namespace
