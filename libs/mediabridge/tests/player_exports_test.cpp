// The Player_ exports' answers: play results, what a played file reports,
// bad handles, and the conversion to planar YUV 4:2:0.
#include <gtest/gtest.h>

#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/player_fixtures.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace playertest {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kYuv420p = 0;   // FFmpeg's AV_PIX_FMT_YUV420P
constexpr int32_t kYuv444p = 5;   // AV_PIX_FMT_YUV444P
// Any number but 0 will do: with window 0 the player decodes in software even when hardware is
// asked for, so only a row with a window gets as far as trying hardware.
constexpr int32_t kAnyWindow = 77;

// One row is the decode mode set before the play and the answer Player_Play must then give.
// failToSoft only decides the result where both useHardware and window are set.
struct PlayResultRow {
    const char* name;
    Fixture fixture;
    int32_t useHardware;
    int32_t window;
    int32_t failToSoft;
    int32_t expected;
};
class PlayResults : public ::testing::TestWithParam<PlayResultRow> {};

TEST_P(PlayResults, AnswerAsTheFileAllows) {
    const PlayResultRow& row = GetParam();
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), row.fixture);
    Recorder recorder;
    TestPlayer player(recorder);
    // Both settings come before Player_Play, since its return value is what shows whether hardware
    // was refused or software took over.
    Player_SetDecodecMode(player.handle, row.useHardware, row.window);
    Player_SetHWFailToSoft(player.handle, row.failToSoft);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), row.expected);
    // Starting from -1 makes the zeros after a failed play prove that Player_GetPicSize wrote
    // them.
    int32_t width = -1;
    int32_t height = -1;
    Player_GetPicSize(player.handle, &width, &height);
    // After a failed play the handle is still valid but reports nothing of the file, and no frames
    // will come to wait for.
    if (row.expected != 0) {
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(Player_GetDuration(player.handle), 0);
        return;
    }
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(Player_Play(player.handle, file.c_str()), 1);  // already open
    EXPECT_TRUE(recorder.waitForFrames(2, kPlayThrough));
}

// The answers: -1 when the file cannot be opened as media, -2 when its streams tell nothing, -3
// when no video can be decoded. The last covers both a file without video and hardware refused
// with no way back: H264 with window 77 gives 0 when failToSoft is 1, but -3 when it is 0.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayResults,
    ::testing::Values(PlayResultRow{"MissingFile", Fixture::Missing, 0, 0, 0, -1},
                      PlayResultRow{"NotMedia", Fixture::Text, 0, 0, 0, -1},
                      PlayResultRow{"NoStreamInformation", Fixture::ZeroH264, 0, 0, 0, -2},
                      PlayResultRow{"NoVideo", Fixture::AudioOnly, 0, 0, 0, -3},
                      PlayResultRow{"Video", Fixture::VideoAudio, 0, 0, 0, 0},
                      PlayResultRow{"HardwareWithoutWindowIsSoftware", Fixture::VideoAudio, 1, 0, 0, 0},
                      PlayResultRow{"HardwareOtherCodecFallsBack", Fixture::VideoAudio, 1, kAnyWindow, 1, 0},
                      PlayResultRow{"HardwareOtherCodecNoFallBack", Fixture::VideoAudio, 1, kAnyWindow, 0, -3},
                      PlayResultRow{"HardwareH264FallsBack", Fixture::H264, 1, kAnyWindow, 1, 0},
                      PlayResultRow{"HardwareH264NoFallBack", Fixture::H264, 1, kAnyWindow, 0, -3}),
    testsupport::RowName{});

TEST(PlayerCreate, GivesZeroWhenSoundCannotStart) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // SDL picks its audio driver from the environment when sound starts, so the bad name must be
    // set before this call. It is process-wide, hence the change back straight after.
    const int64_t handle = Player_Create(nullptr);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(handle, 0);
    // Closing the zero handle of a failed create must do no harm.
    Player_Close(handle);
    Recorder recorder;
    TestPlayer player(recorder);  // and the next one starts again
    EXPECT_NE(player.handle, 0);
}

TEST(PlayResults, NullNameCannotOpen) {
    Recorder recorder;
    TestPlayer player(recorder);
    EXPECT_EQ(Player_Play(player.handle, nullptr), -1);
}

TEST(PlayedFile, ReportsItsDurationRateAndSize) {
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoAudio);
    Recorder recorder;
    TestPlayer player(recorder);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    // 60 ms is one and a half frames at 25 a second.
    EXPECT_NEAR(Player_GetDuration(player.handle), 2000, 60);
    EXPECT_EQ(Player_GetFrameRate(player.handle), 25);
    EXPECT_EQ(Player_GetPlayStatus(), 0);
}

enum class BadHandle { Zero, Stale, Forged, Negative };

struct BadHandleRow {
    const char* name;
    BadHandle kind;
};
class BadHandles : public ::testing::TestWithParam<BadHandleRow> {};

