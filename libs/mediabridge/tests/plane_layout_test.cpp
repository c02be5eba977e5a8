// Caller planes come tightly packed; the encoder's frames pad every line to
// FFmpeg's alignment. Widths whose lines are no multiple of 32 bytes (the
// chroma of 352, BGRA at 1364 and 1366) sheared the picture when the copy
// ignored the difference.
#include "libs/mediabridge/tests/bridge_calls.h"
#include "testsupport/row_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace mediatest;

constexpr Bgr kBgraLeft{200, 40, 30}, kBgraRight{30, 220, 90};
constexpr YuvLevels kYuvLeft{60, 200, 110}, kYuvRight{160, 60, 90};

struct Picture {
    std::vector<uint8_t> planes[3];  // what the encoder gets
    Yuv reference;                   // what the decoder should give back
};

// Two colours split at column edge (even), in the row's input format.
// An encoder at a generous rate, so the edge is not blurred by the quantiser.
int64_t openAt(int format, int pixelFormat, int width, int height) {
    EncoderSetup setup;
    setup.format = format;
    setup.pixelFormat = pixelFormat;
    setup.width = width;
    setup.height = height;
    setup.codeRateUpKbits = 8192;
    return openEncoder(setup);
}

Picture edgePicture(int pixelFormat, int width, int height, int edge) {
    Picture p;
    if (pixelFormat == AV_PIX_FMT_BGRA) {
        p.planes[0] = bgraEdgePicture(width, height, edge, kBgraLeft, kBgraRight);
        p.reference = bgraToYuv(p.planes[0], width, height);
    } else {
        p.reference = yuvEdgePicture(width, height, edge, kYuvLeft, kYuvRight);
        for (int i = 0; i < 3; ++i) p.planes[i] = p.reference.planes[i];
    }
    return p;
}

// Luma may smear a column either way at the edge, chroma half as much.
::testing::AssertionResult edgesMatch(const Yuv& got, const Yuv& want, int plane, int fromRow, int toRow) {
    const auto g = edgeColumns(got, plane), w = edgeColumns(want, plane);
    const int slack = plane ? 1 : 2;
    for (int row = std::max(0, fromRow); row < std::min(toRow, int(g.size())); ++row) {
        if (std::abs(g[size_t(row)] - w[size_t(row)]) > slack)
            return ::testing::AssertionFailure() << "plane " << plane << " line " << row << ": edge at column "
                                                 << g[size_t(row)] << ", wanted " << w[size_t(row)];
    }
    return ::testing::AssertionSuccess();
}

struct WidthRow {
    const char* name;
    int format;
    int pixelFormat;
    int width;
    int height;
};

class PaddedLines : public ::testing::TestWithParam<WidthRow> {};

