// Pictures through the encoder and back through the decoder.
#include "libs/mediabridge/tests/bridge_calls.h"
#include "testsupport/row_name.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mediatest;

// Mean absolute difference in 8-bit levels over Y, U and V that a decoded
// picture may show against the same BGRA picture converted without coding.
constexpr double kTolerance = 2.0;

// One codec under test. hevc() selects the matching delimiter and NAL unit numbering in the
// helpers.
struct CodecRow {
    const char* name;
    int format;
    bool hevc() const { return format == kHevc; }
};
const CodecRow kCodecs[] = {{"H264", kH264}, {"Hevc", kHevc}};

class RoundTrip : public ::testing::TestWithParam<CodecRow> {};

// Picture i of the sequence is generated again from the same index as the reference, so a picture
// that is late or out of order is compared with the wrong one.
TEST_P(RoundTrip, BgraPictureComesBackWithinTolerance) {
    EncoderSetup setup;
    setup.format = GetParam().format;
    const auto frames = encodeSequence(setup, 4);
    // The sequence comes back empty when the encoder does not open, so the size check covers that
    // as well.
    ASSERT_EQ(frames.size(), 4u);
    VideoDecoder decoder(setup.format);
    ASSERT_TRUE(decoder.opened());
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].status, 0) << "frame " << i;
        auto bytes = frames[i].bytes;
        // Each picture is checked on its own: its access unit ends at the delimiter.
        const auto end = accessUnitDelimiter(GetParam().hevc());
        bytes.insert(bytes.end(), end.begin(), end.end());
        const auto got = decoder.decode(bytes);
        ASSERT_TRUE(got.picture) << "frame " << i;
        EXPECT_EQ(got.pixelFormat, AV_PIX_FMT_YUV420P);
        const auto want = bgraToYuv(bgraPicture(setup.width, setup.height, int(i)), setup.width, setup.height);
        EXPECT_LE(meanAbsDiff(*got.picture, want), kTolerance) << "frame " << i;
    }
}

// The input is 320x240 and the output 160x128, a different aspect ratio. Only the dimensions are
// checked, not the pixels.
TEST_P(RoundTrip, OutputSizeScalesThePicture) {
    EncoderSetup setup;
    setup.format = GetParam().format;
    setup.outWidth = 160;
    setup.outHeight = 128;
    const auto frames = encodeSequence(setup, 1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].status, 0);
    VideoDecoder decoder(setup.format);
    auto bytes = frames[0].bytes;
    const auto end = accessUnitDelimiter(GetParam().hevc());
    bytes.insert(bytes.end(), end.begin(), end.end());
    const auto got = decoder.decode(bytes);
    ASSERT_TRUE(got.picture);
    EXPECT_EQ(got.picture->width, 160);
    EXPECT_EQ(got.picture->height, 128);
}

// IDR slices have NAL unit type 5 in H.264 and types 19 and 20 in HEVC, so the same number means
// different things in the two codecs.
bool hasIdr(const std::vector<uint8_t>& bytes, bool hevc) {
    const auto types = nalTypes(bytes.data(), bytes.size(), hevc);
    return std::any_of(types.begin(), types.end(), [&](int t) { return hevc ? (t == 19 || t == 20) : t == 5; });
}

TEST_P(RoundTrip, ForcedKeyFrameIsAnIdrPicture) {
    EncoderSetup setup;
    setup.format = GetParam().format;
    const int64_t h = openBgraEncoder(setup);
    ASSERT_NE(h, 0);
    // Well below the setup's key frame interval of 50, so a key frame at 6 can come only from the
    // request. Picture 0 is a key frame because it starts the stream.
    constexpr int kForced = 6;
    for (int i = 0; i < 9; ++i) {
        const auto e = encodeBgra(h, bgraPicture(setup.width, setup.height, i), i == kForced);
        ASSERT_EQ(e.status, 0) << "frame " << i;
        const bool key = i == 0 || i == kForced;
        EXPECT_EQ(e.frameType, key ? 1 : 0) << "frame " << i;
        // Checks the bytes as well as the reported type, in both directions: the other pictures
        // must hold no IDR slice.
        EXPECT_EQ(hasIdr(e.bytes, GetParam().hevc()), key) << "frame " << i;
    }
    Encoder_Close(h);
}

INSTANTIATE_TEST_SUITE_P(Codecs, RoundTrip, ::testing::ValuesIn(kCodecs), testsupport::RowName{});

// A codec and the seed that decides where its stream is cut.
struct CutRow {
    const char* name;
    int format;
    uint32_t seed;
};

class CutStream : public ::testing::TestWithParam<CutRow> {};

// Pieces stay shorter than any packet, so no call completes two pictures (the
// call hands out only its last one) and every picture must be seen.
TEST_P(CutStream, EveryPictureDecodes) {
    const auto [name, format, seed] = GetParam();
    EncoderSetup setup;
    setup.format = format;
    constexpr int kPictures = 12;
    const auto frames = encodeSequence(setup, kPictures);
    ASSERT_EQ(frames.size(), size_t(kPictures));
    size_t smallest = SIZE_MAX;
    for (const auto& f : frames) smallest = std::min(smallest, f.bytes.size());
    // The piece limit is half the smallest packet. Above 8 bytes that half is at least 4, so the
    // limit cannot drop to zero; a smallest packet of 300 bytes would give 150.
    ASSERT_GT(smallest, 8u);
    auto stream = joined(frames);
    const auto end = accessUnitDelimiter(format == kHevc);
    // Closes the last picture's access unit; no further picture follows that could show the
    // decoder where it ends.
    stream.insert(stream.end(), end.begin(), end.end());

    VideoDecoder decoder(format);
    ASSERT_TRUE(decoder.opened());
    std::vector<Yuv> pictures;
    for (const auto& piece : randomCuts(stream, seed, smallest / 2)) {
        auto got = decoder.decode(piece);
        // Most pieces end inside a picture, so a request for more input is a normal answer. Status
        // codes below it fail the test.
        EXPECT_GE(got.status, AVERROR(EAGAIN));
        if (got.picture) pictures.push_back(std::move(*got.picture));
    }
    // Must stop the test on a mismatch, because the loop below indexes by picture number. An exact
    // count also catches pictures handed out twice.
    ASSERT_EQ(pictures.size(), size_t(kPictures));
    for (int i = 0; i < kPictures; ++i) {
        const auto want = bgraToYuv(bgraPicture(setup.width, setup.height, i), setup.width, setup.height);
        EXPECT_LE(meanAbsDiff(pictures[i], want), kTolerance) << "picture " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CutStream,
                         ::testing::Values(CutRow{"H264_seed1", kH264, 1}, CutRow{"H264_seed77", kH264, 77},
                                           CutRow{"Hevc_seed1", kHevc, 1}, CutRow{"Hevc_seed77", kHevc, 77}),
                         testsupport::RowName{});

}  // namespace
