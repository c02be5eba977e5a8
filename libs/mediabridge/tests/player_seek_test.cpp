// Seeking while playing: the report after the seek, the pictures after it,
// and the positions that are ignored.
#include <gtest/gtest.h>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/player_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace playertest {
namespace {

enum class From { Start, End };

struct SeekRow {
    const char* name;
    Fixture fixture;
    int64_t seekWhenPastMs;  // the seek is asked once the position passed this
    From from;               // the target counts from the start or from the duration
    int64_t targetMs;
    bool honoured;
};
class Seeks : public ::testing::TestWithParam<SeekRow> {};

TEST_P(Seeks, ReportsAndShowsThePicturesFromTheTarget) {
    const SeekRow& row = GetParam();
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), row.fixture);
    Recorder recorder;
    TestPlayer player(recorder);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return Player_GetPos(player.handle) > row.seekWhenPastMs; }, kPlayThrough));
    const int64_t target = row.targetMs + (row.from == From::End ? Player_GetDuration(player.handle) : 0);
    const size_t atSeek = recorder.frameCount();
    Player_Seek(player.handle, target);
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    Player_Close(player.handle);

    const auto frames = recorder.frames();
    const auto statuses = recorder.statuses();
    size_t jump = atSeek;
    while (jump < frames.size() && frames[jump].ptsMs == frames[jump - 1].ptsMs + 40) ++jump;
    if (!row.honoured) {
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0].status, 1);
        EXPECT_EQ(jump, frames.size()) << "no picture out of order";
        return;
    }
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].status, 2);
    EXPECT_EQ(statuses[1].status, 1);
    // Pictures already decoded may still show (two slots and the one being
    // handed out); then the first one at or just past the target, then the rest.
    ASSERT_LT(jump, frames.size());
    EXPECT_LE(jump - atSeek, 3u);
    EXPECT_GE(frames[jump].ptsMs, target);
    EXPECT_LT(frames[jump].ptsMs, target + 40);
    for (size_t i = jump + 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].ptsMs - frames[i - 1].ptsMs, 40) << "frame " << i;
    EXPECT_GE(frames.back().ptsMs, 1900);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Seeks,
    ::testing::Values(SeekRow{"ForwardToKeyFrame", Fixture::VideoAudio, 80, From::Start, 1000, true},
                      SeekRow{"ForwardBetweenFrames", Fixture::VideoAudio, 80, From::Start, 1010, true},
                      SeekRow{"ForwardMidGroup", Fixture::VideoAudio, 80, From::Start, 1320, true},
                      SeekRow{"Backward", Fixture::VideoAudio, 1200, From::Start, 400, true},
                      SeekRow{"VideoOnly", Fixture::VideoOnly, 80, From::Start, 1000, true},
                      SeekRow{"ToTheDurationIgnored", Fixture::VideoAudio, 80, From::End, 0, false},
                      SeekRow{"PastTheEndIgnored", Fixture::VideoAudio, 80, From::End, 500, false},
                      SeekRow{"NegativeIgnored", Fixture::VideoAudio, 80, From::Start, -1, false}),
    testsupport::RowName{});

}  // namespace
}  // namespace playertest
