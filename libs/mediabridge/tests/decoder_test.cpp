// The decoder's edges: access units split over calls, several in one call,
// calls before an open and formats it does not know.
#include "libs/mediabridge/tests/bridge_calls.h"
#include "testsupport/row_name.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

// Encodes known pictures, feeds the packets to a decoder and compares what comes out with the
// source by mean absolute difference. The DecoderEdges cases run for both codecs: the fixture
// encodes three frames before the test body starts, and the body decides how their bytes are split
// or joined over calls. A delimiter after a packet closes its access unit, which is what lets the
// picture out. The DecoderOpen cases cover which opens succeed and what a decode gives without
// one.
struct CodecRow {
    const char* name;
    int format;
};

class DecoderEdges : public ::testing::TestWithParam<CodecRow> {
protected:
    // The lambda can do without a capture because GetParam is static. gtest builds a new fixture
    // for each test, so the frames are encoded afresh every time.
    std::vector<EncodedFrame> frames_ = [] {
        EncoderSetup s;
        s.format = GetParam().format;
        return encodeSequence(s, 3);
    }();
    std::vector<uint8_t> end_ = accessUnitDelimiter(GetParam().format == kHevc);
    // The size must match what the encoder setup produces: meanAbsDiff returns 255 for unequal
    // sizes, far over the limits used below.
    Yuv source(int i) const { return bgraToYuv(bgraPicture(320, 240, i), 320, 240); }
};

TEST_P(DecoderEdges, PictureComesWhenTheNextBufferEndsItsAccessUnit) {
    ASSERT_EQ(frames_.size(), 3u);
    VideoDecoder decoder(GetParam().format);
    const auto unended = withoutUnitEnd(frames_[0].bytes, GetParam().format == kHevc);
    // If nothing were cut off, the first call would already hold a finished unit and expecting no
    // picture from it would be wrong.
    ASSERT_LT(unended.size(), frames_[0].bytes.size()) << "the encoder ends each packet with a delimiter";
    const auto first = decoder.decode(unended);
    EXPECT_EQ(first.status, 0);
    EXPECT_FALSE(first.picture);
    const auto second = decoder.decode(end_);
    ASSERT_TRUE(second.picture);
    EXPECT_LE(meanAbsDiff(*second.picture, source(0)), 2.0);
}

// The preview stream hands one encoder packet a message: each picture must
// come out of the call that brings it, the last one included.
TEST_P(DecoderEdges, PacketsFedOneACallGiveTheirPictureInThatCall) {
    EncoderSetup setup;
    setup.format = GetParam().format;
    constexpr int kPictures = 8;
    const auto frames = encodeSequence(setup, kPictures);
    ASSERT_EQ(frames.size(), size_t(kPictures));
    VideoDecoder decoder(GetParam().format);
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_EQ(frames[size_t(i)].status, 0) << "frame " << i;
        const auto got = decoder.decode(frames[size_t(i)].bytes);
        ASSERT_TRUE(got.picture) << "call " << i;
        const double own = meanAbsDiff(*got.picture, source(i));
        EXPECT_LE(own, 2.0) << "call " << i;
        if (i > 0) {
            // The 2.0 limit alone may not catch a picture that comes one call late. From frame 0
            // to frame 1 the 40x40 square moves by 13 and 7, so only 2 * (1600 - 27 * 33) = 1418
            // of 76800 pixels change.
            EXPECT_LT(own, meanAbsDiff(*got.picture, source(i - 1))) << "call " << i;
        }
    }
}

TEST_P(DecoderEdges, TwoPicturesInOneCallHandOutTheSecond) {
    ASSERT_EQ(frames_.size(), 3u);
    VideoDecoder decoder(GetParam().format);
    auto both = joined({frames_[0], frames_[1]});
    both.insert(both.end(), end_.begin(), end_.end());
    const auto got = decoder.decode(both);
    ASSERT_TRUE(got.picture);
    EXPECT_LE(meanAbsDiff(*got.picture, source(1)), 2.0);
    // Neighbouring pictures differ little, so the result must also be less than half as far from
    // picture 1 as from picture 0.
    EXPECT_LT(meanAbsDiff(*got.picture, source(1)) * 2, meanAbsDiff(*got.picture, source(0)));
}