TEST_P(PaddedLines, EdgeStaysInItsColumnOnEveryLine) {
    const auto& row = GetParam();
    const int64_t h = openAt(row.format, row.pixelFormat, row.width, row.height);
    ASSERT_NE(h, 0);
    const auto picture = edgePicture(row.pixelFormat, row.width, row.height, (row.width / 3) & ~1);
    const auto encoded = encodePlanes(h, picture.planes);
    Encoder_Close(h);
    ASSERT_EQ(encoded.status, 0);
    VideoDecoder decoder(row.format);
    const auto got = decoder.decode(encoded.bytes);
    ASSERT_TRUE(got.picture);
    ASSERT_EQ(got.picture->width, row.width);
    ASSERT_EQ(got.picture->height, row.height);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_TRUE(edgesMatch(*got.picture, picture.reference, plane, 0, row.height));
    EXPECT_LE(meanAbsDiff(*got.picture, picture.reference), 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PaddedLines,
    ::testing::Values(WidthRow{"Yuv320x240", kH264, AV_PIX_FMT_YUV420P, 320, 240},
                      WidthRow{"Yuv352x288", kH264, AV_PIX_FMT_YUV420P, 352, 288},
                      WidthRow{"Yuv1366x768", kH264, AV_PIX_FMT_YUV420P, 1366, 768},
                      WidthRow{"Yuv1918x64Hevc", kHevc, AV_PIX_FMT_YUV420P, 1918, 64},
                      WidthRow{"Bgra320x240", kH264, AV_PIX_FMT_BGRA, 320, 240},
                      WidthRow{"Bgra1364x96", kH264, AV_PIX_FMT_BGRA, 1364, 96},
                      WidthRow{"Bgra1366x768", kH264, AV_PIX_FMT_BGRA, 1366, 768},
                      WidthRow{"Bgra1366x96Hevc", kHevc, AV_PIX_FMT_BGRA, 1366, 96},
                      WidthRow{"Bgra1918x64", kH264, AV_PIX_FMT_BGRA, 1918, 64}),
    testsupport::RowName{});

// An odd height leaves the last chroma line half a pair of luma lines; the
// codec wants even sizes, so the encoder scales such a picture to one line
// more. The last line of every plane has levels of its own, so a copy that
// leaves out the last chroma line shows at the bottom.
struct OddHeightRow {
    const char* name;
    int format;
    int width;
    int height;
};

class OddHeight : public ::testing::TestWithParam<OddHeightRow> {};

constexpr YuvLevels kBottomLeft{220, 30, 240}, kBottomRight{20, 230, 20};

Yuv withBottomLine(Yuv p, int edge) {
    const uint8_t l[3] = {kBottomLeft.y, kBottomLeft.u, kBottomLeft.v};
    const uint8_t r[3] = {kBottomRight.y, kBottomRight.u, kBottomRight.v};
    for (int i = 0; i < 3; ++i) {
        const int w = planeWidth(p, i), e = i ? edge / 2 : edge;
        uint8_t* last = p.planes[i].data() + size_t(planeHeight(p, i) - 1) * w;
        for (int x = 0; x < w; ++x) last[x] = x < e ? l[i] : r[i];
    }
    return p;
}

// The reference: the scaling the encoder makes, on the planes as given.
Yuv scaled(const Yuv& from, int width, int height) {
    SwsContext* sws = sws_getContext(from.width, from.height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    Yuv out{width, height, {}};
    uint8_t* dst[4] = {};
    int dstLines[4] = {};
    const uint8_t* src[4] = {};
    int srcLines[4] = {};
    for (int i = 0; i < 3; ++i) {
        dstLines[i] = planeWidth(out, i);
        out.planes[i].resize(size_t(dstLines[i]) * planeHeight(out, i));
        dst[i] = out.planes[i].data();
        src[i] = from.planes[i].data();
        srcLines[i] = planeWidth(from, i);
    }
    sws_scale(sws, src, srcLines, 0, from.height, dst, dstLines);
    sws_freeContext(sws);
    return out;
}

// The largest difference of one level over the last `lines` lines of a plane.
int bottomDifference(const Yuv& got, const Yuv& want, int plane, int lines) {
    const int w = planeWidth(want, plane), h = planeHeight(want, plane);
    int largest = 0;
    for (size_t k = size_t(h - lines) * w; k < size_t(h) * w; ++k)
        largest = std::max(largest, std::abs(int(got.planes[plane][k]) - int(want.planes[plane][k])));
    return largest;
}

TEST_P(OddHeight, TheLastChromaLineReachesThePicture) {
    const auto& row = GetParam();
    EncoderSetup setup;
    setup.format = row.format;
    setup.pixelFormat = AV_PIX_FMT_YUV420P;
    setup.width = row.width;
    setup.height = row.height;
    setup.outWidth = row.width;
    setup.outHeight = row.height + 1;
    setup.codeRateUpKbits = 8192;
    const int64_t h = openEncoder(setup);
    ASSERT_NE(h, 0);
    const int edge = (row.width / 3) & ~1;
    const Yuv source = withBottomLine(yuvEdgePicture(row.width, row.height, edge, kYuvLeft, kYuvRight), edge);
    ASSERT_NE(source.planes[1][source.planes[1].size() - 1],
              source.planes[1][source.planes[1].size() - 1 - size_t(planeWidth(source, 1))]);
    std::vector<uint8_t> planes[3];
    for (int i = 0; i < 3; ++i) planes[i] = source.planes[i];
    const auto encoded = encodePlanes(h, planes);
    Encoder_Close(h);
    ASSERT_EQ(encoded.status, 0);
    VideoDecoder decoder(row.format);
    const auto got = decoder.decode(encoded.bytes);
    ASSERT_TRUE(got.picture);
    ASSERT_EQ(got.picture->width, row.width);
    ASSERT_EQ(got.picture->height, row.height + 1);
    const Yuv want = scaled(source, row.width, row.height + 1);
    // The codec's loss is a few levels, ten at most beside the edge; a lost
    // line is off by some hundred.
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_LE(bottomDifference(*got.picture, want, plane, plane ? 2 : 4), 24) << "plane " << plane;
}

INSTANTIATE_TEST_SUITE_P(Heights, OddHeight,
                         ::testing::Values(OddHeightRow{"Yuv352x287", kH264, 352, 287},
                                           OddHeightRow{"Yuv1366x767", kH264, 1366, 767},
                                           OddHeightRow{"Yuv1366x767Hevc", kHevc, 1366, 767}),
                         testsupport::RowName{});

// Planes of `lines` whole lines plus `extra` bytes (chroma planes half the
// lines), each in a buffer of exactly that length, so that a copy reading
// past a plane's end shows in the sanitizer build.
struct LengthRow {
    const char* name;
    int pixelFormat;
    int width;
    int height;
    int lines;
    int extra;
};

class PlaneLength : public ::testing::TestWithParam<LengthRow> {};

std::vector<uint8_t> cut(const std::vector<uint8_t>& plane, size_t lineBytes, int lines, int extra) {
    const auto length = size_t(std::max<int64_t>(0, int64_t(lineBytes) * lines + extra));
    std::vector<uint8_t> out(plane.begin(), plane.begin() + std::min(length, plane.size()));
    out.resize(length, 0x7F);  // beyond the picture: must be cut off
    return out;
}

// A short plane fills only its first lines: the rest of the picture stays as
// the previous one left it.
TEST_P(PlaneLength, TakesOnlyTheLinesThePlaneHolds) {
    const auto& row = GetParam();
    const int64_t h = openAt(kH264, row.pixelFormat, row.width, row.height);
    ASSERT_NE(h, 0);
    const auto before = edgePicture(row.pixelFormat, row.width, row.height, (row.width / 4) & ~1);
    const auto after = edgePicture(row.pixelFormat, row.width, row.height, (row.width * 3 / 4) & ~1);
    const bool bgra = row.pixelFormat == AV_PIX_FMT_BGRA;
    std::vector<uint8_t> shortPlanes[3];
    shortPlanes[0] = cut(after.planes[0], size_t(row.width) * (bgra ? 4 : 1), row.lines, row.extra);
    for (int i = 1; i < 3 && !bgra; ++i)
        shortPlanes[i] = cut(after.planes[i], size_t(row.width + 1) / 2, row.lines / 2, row.extra);
    const auto first = encodePlanes(h, before.planes);
    const auto second = encodePlanes(h, shortPlanes);
    Encoder_Close(h);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);

    VideoDecoder decoder(kH264);
    ASSERT_TRUE(decoder.decode(first.bytes).picture);
    const auto got = decoder.decode(second.bytes);
    ASSERT_TRUE(got.picture);
    // Lines near the seam may blend the two pictures (scaling, deblocking).
    constexpr int kSeam = 4;
    for (int plane = 0; plane < 3; ++plane) {
        const int given = plane ? row.lines / 2 : row.lines, seam = plane ? kSeam / 2 : kSeam;
        EXPECT_TRUE(edgesMatch(*got.picture, after.reference, plane, 0, given - seam)) << "new lines";
        EXPECT_TRUE(edgesMatch(*got.picture, before.reference, plane, given + seam, row.height)) << "kept lines";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PlaneLength,
    ::testing::Values(LengthRow{"Yuv352OneByte", AV_PIX_FMT_YUV420P, 352, 288, 0, 1},
                      LengthRow{"Yuv352HalfTheLines", AV_PIX_FMT_YUV420P, 352, 288, 144, 0},
                      LengthRow{"Yuv352OneByteShort", AV_PIX_FMT_YUV420P, 352, 288, 288, -1},
                      LengthRow{"Yuv352Whole", AV_PIX_FMT_YUV420P, 352, 288, 288, 0},
                      LengthRow{"Yuv352OneByteLonger", AV_PIX_FMT_YUV420P, 352, 288, 288, 1},
                      LengthRow{"Yuv1366HalfTheLinesAndABit", AV_PIX_FMT_YUV420P, 1366, 96, 48, 7},
                      LengthRow{"Bgra1366HalfTheLines", AV_PIX_FMT_BGRA, 1366, 96, 48, 0},
                      LengthRow{"Bgra1366OneByteShort", AV_PIX_FMT_BGRA, 1366, 96, 96, -1},
                      LengthRow{"Bgra1366OneByteLonger", AV_PIX_FMT_BGRA, 1366, 96, 96, 1},
                      LengthRow{"Bgra1364ALineLonger", AV_PIX_FMT_BGRA, 1364, 96, 97, 0}),
    testsupport::RowName{});

}  // namespace
