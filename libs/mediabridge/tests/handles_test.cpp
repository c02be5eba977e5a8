// Every encoder and decoder export given 0, a closed or a made-up handle gives
// its failure result and touches neither its outputs nor any live object.
#include "libs/mediabridge/tests/bridge_calls.h"
#include "testsupport/row_name.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatest;

enum class Kind { Zero, Closed, Forged, Negative };

struct HandleRow {
    const char* name;
    Kind kind;
};

// A live encoder and decoder beside the bad handle, so a forged handle that
// lands on their slots would show up in them.
struct Neighbours {
    int64_t encoder = Encoder_Create();
    int64_t decoder = Decoder_Create();
    ~Neighbours() {
        Encoder_Close(encoder);
        Decoder_Close(decoder);
    }
};

int64_t badEncoderHandle(Kind kind, const Neighbours& live) {
    switch (kind) {
        case Kind::Zero: return 0;
        case Kind::Negative: return -live.encoder;
        case Kind::Forged: return live.encoder + (int64_t{1} << 32);  // the live slot, another generation
        case Kind::Closed: {
            const int64_t h = Encoder_Create();
            Encoder_Close(h);
            return h;
        }
    }
    return 0;
}

int64_t badDecoderHandle(Kind kind, const Neighbours& live) {
    switch (kind) {
        case Kind::Zero: return 0;
        case Kind::Negative: return -live.decoder;
        case Kind::Forged: return live.decoder + (int64_t{1} << 32);
        case Kind::Closed: {
            const int64_t h = Decoder_Create();
            Decoder_Close(h);
            return h;
        }
    }
    return 0;
}

class BadHandle : public ::testing::TestWithParam<HandleRow> {};

uint8_t kSentinel[1];

TEST_P(BadHandle, EncoderExportsGiveTheirFailureResult) {
    Neighbours live;
    const int64_t h = badEncoderHandle(GetParam().kind, live);
    ASSERT_NE(h, live.encoder);
    Encoder_SetOutSize(16, 16, h);
    Encoder_SetIFrameInterval(1, h);
    Encoder_SetEncodeFormat(1, h);
    Encoder_SetFps(1, h);
    Encoder_SetCodeRateUp(1, h);
    Encoder_SetQuality(9, h);
    EXPECT_EQ(Encoder_OpenVideo(64, 64, AV_PIX_FMT_YUV420P, 1, 0, h), 0);
    EXPECT_EQ(Encoder_OpenAudio(44100, 2, h), 0);
    const std::vector<uint8_t> y(64 * 64, 0);
    uint8_t* out = kSentinel;
    int32_t length = 77, type = 77;
    EXPECT_EQ(Encoder_EncodeVideo(y.data(), int32_t(y.size()), nullptr, 0, nullptr, 0, &out, &length, &type, 1, h), 0);
    EXPECT_EQ(Encoder_EncodeAudio(y.data(), int32_t(y.size()), &out, &length, h), 0);
    EXPECT_EQ(out, kSentinel);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(type, 77);
    Encoder_Close(h);

    // The live encoder kept its own settings: its picture has the input size, as H.264.
    ASSERT_TRUE(Encoder_OpenVideo(64, 64, AV_PIX_FMT_YUV420P, 1, 0, live.encoder));
    ASSERT_EQ(Encoder_EncodeVideo(y.data(), int32_t(y.size()), nullptr, 0, nullptr, 0, &out, &length, &type, 0,
                                  live.encoder),
              0);
    std::vector<uint8_t> bytes(out, out + length);
    const auto end = accessUnitDelimiter(false);
    bytes.insert(bytes.end(), end.begin(), end.end());
    VideoDecoder decoder(kH264);
    const auto got = decoder.decode(bytes);
    ASSERT_TRUE(got.picture);
    EXPECT_EQ(got.picture->width, 64);
}

TEST_P(BadHandle, DecoderExportsGiveTheirFailureResult) {
    Neighbours live;
    const int64_t h = badDecoderHandle(GetParam().kind, live);
    ASSERT_NE(h, live.decoder);
    EXPECT_EQ(Decoder_OpenVideo(0, 0, h), 0);
    EXPECT_EQ(Decoder_OpenAudio(h), 0);
    const std::vector<uint8_t> in(100, 1);
    uint8_t* planes[3] = {kSentinel, kSentinel, kSentinel};
    int32_t lines[3] = {5, 5, 5}, format = 5, width = 5, height = 5;
    EXPECT_EQ(Decoder_DecodeVideo(in.data(), int32_t(in.size()), &planes[0], &lines[0], &planes[1], &lines[1],
                                  &planes[2], &lines[2], &format, &width, &height, h),
              0);
    uint8_t* audio = kSentinel;
    int32_t audioLength = 5;
    EXPECT_EQ(Decoder_DecodeAudio(in.data(), int32_t(in.size()), &audio, &audioLength, h), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(planes[i], kSentinel);
        EXPECT_EQ(lines[i], 5);
    }
    EXPECT_EQ(format, 5);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(audio, kSentinel);
    EXPECT_EQ(audioLength, 5);
    Decoder_Close(h);
    EXPECT_TRUE(Decoder_OpenVideo(0, 0, live.decoder));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadHandle,
                         ::testing::Values(HandleRow{"Zero", Kind::Zero}, HandleRow{"Closed", Kind::Closed},
                                           HandleRow{"Forged", Kind::Forged}, HandleRow{"Negative", Kind::Negative}),
                         testsupport::RowName{});

// Each open replaces the previous context, frames and scaler; LeakSanitizer
// at the end of the case reports any that a reopen dropped.
TEST(Reopen, FreesWhatTheFirstOpenMade) {
    EncoderSetup setup;
    const int64_t encoder = openBgraEncoder(setup);
    ASSERT_NE(encoder, 0);
    for (int format : {kH264, kHevc, kH264}) {
        Encoder_SetEncodeFormat(format, encoder);
        ASSERT_TRUE(Encoder_OpenVideo(setup.width, setup.height, AV_PIX_FMT_BGRA, 1, 0, encoder));
        EXPECT_EQ(encodeBgra(encoder, bgraPicture(setup.width, setup.height, 0)).status, 0);
        ASSERT_TRUE(Encoder_OpenAudio(44100, 2, encoder));
    }
    Encoder_Close(encoder);

    const int64_t decoder = Decoder_Create();
    for (int format : {kH264, kHevc}) {
        ASSERT_TRUE(Decoder_OpenVideo(0, format, decoder));
        ASSERT_TRUE(Decoder_OpenAudio(decoder));
    }
    Decoder_Close(decoder);
}

// The handle of a closed object never comes back for the next one.
TEST(Handles, ANewObjectGetsANewHandle) {
    const int64_t first = Encoder_Create();
    Encoder_Close(first);
    const int64_t second = Encoder_Create();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    Encoder_Close(second);
}

}  // namespace
