// The renderer over the real reader and decoder, drawing into a recording
// presenter on a tick the test drives: pacing, catch-up, target sizes, lost
// handles and the resize hand-shake.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/render_timing.h"
#include "players/media/engine/tests/engine_test_support.h"
#include "players/media/engine/tests/recording_presenter.h"
#include "players/media/engine/video_decoder.h"
#include "players/media/engine/video_renderer.h"
#include "testsupport/row_name.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace mediaengine {
namespace {

using playertest::Fixture;
using test::Drawn;
using namespace std::chrono_literals;

// Times are in milliseconds. lagMs is the part of the video's delay to be made up at once, 0 when
// there is nothing to correct.
struct CatchUpRow {
    const char* name;
    int64_t audioMs, videoMs, frameMs, lagMs;
};

class CatchUp : public ::testing::TestWithParam<CatchUpRow> {};

TEST_P(CatchUp, PullsVideoTowardsSound) {
    const CatchUpRow row = GetParam();
    EXPECT_EQ(catchUpLagMs(row.audioMs, row.videoMs, row.frameMs), row.lagMs);
}

// More than two frames behind, the expected lag is a quarter of the gap: 100 / 4 = 25. Between one
// and two frames it is a sixteenth, rounded down: 60 / 16 = 3, and exactly two frames still takes
// this smaller share, 80 / 16 = 5. One frame or less, video ahead, or an audio time of -1 gives 0.
// The last row checks that a huge gap does not overflow.
INSTANTIATE_TEST_SUITE_P(Rows, CatchUp, ::testing::Values(
    CatchUpRow{"HundredBehind", 1100, 1000, 40, 25},
    CatchUpRow{"SixtyBehind", 1060, 1000, 40, 3},
    CatchUpRow{"TwoFramesBehindExactly", 1080, 1000, 40, 5},
    CatchUpRow{"OneFrameBehindExactly", 1040, 1000, 40, 0},
    CatchUpRow{"Ahead", 900, 1000, 40, 0},
    CatchUpRow{"NoSoundYet", -1, 1000, 40, 0},
    CatchUpRow{"FarBehind", INT64_MAX / 2, 0, 40, INT64_MAX / 8}),
    testsupport::RowName());

// An empty control or window stands for a size that could not be had; coded is the picture's own
// size and the upper bound for the target.
struct TargetRow {
    const char* name;
    platform::WindowSize zoom;
    std::optional<platform::WindowSize> control, window;
    platform::WindowSize coded, target;
};

class Target : public ::testing::TestWithParam<TargetRow> {};

TEST_P(Target, EvenClientSizeNeverEnlarged) {
    const TargetRow row = GetParam();
    EXPECT_EQ(renderTargetSize(row.zoom, row.control, row.window, row.coded), row.target);
}

// Odd sizes are rounded down to even ones, 801x601 to 800x600, and the picture is fitted to that
// size without keeping its proportions. A 1x1 window would round down to nothing, so it falls back
// to the coded size, as negative sizes do.
INSTANTIATE_TEST_SUITE_P(Rows, Target, ::testing::Values(
    TargetRow{"HdInOddWindow", {}, {}, platform::WindowSize{801, 601}, {1920, 1080}, {800, 600}},
    TargetRow{"SmallVideoStays", {}, {}, platform::WindowSize{801, 601}, {640, 360}, {640, 360}},
    TargetRow{"ControlBeforeWindow", {}, platform::WindowSize{401, 301}, platform::WindowSize{801, 601},
              {1920, 1080}, {400, 300}},
    TargetRow{"ZoomWithoutWindow", {192, 128}, {}, {}, {1920, 1080}, {192, 128}},
    TargetRow{"NoSizeTakesCoded", {}, {}, {}, {1280, 720}, {1280, 720}},
    TargetRow{"OnePixelWindowTakesCoded", {}, {}, platform::WindowSize{1, 1}, {1280, 720}, {1280, 720}},
    TargetRow{"NegativeWindowTakesCoded", {}, {}, platform::WindowSize{-5, INT32_MIN}, {320, 240}, {320, 240}}),
    testsupport::RowName());

// The renderer's clock: moved by the test one ms at a time, each step only
// after the render thread has run whole passes at the tick before.
struct ManualTick {
    // Atomic because the test moves it while the render thread reads it. The limit in the pacing
    // test counts from this same start value.
    std::atomic<uint64_t> now{1'000'000};
    uint64_t operator()() const { return now.load(); }
};

// Whole playback chain on a manual clock. Declaration order matters: the renderer is built from
// tick, shared and ctrl, and reader and decoder keep references to ctrl, so these have to come
// first.
struct Rig {
    explicit Rig(Fixture fixture, uint64_t window = 7) {
        // Draws are stamped with the same clock that paces the renderer, which makes the gaps
        // between stamps exact numbers instead of measured times.
        shared->tick = [this] { return tick(); };
        ctrl.PlayWND_uim = window;
        path = test::fixture(fixture).string();
        opened = reader.Open(path.c_str()) && decoder.Open(&reader);
        ctrl.SetOnPlayStatus(std::ref(statuses));
    }
    // The threads are stopped before anything is closed, because they work on the reader and the
    // decoder until then.
    ~Rig() { stop(); decoder.Close(); reader.Close(); }
    bool start() { return reader.Start() && decoder.Start() && renderer.Start(&reader, &decoder); }
    void stop() { reader.Stop(); decoder.Stop(); renderer.Stop(true); }

