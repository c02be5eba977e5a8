/*
 * Checks the receiver's decoder against streams from the sender's encoder, for H.264 and HEVC. The
 * streams are joined into one run of bytes and fed in pieces that ignore packet borders, so
 * finding the pictures is left to the decoder's parser. Further tests pin down what a closed side,
 * empty input, half a packet, a repeated close and a refused open do to the outputs and the open
 * flags.
 */
#include "sharing/receiver/ffmpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sharing/receiver/tests/encoded_stream.h"

namespace receiver {
namespace {

using receivertest::encodeBlocks;

// Holds copied samples and no pointers into the decoder, so pictures can be collected over many
// decode calls.
struct Picture {
    int32_t width = 0, height = 0, format = -1;
    uint8_t topLeftY = 0, bottomRightY = 0;
};

struct Outputs {
    const uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    int32_t ys = 0, us = 0, vs = 0, format = -1, width = 0, height = 0;
};

int32_t decode(TFFMPEG_Decoder& d, const uint8_t* data, int32_t length, Outputs& o) {
    return d.DecodeVideo(data, length, o.y, o.ys, o.u, o.us, o.v, o.vs, o.format, o.width, o.height);
}

// Feeds the bytes in pieces of `chunk`, each piece in the loop the receiver
// runs (advance by the consumed count until the piece is used up).
std::vector<Picture> decodeInChunks(TFFMPEG_Decoder& d, const std::vector<uint8_t>& stream, size_t chunk) {
    std::vector<Picture> pictures;
    // The last piece may be shorter: 1200 bytes with a chunk of 500 give 500, 500 and 200. The
    // chunk must not be zero, or offset would never advance.
    for (size_t offset = 0; offset < stream.size(); offset += chunk) {
        const std::vector<uint8_t> piece(stream.begin() + offset,
                                         stream.begin() + std::min(stream.size(), offset + chunk));
        decodeAll(d, piece.data(), piece.size(), [&](const RDecodedPicture& o) {
            // Samples luma eight pixels in from two opposite corners, well inside the quadrants:
            // (8, 8) and, at 320x240, (312, 232). Rows are stepped by YLineSize because a decoded
            // line may be wider than the picture.
            pictures.push_back({o.width, o.height, o.format, o.YData[8 * o.YLineSize + 8],
                                o.YData[size_t(o.height - 8) * o.YLineSize + size_t(o.width - 8)]});
        });
    }
    return pictures;
}

std::vector<uint8_t> joined(const receivertest::EncodedStream& s) {
    std::vector<uint8_t> all;
    for (const auto& p : s.packets) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class DecoderStream : public ::testing::TestWithParam<std::tuple<int32_t, size_t>> {};

TEST_P(DecoderStream, EveryPictureAtSize) {
    const auto [codec, chunk] = GetParam();
    const auto stream = encodeBlocks(codec, 320, 240, 12);
    ASSERT_EQ(stream.packets.size(), 12u);
    ASSERT_TRUE(stream.key.front());

    TFFMPEG_Decoder d;
    ASSERT_TRUE(d.Open_Video(codec, false));
    const auto pictures = decodeInChunks(d, joined(stream), chunk);
    // Nothing is fed after the last packet, so equal counts also show that the final picture comes
    // out without a following one to mark its end.
    ASSERT_EQ(pictures.size(), stream.packets.size());
    // The bounds leave room for coding loss. With the usual BT.601 limited-range formula the red
    // quadrant has a luma of about 93 and the white one about 222.
    for (const auto& p : pictures) {
        EXPECT_EQ(p.width, 320);
        EXPECT_EQ(p.height, 240);
        EXPECT_EQ(p.format, 0) << "YUV 4:2:0";
        // Red top left is darker than white bottom right in luma.
        EXPECT_LT(p.topLeftY, 110);
        EXPECT_GT(p.bottomRightY, 200);
    }
}

// Two codecs times four chunk sizes make eight tests, with names such as Hevc_by7. A chunk of 1
// splits every start code across calls.
INSTANTIATE_TEST_SUITE_P(Codecs, DecoderStream,
                         ::testing::Combine(::testing::Values(kCodecIdH264, kCodecIdHevc),
                                            ::testing::Values(size_t(1), size_t(7), size_t(1000), size_t(1) << 20)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == kCodecIdHevc ? "Hevc" : "H264") + "_by" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(Decoder, RefusesHardwareAndOtherCodecs) {
    TFFMPEG_Decoder d;
    EXPECT_FALSE(d.Open_Video(kCodecIdH264, true));
    EXPECT_FALSE(d.OpenVideo_b8p());
    EXPECT_FALSE(d.UseHW_b8p());
    // The audio test below opens the audio side with this same id; as a video codec it is refused.
    EXPECT_FALSE(d.Open_Video(86017, false));
    EXPECT_FALSE(d.Open_Video(12, false));
    EXPECT_FALSE(d.OpenVideo_b8p());
    ASSERT_TRUE(d.Open_Video(kCodecIdHevc, false));
    EXPECT_FALSE(d.Open_Video(kCodecIdHevc, false)) << "already open";
}

TEST(Decoder, ClosedLeavesOutputsAndEmptyInputResetsThem) {
    TFFMPEG_Decoder d;
    const uint8_t byte = 0;
    Outputs o;
    // Neither value is a default or a reset value, so the checks can tell untouched outputs from
    // reset ones.
    o.width = 77, o.format = 5;
    EXPECT_EQ(decode(d, &byte, 1, o), 0);
    EXPECT_EQ(o.width, 77);
    EXPECT_EQ(o.format, 5);

    ASSERT_TRUE(d.Open_Video(kCodecIdH264, false));
    EXPECT_EQ(decode(d, &byte, 0, o), 0);
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.height, 0);
    EXPECT_EQ(o.format, -1);
    EXPECT_EQ(o.y, nullptr);
}

TEST(Decoder, CloseTwiceThenReopenAtAnotherSize) {
    TFFMPEG_Decoder d;
    ASSERT_TRUE(d.Open_Video(kCodecIdH264, false));
    auto pictures = decodeInChunks(d, joined(encodeBlocks(kCodecIdH264, 320, 240, 3)), 500);
    ASSERT_EQ(pictures.size(), 3u);

    d.Close_Video();
    d.Close_Video();
    d.Close_Audio();
    EXPECT_FALSE(d.OpenVideo_b8p());
    // Reopens the same object with another codec and size, so nothing of the H.264 parse may
    // survive the close.
    ASSERT_TRUE(d.Open_Video(kCodecIdHevc, false));
    pictures = decodeInChunks(d, joined(encodeBlocks(kCodecIdHevc, 640, 360, 4)), 333);
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures.back().width, 640);
    EXPECT_EQ(pictures.back().height, 360);
}

TEST(Decoder, BytesThatCompleteNoPacketAreConsumed) {
    const auto stream = encodeBlocks(kCodecIdH264, 320, 240, 1);
    ASSERT_EQ(stream.packets.size(), 1u);
    const auto& p = stream.packets[0];
    TFFMPEG_Decoder d;
    ASSERT_TRUE(d.Open_Video(kCodecIdH264, false));
    Outputs o;
    const int32_t half = int32_t(p.size() / 2);
    // The whole half is reported as consumed although no picture came out. The zero width is how a
    // caller sees that.
    EXPECT_EQ(decode(d, p.data(), half, o), half);
    EXPECT_EQ(o.width, 0);
    // The chunk is larger than what remains, so the rest goes in as one piece.
    const auto rest = decodeInChunks(d, std::vector<uint8_t>(p.begin() + half, p.end()), p.size());
    ASSERT_EQ(rest.size(), 1u) << "the next call continues the same parse";
    EXPECT_EQ(rest[0].width, 320);
}

TEST(Decoder, AudioSideIsClosedUntilOpened) {
    TFFMPEG_Decoder d;
    EXPECT_FALSE(d.OpenAudio_b8p());
    // Any non-null address will do here: it makes the later reset to nullptr visible.
    const uint8_t* out = reinterpret_cast<const uint8_t*>(&d);
    int32_t size = 9;
    const uint8_t byte = 0;
    d.DecodeAudio(&byte, 1, out, size);
    EXPECT_EQ(size, 9) << "a closed side leaves the outputs";
    ASSERT_TRUE(d.Open_Audio(86017));
    d.DecodeAudio(&byte, 0, out, size);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0);
    d.Close_Audio();
    d.Close_Audio();
    EXPECT_FALSE(d.OpenAudio_b8p());
}

}  // namespace
}  // namespace receiver
