// The H.265 decoder library against the ffmpeg command's own decode of the
// same stream, with the stream given in pieces of random cut.
#include "libs/h265bridge/h265bridge.h"
#include "libs/mediabridge/tests/media_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kWidth = 352, kHeight = 288, kPictures = 20;

struct Fixture {
    std::vector<uint8_t> stream;  // ends with an access unit delimiter
    std::vector<uint8_t> raw;     // ffmpeg's pictures, planar 4:2:0, tight lines
};

// Made once per process: each case runs as its own process anyway.
const Fixture& fixture() {
    static const Fixture made = [] {
        testsupport::ScratchDir scratch;
        const auto hevc = (scratch.path() / "testsrc.hevc").string();
        const auto yuv = (scratch.path() / "testsrc.yuv").string();
        Fixture f;
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        if (mediatest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-frames:v",
                                  std::to_string(kPictures), "-c:v", "libx265", "-x265-params",
                                  "bframes=0:log-level=error", "-f", "hevc", hevc}) != 0 ||
            mediatest::runFfmpeg({"-i", hevc, "-f", "rawvideo", "-pix_fmt", "yuv420p", yuv}) != 0)
            return f;
        f.stream = mediatest::readFile(hevc);
        const auto end = mediatest::accessUnitDelimiter(true);
        f.stream.insert(f.stream.end(), end.begin(), end.end());
        f.raw = mediatest::readFile(yuv);
        return f;
    }();
    return made;
}

// The picture's planes with their line sizes taken out.
std::vector<uint8_t> tight(const H265Picture& p) {
    std::vector<uint8_t> out;
    const auto add = [&](const uint8_t* plane, int line, int width, int height) {
        for (int row = 0; row < height; ++row) out.insert(out.end(), plane + row * line, plane + row * line + width);
    };
    add(p.y, p.lumaLineSize, p.width, p.height);
    add(p.u, p.chromaLineSize, p.width / 2, p.height / 2);
    add(p.v, p.chromaLineSize2, p.width / 2, p.height / 2);
    return out;
}

struct CutRow {
    const char* name;
    uint32_t seed;
    size_t maxPiece;
};

class RandomCuts : public ::testing::TestWithParam<CutRow> {};

TEST_P(RandomCuts, EveryPictureMatchesFfmpegs) {
    const auto& f = fixture();
    ASSERT_FALSE(f.stream.empty());
    const size_t pictureBytes = size_t(kWidth) * kHeight * 3 / 2;
    ASSERT_EQ(f.raw.size(), pictureBytes * kPictures);
    H265DecoderHandle decoder = Open_Decoder_H265();
    ASSERT_NE(decoder, nullptr);
    int got = 0;
    for (const auto& piece : mediatest::randomCuts(f.stream, GetParam().seed, GetParam().maxPiece)) {
        H265Picture picture{};
        if (!Decode_Frame_H265(decoder, piece.data(), int32_t(piece.size()), &picture)) continue;
        ASSERT_LT(got, kPictures);
        EXPECT_EQ(picture.ready, 1);
        EXPECT_EQ(picture.width, kWidth);
        EXPECT_EQ(picture.height, kHeight);
        EXPECT_EQ(picture.chromaLineSize, picture.chromaLineSize2);
        const auto planes = tight(picture);
        EXPECT_TRUE(std::equal(planes.begin(), planes.end(), f.raw.begin() + got * pictureBytes)) << "picture " << got;
        ++got;
    }
    EXPECT_EQ(got, kPictures);
    Close_Decoder_H265(&decoder);
    EXPECT_EQ(decoder, nullptr);
}

// Pieces stay below the smallest access unit, so no call finishes two pictures.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomCuts,
                         ::testing::Values(CutRow{"Seed1", 1, 300}, CutRow{"Seed9", 9, 300}, CutRow{"Bytes", 3, 7}),
                         testsupport::RowName{});

enum class Kind { Null, Closed, Forged };

struct HandleRow {
    const char* name;
    Kind kind;
};

class BadHandle : public ::testing::TestWithParam<HandleRow> {};

TEST_P(BadHandle, DecodesNothingAndLeavesThePicture) {
    H265DecoderHandle live = Open_Decoder_H265();
    ASSERT_NE(live, nullptr);
    H265DecoderHandle bad = nullptr;
    if (GetParam().kind == Kind::Closed) {
        bad = Open_Decoder_H265();
        H265DecoderHandle copy = bad;
        Close_Decoder_H265(&copy);
    } else if (GetParam().kind == Kind::Forged) {
        bad = reinterpret_cast<H265DecoderHandle>(reinterpret_cast<intptr_t>(live) + (intptr_t{1} << 32));
    }
    const auto& f = fixture();
    ASSERT_FALSE(f.stream.empty());
    H265Picture picture;
    std::memset(&picture, 0x5A, sizeof picture);
    const H265Picture before = picture;
    EXPECT_EQ(Decode_Frame_H265(bad, f.stream.data(), int32_t(f.stream.size()), &picture), 0);
    EXPECT_EQ(std::memcmp(&picture, &before, sizeof picture), 0);
    Close_Decoder_H265(&bad);
    EXPECT_EQ(bad, nullptr);
    // The live decoder next to it is still whole.
    EXPECT_EQ(Decode_Frame_H265(live, f.stream.data(), int32_t(f.stream.size()), &picture), 1);
    Close_Decoder_H265(&live);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadHandle,
                         ::testing::Values(HandleRow{"Null", Kind::Null}, HandleRow{"Closed", Kind::Closed},
                                           HandleRow{"Forged", Kind::Forged}),
                         testsupport::RowName{});

TEST(H265Bridge, IncompleteDataLeavesThePictureUntouched) {
    const auto& f = fixture();
    ASSERT_GT(f.stream.size(), 100u);
    H265DecoderHandle decoder = Open_Decoder_H265();
    H265Picture picture;
    std::memset(&picture, 0x5A, sizeof picture);
    const H265Picture before = picture;
    EXPECT_EQ(Decode_Frame_H265(decoder, f.stream.data(), 100, &picture), 0);
    EXPECT_EQ(Decode_Frame_H265(decoder, f.stream.data(), 0, &picture), 0);
    EXPECT_EQ(Decode_Frame_H265(decoder, nullptr, 50, &picture), 0);
    EXPECT_EQ(std::memcmp(&picture, &before, sizeof picture), 0);
    EXPECT_EQ(Decode_Frame_H265(decoder, f.stream.data(), 100, nullptr), 0);
    Close_Decoder_H265(&decoder);
    Close_Decoder_H265(&decoder);  // already NULL: nothing happens
    Close_Decoder_H265(nullptr);
}

TEST(H265Bridge, KitCallsReportThatNoKitIsThere) {
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(FIHW265D_Create(&made, nullptr, nullptr), H265BRIDGE_NO_KIT);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(FIHW265D_DecodeFrame(nullptr, nullptr, nullptr), H265BRIDGE_NO_KIT);
    EXPECT_EQ(FIHW265D_DecodeAU(nullptr, nullptr, nullptr), H265BRIDGE_NO_KIT);
    EXPECT_EQ(FIHW265D_Delete(nullptr), H265BRIDGE_NO_KIT);
}

}  // namespace
