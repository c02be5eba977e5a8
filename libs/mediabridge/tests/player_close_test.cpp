// Closing a player in every state ends its threads (the sanitizers see what
// is left behind) and makes its handle stale.
#include <gtest/gtest.h>

#include <chrono>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/player_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace playertest {
namespace {

using namespace std::chrono_literals;

enum class Before { Nothing, Frames, Seek, Pause, End };

struct CloseRow {
    const char* name;
    Before before;
};
class Closes : public ::testing::TestWithParam<CloseRow> {};

TEST_P(Closes, EndsEveryThreadPromptly) {
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoAudio);
    Recorder recorder;
    const int64_t handle = [&] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return Player_Create(&recorder);
    }();
    ASSERT_NE(handle, 0);
    Player_SetDataCallback(handle, &Recorder::onFrame);
    Player_SetStatusCallback(handle, &Recorder::onStatus);
    Player_SetVolume(handle, 64);
    ASSERT_EQ(Player_Play(handle, file.c_str()), 0);
    const Before before = GetParam().before;
    if (before != Before::Nothing) {
        ASSERT_TRUE(recorder.waitForFrames(3, kPlayThrough));
    }
    if (before == Before::Seek) Player_Seek(handle, 1500);
    if (before == Before::Pause) Player_Pause(handle, 1);
    if (before == Before::End) {
        ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    }

    Player_Close(handle);  // a hang runs into the case's own limit
    const size_t framesAtClose = recorder.frameCount();

    EXPECT_EQ(Player_GetDuration(handle), 0);  // stale now
    EXPECT_EQ(Player_Play(handle, file.c_str()), -1);
    EXPECT_EQ(recorder.frameCount(), framesAtClose);
    Player_Close(handle);  // a second close finds nothing
}

INSTANTIATE_TEST_SUITE_P(States, Closes,
                         ::testing::Values(CloseRow{"RightAfterPlay", Before::Nothing},
                                           CloseRow{"WhilePlaying", Before::Frames},
                                           CloseRow{"WhileSeeking", Before::Seek},
                                           CloseRow{"WhilePaused", Before::Pause},
                                           CloseRow{"AfterTheEnd", Before::End}),
                         testsupport::RowName{});

// Closing without ever playing frees the bare player.
TEST(Closes, WithoutPlay) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int64_t handle = Player_Create(nullptr);
    ASSERT_NE(handle, 0);
    Player_Close(handle);
    EXPECT_EQ(Player_GetFrameRate(handle), 0);
}

}  // namespace
}  // namespace playertest
