// The player's timing rules and its sample ring.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "media/shared/player_pcm_ring.h"
#include "media/shared/player_timing.h"
#include "testsupport/row_name.h"

namespace mediabridge {
namespace {

using namespace mediashared;

// Checks the player's pure timing and sample arithmetic from tables of inputs and expected
// results, with no file, device or thread involved. The rows cover the interval between pictures
// at a given speed, whole frames per second, the audio buffer size and the choice of samples at
// other speeds. A last test follows one sample ring through writes, partial reads and a clear,
// where each step depends on the bytes left by the one before.
struct SpeedRow {
    const char* name;
    int64_t baseMs;
    float speed;
    // No value means the speed is refused, which differs from an interval of 0.
    std::optional<int64_t> intervalMs;
};
class SpeedRule : public ::testing::TestWithParam<SpeedRow> {};

TEST_P(SpeedRule, DividesTheBaseIntervalTruncated) {
    const SpeedRow& row = GetParam();
    EXPECT_EQ(frameIntervalForSpeed(row.baseMs, row.speed), row.intervalMs);
}

// The quotient is cut, not rounded: 40 / 3.0 is 13.33 and gives 13, while 40 / 0.5 gives 80. Zero,
// negative, NaN and infinite speeds must all be refused.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedRule,
                         ::testing::Values(SpeedRow{"Double", 40, 2.0f, 20}, SpeedRow{"Triple", 40, 3.0f, 13},
                                           SpeedRow{"Normal", 40, 1.0f, 40}, SpeedRow{"Half", 40, 0.5f, 80},
                                           SpeedRow{"ZeroIgnored", 40, 0.0f, std::nullopt},
                                           SpeedRow{"NegativeIgnored", 40, -1.0f, std::nullopt},
                                           SpeedRow{"NotANumberIgnored", 40, std::nanf(""), std::nullopt},
                                           SpeedRow{"InfiniteIgnored", 40, std::numeric_limits<float>::infinity(),
                                                    std::nullopt}),
                         testsupport::RowName{});

struct RateRow {
    const char* name;
    int num;
    int den;
    int32_t fps;
};
class FrameRate : public ::testing::TestWithParam<RateRow> {};

TEST_P(FrameRate, IsWholeFramesOrTheDefault) {
    EXPECT_EQ(framesPerSecond(GetParam().num, GetParam().den), GetParam().fps);
}

// 30000 / 1001 is 29.97 and becomes 29. 1 / 2 comes to 0 whole frames, so it takes the default 25,
// as do the unknown 0 / 0 and a negative rate.
INSTANTIATE_TEST_SUITE_P(Rates, FrameRate,
                         ::testing::Values(RateRow{"Pal", 25, 1, 25}, RateRow{"Ntsc", 30000, 1001, 29},
                                           RateRow{"Fifty", 50, 1, 50}, RateRow{"Unknown", 0, 0, 25},
                                           RateRow{"BelowOne", 1, 2, 25}, RateRow{"Negative", -25, 1, 25}),
                         testsupport::RowName{});

struct BufferRow {
    const char* name;
    int frequency;
    uint16_t samples;
};
class AudioBuffer : public ::testing::TestWithParam<BufferRow> {};

TEST_P(AudioBuffer, IsAboutAThirtiethOfASecond) {
    EXPECT_EQ(audioBufferSamples(GetParam().frequency), GetParam().samples);
}

// The expected sizes are powers of two at or above a thirtieth of the rate: 44100 / 30 is 1470 and
// gives 2048, 96000 / 30 is 3200 and gives 4096. 8000 and 10 both end at the lower bound of 512.
INSTANTIATE_TEST_SUITE_P(Rates, AudioBuffer,
                         ::testing::Values(BufferRow{"Cd", 44100, 2048}, BufferRow{"Dvd", 48000, 2048},
                                           BufferRow{"Studio", 96000, 4096}, BufferRow{"Phone", 8000, 512},
                                           BufferRow{"Tiny", 10, 512}),
                         testsupport::RowName{});

struct PickRow {
    const char* name;
    float speed;
    std::vector<int16_t> expected;  // from the input 0, 1, ..., 7 (mono)
};
class SpeedSamples : public ::testing::TestWithParam<PickRow> {};

TEST_P(SpeedSamples, PickEveryNthFrame) {
    const std::vector<int16_t> in = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> out;
    // Eight frames of two bytes each, so the function has to step by whole frames and not by
    // bytes.
    pickSamplesForSpeed(reinterpret_cast<const uint8_t*>(in.data()), 8, 2, GetParam().speed, out);
    std::vector<int16_t> got(out.size() / 2);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty()) std::memcpy(got.data(), out.data(), out.size());
    EXPECT_EQ(got, GetParam().expected);
}

// The output holds the whole part of 8 / speed frames: 8 / 3 gives 2, so triple speed ends after 0
// and 3 and leaves out 6. Half speed gives 16 by showing each frame twice.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedSamples,
                         ::testing::Values(PickRow{"Double", 2.0f, {0, 2, 4, 6}},
                                           PickRow{"Half", 0.5f, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
                                           PickRow{"Triple", 3.0f, {0, 3}}, PickRow{"ZeroGivesNothing", 0.0f, {}}),
                         testsupport::RowName{});

TEST(PcmRing, KeepsOrderAcrossPartReadsAndGrowsInBlocks) {
    PlayerPcmRing ring;
    std::vector<uint8_t> first(15000), second(9000);
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i);
    // A different pattern from the first buffer, so swapped or repeated stretches show up in the
    // comparison.
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i * 7);
    ring.write(first.data(), first.size());
    EXPECT_EQ(ring.capacity(), 2 * PlayerPcmRing::kBlockBytes);

    std::vector<uint8_t> got(first.size() + second.size());
    ASSERT_EQ(ring.read(got.data(), 10000), 10000u);
    ring.write(second.data(), second.size());  // moves the 5000 unread bytes to the front
    EXPECT_EQ(ring.unread(), 14000u);
    // The 5000 bytes left over and the 9000 new ones make 14000, which still fits in two blocks,
    // so this write must not grow the ring.
    EXPECT_EQ(ring.capacity(), 2 * PlayerPcmRing::kBlockBytes);
    // The destination has room for just 14000 more bytes, so the read has to stop at what is
    // unread.
    ASSERT_EQ(ring.read(got.data() + 10000, 20000), 14000u);  // asks for more than there is
    got.resize(24000);
    std::vector<uint8_t> expected(first);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(got, expected);

    ring.write(first.data(), 10);
    ring.clear();
    EXPECT_EQ(ring.unread(), 0u);
    EXPECT_EQ(ring.read(got.data(), 10), 0u);
}

}  // namespace
}  // namespace mediabridge