    // One ms on, once a frame is ready to be shown and the thread has run a
    // whole pass at the current tick.
    bool step() {
        // A drained decoder or a seek under way also counts as ready. Otherwise the steps after
        // the last picture would wait for a frame that never comes and run into the deadline.
        if (!testsupport::waitFor([&] { return decoder.DecodedCount_n32p() > 0 || decoder.Drained_b8p() ||
                                               reader.DoSeeking_b8p(); }, test::kDeadline))
            return false;
        // The count may be read in the middle of a pass, so the first increase can belong to a
        // pass that began before this step. The second one proves a pass that ran from start to
        // end at the current tick.
        const uint64_t passes = renderer.PassCount_u64p();
        if (!testsupport::waitFor([&] { return renderer.PassCount_u64p() >= passes + 2; }, test::kDeadline))
            return false;
        ++tick.now;
        return true;
    }
    std::vector<Drawn> drawn() {
        std::lock_guard lock(shared->lock);
        return shared->drawn;
    }

    ManualTick tick;
    std::shared_ptr<test::RecordingPresenter::Shared> shared = std::make_shared<test::RecordingPresenter::Shared>();
    std::string path;
    TPlayerCtrlParam ctrl;
    test::StatusRecorder statuses;
    TAVF_Reader reader{ctrl};
    TVideoDecoder decoder{ctrl};
    TVideoRenderer renderer{ctrl, std::make_unique<test::RecordingPresenter>(shared), std::ref(tick)};
    bool opened = false;
};

// soundAheadMs is how far the sound is kept ahead of the video; left empty, the test does not
// touch the audio time.
struct PaceRow {
    const char* name;
    int8_t speed;
    std::optional<int64_t> soundAheadMs;
    uint64_t intervalMs;
};

class Pacing : public ::testing::TestWithParam<PaceRow> {};

TEST_P(Pacing, ShowsFramesAtTheirScaledInterval) {
    const PaceRow row = GetParam();
    Rig rig(Fixture::VideoOnly);
    ASSERT_TRUE(rig.opened);
    rig.ctrl.PlaySpeed_e8m = row.speed;
    ASSERT_TRUE(rig.start());
    const size_t wanted = 5;
    while (rig.drawn().size() < wanted) {
        // Set again before each step, so the gap to the sound stays the same while the video time
        // moves on.
        if (row.soundAheadMs)
            rig.ctrl.Current_pts_Audio_n64m = rig.ctrl.Current_pts_Video_n64m + *row.soundAheadMs;
        ASSERT_TRUE(rig.step());
        // Twenty times the expected running time, for example 20 * 5 * 39 = 3900 ticks at normal
        // speed, so a stalled renderer ends the test instead of looping forever.
        ASSERT_LT(rig.tick.now, 1'000'000u + 20 * wanted * row.intervalMs) << "frames stopped coming";
    }
    const auto drawn = rig.drawn();
    for (size_t i = 1; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].tick - drawn[i - 1].tick, row.intervalMs) << "frame " << i;
}

// The base step is 39 ticks: 39 / 2 = 19 and 39 / 4 = 9 when faster, 78 and 156 when slower. At
// normal speed the catch-up lag comes off it, 39 - 25 = 14 and 39 - 3 = 36. At double speed the
// sound 100 ms ahead changes nothing, so 19 stays.
INSTANTIATE_TEST_SUITE_P(Rows, Pacing, ::testing::Values(
    PaceRow{"Normal", 0, {}, 39},
    PaceRow{"Double", 2, {}, 19},
    PaceRow{"FourTimes", 4, {}, 9},
    PaceRow{"Half", -2, {}, 78},
    PaceRow{"Quarter", -4, {}, 156},
    PaceRow{"HundredBehindSound", 0, 100, 14},
    PaceRow{"SixtyBehindSound", 0, 60, 36},
    PaceRow{"BehindSoundAtDouble", 2, 100, 19}),
    testsupport::RowName());

TEST(Renderer, ScalesToEvenClientSizeForEventAndPresenter) {
    Rig rig(Fixture::VideoOnly);
    ASSERT_TRUE(rig.opened);
    {
        // Set before Start, so even the first picture has to be scaled for the odd client size.
        std::lock_guard lock(rig.shared->lock);
        rig.shared->client = {201, 151};
    }
    std::mutex lock;
    std::vector<platform::WindowSize> events;
    rig.ctrl.SetOnRenderFrame([&](void*, const AVFrame* frame) {
        std::lock_guard guard(lock);
        events.push_back({frame->width, frame->height});
    });
    ASSERT_TRUE(rig.start());
    while (rig.drawn().size() < 2)
        ASSERT_TRUE(rig.step());
    for (const Drawn& d : rig.drawn())
        EXPECT_EQ((platform::WindowSize{d.width, d.height}), (platform::WindowSize{200, 150}));
    std::lock_guard guard(lock);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), (platform::WindowSize{200, 150}));
}