// Every export answers with its failure result, and a live player whose slot
// a forged handle aims at plays on untouched.
TEST_P(BadHandles, GetTheFailureResultAndTouchNothing) {
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), Fixture::VideoOnly);
    Recorder recorder;
    TestPlayer live(recorder);
    // Zero keeps this value.
    int64_t bad = 0;
    switch (GetParam().kind) {
        case BadHandle::Zero: break;
        // The handle is copied out before the block ends; there the destructor of closed closes
        // the player and makes the copy stale. The live player already exists, so it cannot be
        // given what the closed one frees.
        case BadHandle::Stale: {
            Recorder other;
            TestPlayer closed(other);
            bad = closed.handle;
            break;
        }
        // Flipping bit 40 leaves the lower 40 bits as they are: a handle of 5 would become
        // 1099511627781. The number still points at the live player, and only a check of the upper
        // bits can turn it away.
        case BadHandle::Forged: bad = live.handle ^ (int64_t{1} << 40); break;
        case BadHandle::Negative: bad = -live.handle; break;
    }
    // The live player is already running when the bad calls come, so one that got through would
    // disturb it: a cleared callback would silence the recorder, and a pause or close would keep
    // the end from being reported.
    ASSERT_EQ(Player_Play(live.handle, file.c_str()), 0);

    Player_SetDecodecMode(bad, 1, kAnyWindow);
    Player_SetDataCallback(bad, nullptr);
    Player_SetStatusCallback(bad, nullptr);
    Player_SetHWDataCallback(bad, 1);
    Player_SetHWFailToSoft(bad, 1);
    Player_SetEnableToYUV420(bad);
    Player_SetScaleMode(bad, 3);
    Player_SetVolume(bad, 128);
    Player_SetSpeed(4.0f, bad);
    EXPECT_EQ(Player_Play(bad, file.c_str()), -1);
    Player_Pause(bad, 1);
    Player_Restart(bad);
    Player_Seek(bad, 1000);
    EXPECT_EQ(Player_GetDuration(bad), 0);
    EXPECT_EQ(Player_GetPos(bad), 0);
    EXPECT_EQ(Player_GetFrameRate(bad), 0);
    int32_t width = 99;
    int32_t height = 99;
    Player_GetPicSize(bad, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    Player_Close(bad);

    // Status 1 comes at the end of the file, so the checks below look at a whole run.
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    EXPECT_EQ(recorder.count(2), 0);  // the seek did not reach it
    // 2 s at 25 frames a second make 50, so two may be missing.
    EXPECT_GE(recorder.frameCount(), 48u);
    EXPECT_EQ(recorder.frames().back().format, kYuv420p);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadHandles,
                         ::testing::Values(BadHandleRow{"Zero", BadHandle::Zero},
                                           BadHandleRow{"Stale", BadHandle::Stale},
                                           BadHandleRow{"Forged", BadHandle::Forged},
                                           BadHandleRow{"Negative", BadHandle::Negative}),
                         testsupport::RowName{});

// When the conversion is asked for, relative to Player_Play.
enum class Enable { Never, BeforePlay, AfterPlay, TwiceAfterPlay };

struct ConvertRow {
    const char* name;
    Fixture fixture;
    Enable enable;
    int32_t expectedFormat;
};
class ToYuv420 : public ::testing::TestWithParam<ConvertRow> {};

TEST_P(ToYuv420, ConvertsOnlyWhenPlayingAnotherFormat) {
    const ConvertRow& row = GetParam();
    testsupport::ScratchDir dir;
    const auto file = makeFixture(dir.path(), row.fixture);
    Recorder recorder;
    TestPlayer player(recorder);
    if (row.enable == Enable::BeforePlay) Player_SetEnableToYUV420(player.handle);
    ASSERT_EQ(Player_Play(player.handle, file.c_str()), 0);
    if (row.enable == Enable::AfterPlay || row.enable == Enable::TwiceAfterPlay) Player_SetEnableToYUV420(player.handle);
    // A second request must leave the conversion on, not toggle it off.
    if (row.enable == Enable::TwiceAfterPlay) Player_SetEnableToYUV420(player.handle);
    ASSERT_TRUE(recorder.waitForStatus(1, kPlayThrough));
    Player_Close(player.handle);

    // Frames delivered before the request took hold may still have the file's own format, so only
    // the last one is judged. It is copied because frames() returns a temporary.
    const Frame last = recorder.frames().back();
    EXPECT_EQ(last.format, row.expectedFormat);
    EXPECT_EQ(last.width, 64);
    EXPECT_EQ(last.height, 48);
    if (row.expectedFormat != kYuv420p) return;
    // Red in limited-range BT.601: Y 82, U 90, V 240.
    EXPECT_NEAR(last.centre[0], 82, 3);
    EXPECT_NEAR(last.centre[1], 90, 3);
    EXPECT_NEAR(last.centre[2], 240, 3);
}

// Unlike the decode mode, the request counts only once a file is open: made before the play it is
// lost, and the 4:4:4 file stays 4:4:4.
INSTANTIATE_TEST_SUITE_P(
    Formats, ToYuv420,
    ::testing::Values(ConvertRow{"Yuv444Unasked", Fixture::Red444, Enable::Never, kYuv444p},
                      ConvertRow{"Yuv444BeforePlayNoEffect", Fixture::Red444, Enable::BeforePlay, kYuv444p},
                      ConvertRow{"Yuv444AfterPlay", Fixture::Red444, Enable::AfterPlay, kYuv420p},
                      ConvertRow{"Yuv444Twice", Fixture::Red444, Enable::TwiceAfterPlay, kYuv420p},
                      ConvertRow{"Rgb24AfterPlay", Fixture::RedRgb, Enable::AfterPlay, kYuv420p},
                      ConvertRow{"AlreadyYuv420", Fixture::Red420, Enable::AfterPlay, kYuv420p}),
    testsupport::RowName{});

}  // namespace
}  // namespace playertest
