// What reaches the sound card: SDL's disk driver writes the mixed output to a
// file, so the volume and the muting at other speeds can be read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <fstream>
#include <iterator>
#include <vector>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/player_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace playertest {
namespace {

// Plays a generated file through SDL's disk driver and judges the recording by its loudest sample.
// Each row sets volume and speed before the play call, waits for the end report, lets the player
// go out of scope, and then hands the raw file to peakOf. The peak has to lie inside the row's
// range, which leaves room for the mixer's rounding.
int peakOf(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int peak = 0;
    // The bound i + 1 leaves out an odd last byte, so the two-byte copy stays inside the buffer.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + i, 2);
        // Widening to int first matters for -32768, whose absolute value does not fit in int16_t.
        peak = std::max(peak, std::abs(int{sample}));
    }
    return peak;
}

struct SoundRow {
    const char* name;
    // Without a value the test makes no volume call, so the player's own default is what gets
    // measured.
    std::optional<int32_t> volume;
    float speed;
    int minPeak;  // the tone's own peak is about 4096 (an eighth of full scale)
    int maxPeak;
};
class PlaysSound : public ::testing::TestWithParam<SoundRow> {};

TEST_P(PlaysSound, MixedAtTheVolume) {
    const SoundRow& row = GetParam();
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoAudio);
    const auto raw = dir.path() / "played.raw";
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        Recorder recorder;
        TestPlayer player(recorder, "disk");
        if (row.volume) Player_SetVolume(player.handle, *row.volume);
        Player_SetSpeed(row.speed, player.handle);
        ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
        ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // peakOf gives 0 for a file it cannot open, so without this check the silent rows would pass
    // with no recording at all.
    ASSERT_TRUE(std::filesystem::exists(raw));
    const int peak = peakOf(raw);
    EXPECT_GE(peak, row.minPeak);
    EXPECT_LE(peak, row.maxPeak);
}

// Volume 64 of 128 should halve the tone, 4096 to about 2048, inside 1500 to 2600. Volume 1000
// shares the range of 128, which shows the clamp.
INSTANTIATE_TEST_SUITE_P(Volumes, PlaysSound,
                         ::testing::Values(SoundRow{"SilentByDefault", std::nullopt, 1.0f, 0, 0},
                                           SoundRow{"Full", 128, 1.0f, 3000, 5000},
                                           SoundRow{"Half", 64, 1.0f, 1500, 2600},
                                           SoundRow{"AboveFullIsFull", 1000, 1.0f, 3000, 5000},
                                           SoundRow{"MutedWhenFaster", 128, 2.0f, 0, 0}),
                         testsupport::RowName{});

}  // namespace
}  // namespace playertest
