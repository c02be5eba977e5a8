// 16-bit PCM through the MP3 encoder and back through the decoder.
#include "libs/mediabridge/tests/bridge_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int kRate = 44100;
// Samples per channel, so a stereo frame holds 2304 values, or 4608 bytes of 16-bit PCM.
constexpr int kFrameSamples = 1152;  // one MP3 frame

// Left a 440 Hz tone, right silent: a swapped interleave shows at once.
std::vector<uint8_t> toneFrame(int frame) {
    // The vector starts zeroed and the loop writes the even positions alone, which leaves the
    // right channel silent.
    std::vector<int16_t> samples(size_t(kFrameSamples) * 2);
    for (int i = 0; i < kFrameSamples; ++i) {
        // Time runs on across frames: frame 1 starts at sample 1152, about 26 ms in. Restarting at
        // zero would put a jump at each frame edge and spread energy beyond the tone.
        const double t = double(frame * kFrameSamples + i) / kRate;
        samples[size_t(i) * 2] = int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
    }
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(Mp3, StereoToneComesBackOnItsChannel) {
    const int64_t encoder = Encoder_Create();
    ASSERT_TRUE(Encoder_OpenAudio(kRate, 2, encoder));
    const int64_t decoder = Decoder_Create();
    ASSERT_TRUE(Decoder_OpenAudio(decoder));
    double left = 0, right = 0;
    int decodedFrames = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const auto pcm = toneFrame(frame);
        uint8_t* packet = nullptr;
        int32_t packetLength = -1;
        EXPECT_EQ(Encoder_EncodeAudio(pcm.data(), int32_t(pcm.size()), &packet, &packetLength, encoder), 0);
        // A call may yield no packet, and a packet no samples; such passes are skipped and not
        // counted.
        if (packetLength <= 0) continue;
        uint8_t* out = nullptr;
        int32_t outLength = 0;
        Decoder_DecodeAudio(packet, packetLength, &out, &outLength, decoder);
        if (outLength <= 0) continue;
        // The MP3 decoder gives 32-bit float samples: two channels per sample.
        ASSERT_EQ(outLength, kFrameSamples * 2 * 4);
        ++decodedFrames;
        const auto* samples = reinterpret_cast<const float*>(out);
        for (int i = 0; i < kFrameSamples; ++i) {
            // Samples are interleaved, left at even and right at odd positions. The sums of
            // squares become RMS values below.
            left += samples[i * 2] * samples[i * 2];
            right += samples[i * 2 + 1] * samples[i * 2 + 1];
        }
    }
    Encoder_Close(encoder);
    Decoder_Close(decoder);
    // Allows up to nine of the 40 frames to be missing, and keeps the divisor below above zero.
    ASSERT_GT(decodedFrames, 30);
    const double leftRms = std::sqrt(left / (decodedFrames * kFrameSamples));
    const double rightRms = std::sqrt(right / (decodedFrames * kFrameSamples));
    // A sine's RMS is its peak divided by the square root of two: 12000 / 32768 is about 0.366,
    // which gives about 0.259 on the float scale.
    EXPECT_NEAR(leftRms, 12000.0 / 32768 / std::sqrt(2.0), 0.05);
    EXPECT_LT(rightRms, 0.01);
}

// The outputs start with a non-null pointer and a length of 5, so the checks pass only if the call
// itself resets them.
TEST(Mp3, NothingComesOutBeforeTheOpenOrForEmptyInput) {
    const int64_t encoder = Encoder_Create();
    const auto pcm = toneFrame(0);
    uint8_t dummy = 0;
    uint8_t* out = &dummy;
    int32_t length = 5;
    EXPECT_EQ(Encoder_EncodeAudio(pcm.data(), int32_t(pcm.size()), &out, &length, encoder), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    ASSERT_TRUE(Encoder_OpenAudio(kRate, 1, encoder));
    length = 5;
    EXPECT_EQ(Encoder_EncodeAudio(pcm.data(), 0, &out, &length, encoder), 0);
    EXPECT_EQ(length, 0);
    // A sample rate of 0 must be refused.
    EXPECT_FALSE(Encoder_OpenAudio(0, 2, encoder));
    Encoder_Close(encoder);
}

}  // namespace

namespace {

// Encodes a constant mono signal and collects the packets. An empty result means that the open
// failed or nothing came out, so callers check for it.
std::vector<std::vector<uint8_t>> monoPackets(int sampleRate, int frames) {
    std::vector<std::vector<uint8_t>> packets;
    const int64_t encoder = Encoder_Create();
    if (!Encoder_OpenAudio(sampleRate, 1, encoder)) return packets;
    const std::vector<uint8_t> pcm(size_t(kFrameSamples) * 2, 0x10);
    for (int i = 0; i < frames; ++i) {
        uint8_t* out = nullptr;
        int32_t length = 0;
        Encoder_EncodeAudio(pcm.data(), int32_t(pcm.size()), &out, &length, encoder);
        // The bytes are copied at once, so the packets stay usable after the next call and after
        // the encoder is closed.
        if (length > 0) packets.emplace_back(out, out + length);
    }
    Encoder_Close(encoder);
    return packets;
}

// 22050 Hz MP3 frames hold 576 samples, 44100 Hz frames 1152: the buffer
// made for the first grows for the second, and each comes out whole.
TEST(Mp3, LargerFramesAfterSmallerOnesComeOutWhole) {
    auto packets = monoPackets(22050, 12);
    const auto later = monoPackets(kRate, 12);
    ASSERT_FALSE(packets.empty());
    ASSERT_FALSE(later.empty());
    packets.insert(packets.end(), later.begin(), later.end());
    const int64_t decoder = Decoder_Create();
    ASSERT_TRUE(Decoder_OpenAudio(decoder));
    std::vector<int32_t> lengths;
    for (const auto& p : packets) {
        uint8_t* out = nullptr;
        int32_t length = 0;
        Decoder_DecodeAudio(p.data(), int32_t(p.size()), &out, &length, decoder);
        // Records a length only when it differs from the previous one. Twenty packets of two sizes
        // thus shrink to {2304, 4608}; a partial frame or a return to the smaller size would add
        // an entry and fail the comparison.
        if (length > 0 && (lengths.empty() || lengths.back() != length)) lengths.push_back(length);
    }
    Decoder_Close(decoder);
    // 4-byte float samples, one channel.
    EXPECT_EQ(lengths, (std::vector<int32_t>{576 * 4, 1152 * 4}));
}

}  // namespace