// There is no reset: after garbage the decoder starts again at the next key
// frame the stream brings.
TEST_P(DecoderEdges, RecoversAtTheNextKeyFrameAfterGarbage) {
    ASSERT_EQ(frames_.size(), 3u);
    VideoDecoder decoder(GetParam().format);
    std::vector<uint8_t> garbage(500);
    // Neighbouring bytes differ by 37 modulo 256, so two zeros never meet and the filler holds no
    // start code; the only one comes with the delimiter appended next.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    garbage.insert(garbage.end(), end_.begin(), end_.end());
    EXPECT_FALSE(decoder.decode(garbage).picture);
    auto key = frames_[0].bytes;
    key.insert(key.end(), end_.begin(), end_.end());
    const auto got = decoder.decode(key);
    ASSERT_TRUE(got.picture);
    EXPECT_LE(meanAbsDiff(*got.picture, source(0)), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecoderEdges, ::testing::Values(CodecRow{"H264", kH264}, CodecRow{"Hevc", kHevc}),
                         testsupport::RowName{});

TEST(DecoderOpen, KnowsH264AndHevcOnly) {
    // The decoder refuses a format it does not know, whereas the encoder opens H.264 for one such
    // as 7.
    for (const int format : {-1, 2, 99}) {
        VideoDecoder decoder(format);
        EXPECT_FALSE(decoder.opened()) << format;
    }
    EXPECT_TRUE(VideoDecoder(kH264).opened());
    EXPECT_TRUE(VideoDecoder(kHevc).opened());
}

// Without a hardware device the open fails (callers then have no decoder);
// with one, pictures come out in system memory.
TEST(DecoderOpen, HardwareDecodesOrRefuses) {
    EncoderSetup setup;
    for (const int format : {kH264, kHevc}) {
        setup.format = format;
        VideoDecoder decoder(format, true);
        // A refusal is a valid outcome here, so without a device the case passes and decodes
        // nothing.
        if (!decoder.opened()) continue;
        const auto frames = encodeSequence(setup, 1);
        ASSERT_EQ(frames.size(), 1u);
        auto bytes = frames[0].bytes;
        const auto end = accessUnitDelimiter(format == kHevc);
        bytes.insert(bytes.end(), end.begin(), end.end());
        const auto got = decoder.decode(bytes);
        EXPECT_TRUE(got.picture) << format;
    }
}

TEST(DecoderOpen, DecodeBeforeAnOpenClearsTheOutputs) {
    const int64_t h = Decoder_Create();
    const std::vector<uint8_t> in(64, 0);
    // The outputs start non-null and non-zero so that clearing them shows. A live handle without
    // an open clears them; a bad handle leaves them as they were.
    uint8_t dummy = 0;
    uint8_t* planes[3] = {&dummy, &dummy, &dummy};
    int32_t lines[3] = {5, 5, 5}, format = 5, width = 5, height = 5;
    EXPECT_EQ(Decoder_DecodeVideo(in.data(), int32_t(in.size()), &planes[0], &lines[0], &planes[1], &lines[1],
                                  &planes[2], &lines[2], &format, &width, &height, h),
              0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(planes[i], nullptr);
        EXPECT_EQ(lines[i], 0);
    }
    EXPECT_EQ(format, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    uint8_t* audio = &dummy;
    int32_t audioLength = 5;
    EXPECT_EQ(Decoder_DecodeAudio(in.data(), int32_t(in.size()), &audio, &audioLength, h), 0);
    EXPECT_EQ(audio, nullptr);
    EXPECT_EQ(audioLength, 0);
    Decoder_Close(h);
}

}  // namespace
