// The facade over real files: what opens, which properties take a value in
// which state, and seeks and resizes that must never hang the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "players/media/engine/av_player.h"
#include "players/media/engine/tests/engine_test_support.h"
#include "players/media/engine/tests/fake_audio_part.h"
#include "players/media/engine/tests/recording_presenter.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace mediaengine {
namespace {

using playertest::Fixture;
using namespace std::chrono_literals;

// Drives TAVF_Player through open, play, seek, stop and close on generated media, with a recording
// presenter and a fake sound side standing in for a window and a sound card. A table checks which
// files open with and without sound; the Facade tests then check which calls are taken in which
// state. Played bundles a started player with the recorders that the seek, reset, loop and stop
// tests look at. Effects that come from the engine's own threads are polled up to kDeadline,
// because the setters return before those threads have acted.
std::u16string urlOf(Fixture fixture) { return platform::fileNameToUtf16(test::fixture(fixture).string()); }

struct FacadeOpenRow {
    const char* name;
    Fixture fixture;
    bool withSound;
    bool opens;
    bool audioOpen;
};

class FacadeOpen : public ::testing::TestWithParam<FacadeOpenRow> {};

TEST_P(FacadeOpen, PlaysWhatTheFileHas) {
    const FacadeOpenRow row = GetParam();
    // An empty factory leaves the player without a sound side, so the same file can be tried with
    // and without one.
    TAVF_Player player(nullptr, row.withSound ? test::fakeAudio() : AudioPartFactory{});
    EXPECT_EQ(player.Open(urlOf(row.fixture)), row.opens);
    EXPECT_EQ(player.Opened_b8p(), row.opens);
    EXPECT_EQ(player.Opened_Audio_b8p(), row.audioOpen);
    EXPECT_EQ(player.MediaURL_s16p().empty(), !row.opens);
    // A closed facade reports 0, although the reader itself falls back to 25 when an open fails.
    EXPECT_EQ(player.FrameRate_n32p(), row.opens ? 25 : 0);
}

// A file opens when at least one of its streams can be played: without a sound side VideoAudio
// still opens for its picture, but AudioOnly has nothing left and is refused.
INSTANTIATE_TEST_SUITE_P(Files, FacadeOpen, ::testing::Values(
    FacadeOpenRow{"VideoAudio", Fixture::VideoAudio, true, true, true},
    FacadeOpenRow{"VideoWithoutSoundSide", Fixture::VideoAudio, false, true, false},
    FacadeOpenRow{"AudioOnly", Fixture::AudioOnly, true, true, true},
    FacadeOpenRow{"AudioOnlyWithoutSoundSide", Fixture::AudioOnly, false, false, false},
    FacadeOpenRow{"VideoOnly", Fixture::VideoOnly, true, true, false},
    FacadeOpenRow{"Missing", Fixture::Missing, true, false, false},
    FacadeOpenRow{"Truncated", Fixture::Truncated, true, false, false}),
    testsupport::RowName());

TEST(Facade, RefusesEmptyUrlAndSecondOpenChangingNothing) {
    TAVF_Player player(nullptr, test::fakeAudio());
    EXPECT_FALSE(player.Open(u""));
    const std::u16string first = urlOf(Fixture::VideoOnly);
    ASSERT_TRUE(player.Open(first));
    // The first file has no sound, so a second open that leaked through would show up as a changed
    // URL or as open audio.
    EXPECT_FALSE(player.Open(urlOf(Fixture::VideoAudio)));
    EXPECT_EQ(player.MediaURL_s16p(), first);
    EXPECT_FALSE(player.Opened_Audio_b8p());
    player.Close();
    EXPECT_TRUE(player.MediaURL_s16p().empty());
    // Close is what makes the player ready for another file; the same URL was refused while the
    // first was open.
    EXPECT_TRUE(player.Open(urlOf(Fixture::VideoAudio)));
}

TEST(Facade, Utf8CopyOfNonAsciiUrlIsWhole) {
    TAVF_Player player;
    const std::u16string url = urlOf(Fixture::NonAscii);
    ASSERT_TRUE(player.Open(url));
    const std::vector<char> copy = player.CtrlParam().MediaURL_UTF8_pc8p();
    // The buffer has four bytes for each UTF-16 unit and for the terminator, so 10 units give 44
    // bytes. The text may end earlier, which is why the next check reads only up to the first
    // zero.
    EXPECT_EQ(copy.size(), (url.size() + 1) * 4);
    EXPECT_EQ(std::string(copy.data()), test::fixture(Fixture::NonAscii).string());
    // Four bytes a character hold even a text of characters outside the BMP.
    TPlayerCtrlParam ctrl;
    // Two surrogate pairs and one plain unit make 5 units, so 24 bytes are reserved; the UTF-8
    // text needs 4 + 4 + 2 and a terminator.
    const std::u16string wide = u"\U0001F3AC\U0001F3AC\u00DC";
    ctrl.SetMediaURL_s16p(wide);
    const std::vector<char> wideCopy = ctrl.MediaURL_UTF8_pc8p();
    EXPECT_EQ(std::string(wideCopy.data()), platform::fileNameFromUtf16(wide));
}

TEST(Facade, PropertiesTakeValuesOnlyInTheirStates) {
    auto shared = std::make_shared<test::RecordingPresenter::Shared>();
    TAVF_Player player(std::make_unique<test::RecordingPresenter>(shared), test::fakeAudio());
    // Sizes that are too small are raised, not refused: 100 becomes 192 and 127 becomes 128.
    player.SetZoomToWidth_n32p(100);
    player.SetZoomToHeight_n32p(127);
    EXPECT_EQ(player.ZoomToWidth_n32p(), 192);
    EXPECT_EQ(player.ZoomToHeight_n32p(), 128);
    player.SetHW_Decode_b8p(true);
    // Leaves the value at false, so that the true tried after Open would be noticed if it were
    // taken.
    player.SetHW_Decode_b8p(false);
    player.SetPlayWND_uip(9);
    ASSERT_TRUE(player.Open(urlOf(Fixture::Long)));
    EXPECT_EQ(player.PicWidth_n32p(), 320);
    // The decoder is open: its inputs stay as they were.
    player.SetHW_Decode_b8p(true);
    player.SetPlayWND_uip(11);
    EXPECT_FALSE(player.HW_Decode_b8p());
    EXPECT_EQ(player.PlayWND_uip(), 9u);
    // Not playing: no seek.
    player.SetPosition_n64p(1000);
    // -1 means that no seek is waiting.
    EXPECT_EQ(player.Reader().SeekToPos_n64p(), -1);
    ASSERT_TRUE(player.Play());
    // 400 is above the smallest width, so the unchanged 192 shows that playing blocks the setter.
    player.SetZoomToWidth_n32p(400);
    EXPECT_EQ(player.ZoomToWidth_n32p(), 192);
    // Volume stays adjustable during play, and values above 128 are cut to 128.
    player.SetVolume_u8p(255);
    EXPECT_EQ(player.Volume_u8p(), 128);
    player.SetVolume_u8p(0);
    EXPECT_EQ(player.Volume_u8p(), 0);
    const int64_t duration = player.Duration_n64p();
    ASSERT_GE(duration, 5900);
    // One step outside each end of the valid range, then the extremes, where careless arithmetic
    // on the position would overflow.
    for (const int64_t refused : {int64_t{-1}, duration + 1, INT64_MAX, INT64_MIN}) {
        player.SetPosition_n64p(refused);
        EXPECT_EQ(player.Reader().SeekToPos_n64p(), -1) << refused;
    }
    // The end of the file itself is still a valid target.
    player.SetPosition_n64p(duration);
    ASSERT_TRUE(testsupport::waitFor([&] { return player.Reader().SeekTarget_n64p() == duration; }, test::kDeadline));
    // The accepted seek is the only one the reader began (it shows its target
    // a moment before it counts the seek).
    ASSERT_TRUE(testsupport::waitFor([&] { return player.Reader().SeekSequence_u64p() >= 1; }, test::kDeadline));
    // Exactly one: neither the seek before Play nor the four refused positions may have started
    // one.
    EXPECT_EQ(player.Reader().SeekSequence_u64p(), 1u);
    player.Close();
    EXPECT_EQ(player.PicWidth_n32p(), 0);
    EXPECT_EQ(player.Duration_n64p(), 0);
    EXPECT_EQ(player.Position_n64p(), 0);
    EXPECT_EQ(player.FrameRate_n32p(), 0);
}

TEST(Facade, PlayNeedsTargetOrSound) {
    TAVF_Player player;
    ASSERT_TRUE(player.Open(urlOf(Fixture::VideoOnly)));
    // This player has neither a presenter nor a sound side, so there is nowhere to send the
    // output. A render callback alone is enough to change that.
    EXPECT_FALSE(player.Play());
    player.SetOnRenderFrame([](void*, const AVFrame*) {});
    EXPECT_TRUE(player.Play());
    EXPECT_TRUE(player.Playing_b8p());
    EXPECT_TRUE(player.CtrlParam().VideoDecoding_b8m);
    player.Stop();
    EXPECT_FALSE(player.Playing_b8p());
    // Stop ends the play but keeps the file open, so Play works again without another Open.
    EXPECT_TRUE(player.Play());
}

// A player that is already playing a fixture, with its draws and statuses recorded. The members
// are destroyed in reverse order, so the player goes before the recorders that its callbacks write
// to. The status handler holds this, so an object must stay where it was built.
struct Played {
    explicit Played(Fixture fixture) {
        // Window and handler are set before Open: the window can't be changed afterwards, and no
        // early status gets lost.
        player.SetPlayWND_uip(7);
        player.SetOnPlayStatus([this](void* sender, int32_t status) {
            EXPECT_EQ(sender, &player);
            statuses(sender, status);
        });
        // If Open fails, Play is not tried; tests must check opened before they rely on anything
        // else.
        opened = player.Open(urlOf(fixture)) && player.Play();
    }
    size_t drawnCount() {
        std::lock_guard lock(shared->lock);
        return shared->drawn.size();
    }
    std::shared_ptr<test::RecordingPresenter::Shared> shared = std::make_shared<test::RecordingPresenter::Shared>();
    test::StatusRecorder statuses;
    TAVF_Player player{std::make_unique<test::RecordingPresenter>(shared), test::fakeAudio()};
    bool opened = false;
};

TEST(Facade, SeekWhilePausedReturnsAndShowsTargetOnResume) {
    Played played(Fixture::Long);
    ASSERT_TRUE(played.opened);
    // Waits for a first picture, so that the pause meets a pipeline that is really running.
    ASSERT_TRUE(testsupport::waitFor([&] { return played.drawnCount() > 0; }, test::kDeadline));
    played.player.SetPause_b8p(true);
    // Setting the pause is only a request; the renderer reports when it has come to rest.
    ASSERT_TRUE(testsupport::waitFor([&] { return played.player.VideoRenderer().Pausing_b8p(); }, test::kDeadline));
    played.player.SetPosition_n64p(4200);
    // A paused reader reads no packets, so the seek can't be finished yet.
    EXPECT_EQ(played.statuses.count(kPlayStatusSeekDone), 0);
    played.player.SetPause_b8p(false);
    ASSERT_TRUE(played.statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
    ASSERT_TRUE(testsupport::waitFor([&] { return played.player.Position_n64p() >= 4200; }, test::kDeadline));
    // The upper bound shows that the play resumed near the target and did not jump past it.
    EXPECT_LT(played.player.Position_n64p(), 4200 + 200);
}

TEST(Facade, ResetRendererReturnsOnPausedPlayer) {
    Played played(Fixture::VideoOnly);
    ASSERT_TRUE(played.opened);
    played.player.SetPause_b8p(true);
    // Both forms of the reset must return while the player is paused, when no new picture comes
    // along to wake a waiting thread.
    played.player.ResetRenderer(true);
    played.player.ResetRenderer(false);
    played.player.SetPause_b8p(false);
    EXPECT_TRUE(testsupport::waitFor([&] { return played.drawnCount() > 0; }, test::kDeadline));
}

TEST(Facade, EndsAndLoopsBySeekingToStart) {
    Played played(Fixture::VideoOnly);
    ASSERT_TRUE(played.opened);
    // Only shortens the wait for the end of the file.
    played.player.SetPlaySpeed_e8p(kSpeedFourTimes);
    ASSERT_TRUE(played.statuses.waitFor(kPlayStatusEnded, 1, test::kDeadline));
    // Reaching the end doesn't stop the player, so a seek is still taken and the play goes on from
    // the start.
    played.player.SetPosition_n64p(0);
    ASSERT_TRUE(played.statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
    // Counted after the seek is done; at least four more pictures must follow.
    const size_t before = played.drawnCount();
    EXPECT_TRUE(testsupport::waitFor([&] { return played.drawnCount() > before + 3; }, test::kDeadline));
}

TEST(Facade, StopAndCloseWhileSeekingAndPlaying) {
    for (int round = 0; round < 5; ++round) {
        Played played(Fixture::Long);
        ASSERT_TRUE(played.opened);
        // The targets run from 500 to 4500 ms, inside the file. Stop follows at once, so it can
        // meet the seek at any stage.
        played.player.SetPosition_n64p(1000 * round + 500);
        played.player.Stop();
        EXPECT_FALSE(played.player.Playing_b8p());
        // Play has to work even if Stop cut the seek short, and Close then comes without a Stop
        // before it.
        ASSERT_TRUE(played.player.Play());
        played.player.Close();
        EXPECT_FALSE(played.player.Opened_b8p());
    }
}

}  // namespace
}  // namespace mediaengine
