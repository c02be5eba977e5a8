// Playing generated files through the C surface: pacing, speed, pause and the
// end report.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/player_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace playertest {
namespace {

using namespace std::chrono_literals;

int64_t spanMs(const std::vector<Frame>& frames) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(frames.back().at - frames.front().at).count();
}

// Every picture of the 2 s file once, in order, one frame interval apart.
void expectWholeFileInOrder(const std::vector<Frame>& frames) {
    ASSERT_GE(frames.size(), 48u);
    EXPECT_LE(frames.size(), 51u);
    EXPECT_LE(frames.front().ptsMs, 40);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].ptsMs - frames[i - 1].ptsMs, 40) << "frame " << i;
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 240);
    }
}

struct PlayRow {
    const char* name;
    Fixture fixture;
};
class PlaysToTheEnd : public ::testing::TestWithParam<PlayRow> {};

TEST_P(PlaysToTheEnd, PacedFramesAndOneEndReport) {
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), GetParam().fixture);
    Recorder recorder;
    TestPlayer player(recorder);
    Player_SetVolume(player.handle, 20);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    const int64_t lastPosition = Player_GetPos(player.handle);
    Player_Close(player.handle);  // no thread is left to report anything later

    const auto frames = recorder.frames();
    expectWholeFileInOrder(frames);
    EXPECT_EQ(recorder.count(1), 1);
    EXPECT_EQ(recorder.statuses().size(), 1u);
    EXPECT_EQ(recorder.statuses()[0].framesBefore, frames.size());  // the end comes after the last picture
    EXPECT_EQ(lastPosition, frames.back().ptsMs);
    // Paced, not handed out as fast as they decode (load only makes it slower).
    EXPECT_GE(spanMs(frames), 1200);
}

INSTANTIATE_TEST_SUITE_P(Files, PlaysToTheEnd,
                         ::testing::Values(PlayRow{"VideoAndSound", Fixture::VideoAudio},
                                           PlayRow{"VideoOnly", Fixture::VideoOnly},
                                           PlayRow{"SoundEndsEarly", Fixture::ShortSound}),
                         testsupport::RowName{});

struct SpeedRow {
    const char* name;
    float speed;
    std::optional<int64_t> minSpanMs;
    std::optional<int64_t> maxSpanMs;
};
class PlaysAtSpeed : public ::testing::TestWithParam<SpeedRow> {};

TEST_P(PlaysAtSpeed, KeepsEveryFrameAtTheNewPace) {
    const SpeedRow& row = GetParam();
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoAudio);
    Recorder recorder;
    TestPlayer player(recorder);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    Player_SetSpeed(row.speed, player.handle);
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    Player_Close(player.handle);

    const auto frames = recorder.frames();
    expectWholeFileInOrder(frames);
    EXPECT_EQ(recorder.count(1), 1);
    // Normal pace shows the 1.96 s between first and last picture in about that
    // time; four times the speed in about 0.5 s.
    if (row.minSpanMs) {
        EXPECT_GE(spanMs(frames), *row.minSpanMs);
    }
    if (row.maxSpanMs) {
        EXPECT_LE(spanMs(frames), *row.maxSpanMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaysAtSpeed,
                         ::testing::Values(SpeedRow{"Four", 4.0f, std::nullopt, 1400},
                                           SpeedRow{"ZeroIgnored", 0.0f, 1200, std::nullopt},
                                           SpeedRow{"NegativeIgnored", -2.0f, 1200, std::nullopt}),
                         testsupport::RowName{});

struct PauseRow {
    const char* name;
    bool restart;  // Player_Restart instead of Player_Pause(false)
};
class PausesAndGoesOn : public ::testing::TestWithParam<PauseRow> {};

TEST_P(PausesAndGoesOn, NoPictureWhilePausedNoneLostAfter) {
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoAudio);
    Recorder recorder;
    TestPlayer player(recorder);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    ASSERT_TRUE(recorder.waitForFrames(5, kPlayThrough));
    Player_Pause(player.handle, 1);
    const size_t atPause = recorder.frameCount();
    // One picture may have been on its way when the pause came.
    EXPECT_FALSE(testsupport::waitFor([&] { return recorder.frameCount() > atPause + 1; }, 400ms));
    const int64_t pausedAt = Player_GetPos(player.handle);
    if (GetParam().restart)
        Player_Restart(player.handle);
    else
        Player_Pause(player.handle, 0);
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    Player_Close(player.handle);

    expectWholeFileInOrder(recorder.frames());
    EXPECT_GT(pausedAt, 0);
    EXPECT_EQ(recorder.count(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, PausesAndGoesOn,
                         ::testing::Values(PauseRow{"Resume", false}, PauseRow{"Restart", true}),
                         testsupport::RowName{});

}  // namespace
}  // namespace playertest