TEST(Renderer, FailedDrawReopensAndPlaysOn) {
    Rig rig(Fixture::VideoOnly);
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.start());
    while (rig.drawn().size() < 2)
        ASSERT_TRUE(rig.step());
    {
        std::lock_guard lock(rig.shared->lock);
        // The presenter records nothing for a failed draw, so reaching four drawn pictures takes a
        // second handle that works.
        rig.shared->failNextDraws = 1;
    }
    while (rig.drawn().size() < 4)
        ASSERT_TRUE(rig.step());
    std::lock_guard lock(rig.shared->lock);
    ASSERT_EQ(rig.shared->opened.size(), 2u);
    EXPECT_EQ(rig.shared->drawn.back().handle, rig.shared->opened.back());
    EXPECT_EQ(rig.shared->open.size(), 1u);  // the failed handle was closed
}

TEST(Renderer, ResizedClientReopensBeforeNextPicture) {
    Rig rig(Fixture::VideoOnly);
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.start());
    while (rig.drawn().size() < 1)
        ASSERT_TRUE(rig.step());
    {
        std::lock_guard lock(rig.shared->lock);
        // The presenter compares this with the size stored at open and refuses each draw on the
        // old handle, so further pictures are recorded only after a reopen.
        rig.shared->client = {300, 200};
    }
    while (rig.drawn().size() < 3)
        ASSERT_TRUE(rig.step());
    const auto drawn = rig.drawn();
    EXPECT_EQ(drawn.back().width, 300);
    EXPECT_EQ(drawn.back().height, 200);
}

TEST(Renderer, ResetReturnsWhilePausedAndDrawsNothingUntilLifted) {
    Rig rig(Fixture::VideoOnly);
    ASSERT_TRUE(rig.opened);
    ASSERT_TRUE(rig.start());
    while (rig.drawn().size() < 1)
        ASSERT_TRUE(rig.step());
    rig.ctrl.Paused_b8m = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return rig.renderer.Pausing_b8p(); }, test::kDeadline));
    // Called with the render thread already resting in its pause; the test hangs here if Reset
    // needs that thread to be playing.
    rig.renderer.Reset(true);
    rig.ctrl.Paused_b8m = false;
    const size_t drawnBefore = rig.drawn().size();
    // A hundred ticks are more than two picture intervals of 39, so a renderer that ignored the
    // reset would have drawn by now.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.drawn().size(), drawnBefore);
    rig.renderer.Reset(false);
    while (rig.drawn().size() < drawnBefore + 1)
        ASSERT_TRUE(rig.step());
    std::lock_guard lock(rig.shared->lock);
    EXPECT_EQ(rig.shared->opened.size(), 2u);
    EXPECT_EQ(rig.shared->drawn.back().handle, rig.shared->opened.back());
}

TEST(Renderer, ReportsEndOnceTheDecoderIsDrained) {
    Rig rig(Fixture::BFrames2);
    ASSERT_TRUE(rig.opened);
    // At 9 ticks a picture the 25 pictures take some 225 steps instead of almost a thousand.
    rig.ctrl.PlaySpeed_e8m = kSpeedFourTimes;
    ASSERT_TRUE(rig.start());
    while (rig.statuses.count(kPlayStatusEnded) == 0)
        ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.drawn().size(), 25u);
}

TEST(Renderer, HeadlessRunsRenderEventsWithoutPresenter) {
    TPlayerCtrlParam ctrl;
    std::atomic<int> events{0};
    ctrl.SetOnRenderFrame([&](void*, const AVFrame*) { ++events; });
    TAVF_Reader reader{ctrl};
    TVideoDecoder decoder{ctrl};
    // With no presenter and no window, the render event is the only target. No clock is passed
    // either, so nothing here has to step a tick.
    TVideoRenderer renderer{ctrl, nullptr};
    const std::string path = test::fixture(Fixture::VideoOnly).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(decoder.Open(&reader));
    ASSERT_TRUE(reader.Start() && decoder.Start() && renderer.Start(&reader, &decoder));
    EXPECT_TRUE(testsupport::waitFor([&] { return events >= 3; }, test::kDeadline));
    reader.Stop();
    decoder.Stop();
    renderer.Stop();
}

TEST(Renderer, RefusesStartWithoutTarget) {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader{ctrl};
    TVideoDecoder decoder{ctrl};
    TVideoRenderer renderer{ctrl, nullptr};
    // Neither a window nor a render event is set, so there is nowhere to draw. The refused starts
    // must leave the renderer able to start, as the third call shows; a window number is enough
    // for that, even without a presenter.
    EXPECT_FALSE(renderer.Start(&reader, &decoder));
    ctrl.PlayWND_uim = 5;
    EXPECT_FALSE(renderer.Start(nullptr, &decoder));
    EXPECT_TRUE(renderer.Start(&reader, &decoder));
    EXPECT_FALSE(renderer.Start(&reader, &decoder));
}

}  // namespace
}  // namespace mediaengine
