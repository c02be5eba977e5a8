// The reader on real files: which streams it takes, its frame rate, the seek
// hand-shake with the demuxer and the queue limits of the read thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "players/media/engine/tests/engine_test_support.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/row_name.h"

namespace mediaengine {
namespace {

using playertest::Fixture;
using namespace std::chrono_literals;

// Checks TAVF_Reader alone, without the player or real decoders. One table opens files and
// compares the chosen streams and timing; another seeks and looks at where the demuxer was sent
// and which packet comes first. The remaining tests cover a process without sound, seeks while
// paused or before Start, and the limits of the packet queues. The order is Open, Start, then
// waiting on the read thread's state; since no decoder runs, the tests take and free packets
// themselves where the queue has to move.
struct OpenRow {
    const char* name;
    Fixture fixture;
    bool opens;
    bool video;
    bool audio;
    int32_t fps;
    // Whole milliseconds per frame: 1000 / 25 gives 40, and 1000 / 29 gives 34 with the rest
    // dropped.
    int32_t frameMs;
};

class ReaderOpen : public ::testing::TestWithParam<OpenRow> {};

TEST_P(ReaderOpen, ChoosesStreamsAndFrameRate) {
    const OpenRow row = GetParam();
    // Without a working sound driver the reader takes no audio stream, and the rows with sound
    // would fail for the wrong reason.
    ASSERT_TRUE(ff().sdl2.AudioEnable_b8p());
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(row.fixture).string();
    ASSERT_EQ(reader.Open(path.c_str()), row.opens) << path;
    EXPECT_EQ(reader.Opened_b8p(), row.opens);
    EXPECT_EQ(reader.VideoIndex_n32p() >= 0, row.video);
    EXPECT_EQ(reader.AudioIndex_n32p() >= 0, row.audio);
    EXPECT_EQ(reader.Video_Streams_prp() != nullptr, row.video);
    EXPECT_EQ(reader.Audio_Decoder_prp() != nullptr, row.audio);
    EXPECT_EQ(reader.FrameRate_n32p(), row.fps);
    EXPECT_EQ(reader.VideoFrameTimes_n32p(), row.frameMs);
    EXPECT_EQ(reader.TotalTime_n64p() > 0, row.opens);
    EXPECT_EQ(reader.Video_TimeBase_f64p() > 0.0, row.video);
}

// Rows without a picture, and those that fail to open, still expect 25 and 40: these are the
// reader's defaults, so code that divides by the rate never meets a zero.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderOpen, ::testing::Values(
    OpenRow{"VideoAudio", Fixture::VideoAudio, true, true, true, 25, 40},
    OpenRow{"AudioOnly", Fixture::AudioOnly, true, false, true, 25, 40},
    OpenRow{"VideoOnly", Fixture::VideoOnly, true, true, false, 25, 40},
    OpenRow{"Ntsc", Fixture::Ntsc, true, true, false, 29, 34},
    OpenRow{"BFrames", Fixture::BFrames2, true, true, false, 25, 40},
    OpenRow{"NonAsciiName", Fixture::NonAscii, true, true, true, 25, 40},
    OpenRow{"Missing", Fixture::Missing, false, false, false, 25, 40},
    OpenRow{"NotMedia", Fixture::Text, false, false, false, 25, 40},
    OpenRow{"Truncated", Fixture::Truncated, false, false, false, 25, 40}),
    testsupport::RowName());

// SDL picks its sound driver once per process, so the case without sound
// runs in a child of this test program.
constexpr const char* kNoSoundChild = "MEDIA_ENGINE_NO_SOUND_CHILD";

TEST(ReaderWithoutSound, ChildTakesNoAudioStream) {
    // In a normal run the variable is not set and this test skips itself; only the parent test
    // below sets it.
    if (!std::getenv(kNoSoundChild))
        GTEST_SKIP() << "runs as the child of ReaderWithoutSound.TakesPictureOnly";
    // Confirms that the unknown driver name took effect before anything is concluded from it.
    ASSERT_FALSE(ff().sdl2.AudioEnable_b8p());
    TPlayerCtrlParam ctrl;
    TAVF_Reader withPicture(ctrl);
    const std::string both = test::fixture(Fixture::VideoAudio).string();
    ASSERT_TRUE(withPicture.Open(both.c_str()));
    EXPECT_GE(withPicture.VideoIndex_n32p(), 0);
    // The file has sound, but it is left out and the picture still opens.
    EXPECT_EQ(withPicture.AudioIndex_n32p(), -1);
    TAVF_Reader soundOnly(ctrl);
    const std::string tone = test::fixture(Fixture::AudioOnly).string();
    // With the sound left out, this file has no stream to play.
    EXPECT_FALSE(soundOnly.Open(tone.c_str()));
}

// Starts this program again with a driver name SDL doesn't know. The child inherits the
// environment, and the shared test support sets the dummy driver only if none is set, so the bad
// name survives there. The parent puts its own variables back right after the spawn, before any
// check can leave the test.
TEST(ReaderWithoutSound, TakesPictureOnly) {
    ::setenv(kNoSoundChild, "1", 1);
    ::setenv("SDL_AUDIODRIVER", "wall_no_such_driver", 1);
    const auto child = platform::spawnProcess(platform::currentExecutablePath(),
                                              {"--gtest_filter=ReaderWithoutSound.ChildTakesNoAudioStream"});
    ::unsetenv(kNoSoundChild);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(child) << platform::errorText(child.error);
    const auto code = platform::waitForChildExit(child.pid, std::chrono::seconds(60));
    // No exit code within the minute means that the child hangs, so it is ended and doesn't
    // outlive the test.
    if (!code)
        platform::endProcess(child.pid, std::chrono::seconds(2));
    // Comparing with a filled optional fails both for a nonzero code and for a child that never
    // exited.
    EXPECT_EQ(code, std::optional<int>(0));
}

TEST(Reader, RefusesEmptyUrlAndSecondOpen) {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader(ctrl);
    EXPECT_FALSE(reader.Open(""));
    // A null path must be refused just like an empty one.
    EXPECT_FALSE(reader.Open(nullptr));
    const std::string first = test::fixture(Fixture::VideoOnly).string();
    const std::string second = test::fixture(Fixture::AudioOnly).string();
    ASSERT_TRUE(reader.Open(first.c_str()));
    EXPECT_FALSE(reader.Open(second.c_str()));
    EXPECT_EQ(reader.AudioIndex_n32p(), -1);  // still the first file
    reader.Close();
    EXPECT_FALSE(reader.Opened_b8p());
    EXPECT_EQ(reader.FrameRate_n32p(), 25);
    // After Close the reader takes the file that it refused before.
    EXPECT_TRUE(reader.Open(second.c_str()));
}

// The decoders' part of the play: empties the video queue as they would, so
// the read thread keeps reading.
void drainVideo(TAVF_Reader& reader) {
    // A packet that was taken belongs to the caller and has to be freed; null means that the queue
    // is empty.
    while (AVPacket* packet = reader.TakeFirst_VideoPacket())
        TAVF_Reader::Free_Packet(packet);
}

// A seek and the place the demuxer should be sent to. Targets above 1000 ms go back by 500 ms, so
// 1001 becomes 501 and 5000 becomes 4500; 1000 and below are used as they are.
struct SeekRow {
    const char* name;
    int64_t targetMs;
    int64_t demuxerMs;
    Fixture fixture = Fixture::Long;
    int64_t startMs = 0;  // the container's first time: MPEG-TS starts late
};

class ReaderSeek : public ::testing::TestWithParam<SeekRow> {};

TEST_P(ReaderSeek, MovesDemuxerAndResumesAtKeyFrame) {
    const SeekRow row = GetParam();
    TPlayerCtrlParam ctrl;
    test::StatusRecorder statuses;
    // The reference wrapper keeps the events in this recorder; its mutex makes it impossible to
    // copy.
    ctrl.SetOnPlayStatus(std::ref(statuses));
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(row.fixture).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.Start());
    // Makes sure the read thread is running, so the seek interrupts real reading.
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.CanDecode_b8p(); }, test::kDeadline));
    reader.SetSeekToPos_n64p(row.targetMs);
    // No decoder is attached, so the reader must finish the hand-shake without an answer from one.
    ASSERT_TRUE(statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
    EXPECT_EQ(reader.DemuxerSeekMs_n64p(), row.demuxerMs);
    EXPECT_EQ(reader.SeekTarget_n64p(), row.targetMs);
    // The seek must already be closed when its status is reported.
    EXPECT_FALSE(reader.DoSeeking_b8p());
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.PacketCount_Video_n32p() > 0; }, test::kDeadline));
    // Nobody else takes packets, so this is the first one queued after the seek.
    AVPacket* first = reader.TakeFirst_VideoPacket();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags & AV_PKT_FLAG_KEY, AV_PKT_FLAG_KEY);
    // Key frames stand at whole seconds: the first one at or after where the
    // demuxer went. (The TS demuxer lands between key frames, so its first
    // packets are dropped until the next one.)
    EXPECT_GE(first->pts, row.demuxerMs / 1000 * 1000);
    // The first packet must not lie past the target, or the target picture could not be decoded.
    // The start time moves the bound onto the file's clock: 3300 + 1400 gives 4700.
    EXPECT_LE(first->pts, row.targetMs + row.startMs);
    TAVF_Reader::Free_Packet(first);
}

// 1000 and 1001 stand on either side of the point where the step back begins.
INSTANTIATE_TEST_SUITE_P(Targets, ReaderSeek, ::testing::Values(
    SeekRow{"Start", 0, 0},
    SeekRow{"BelowOneSecond", 800, 800},
    SeekRow{"OneSecondExactly", 1000, 1000},
    SeekRow{"JustAboveOneSecond", 1001, 501},
    SeekRow{"FiveSeconds", 5000, 4500},
    SeekRow{"BetweenKeyFramesInTs", 3300, 2800, Fixture::LongTs, 1400}),
    testsupport::RowName());

TEST(Reader, SeekWhilePausedReturnsAndActsOnResume) {
    TPlayerCtrlParam ctrl;
    test::StatusRecorder statuses;
    ctrl.SetOnPlayStatus(std::ref(statuses));
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(Fixture::Long).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.CanDecode_b8p(); }, test::kDeadline));
    ctrl.Paused_b8m = true;
    // The seek must find the read thread already at rest, not about to pause.
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.Pausing_b8p(); }, test::kDeadline));
    reader.SetSeekToPos_n64p(3000);
    // The demuxer moves even during the pause: 3000 less 500.
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.DemuxerSeekMs_n64p() == 2500; }, test::kDeadline));
    // Paused, nothing is read: the seek stays open until the play resumes.
    EXPECT_TRUE(reader.DoSeeking_b8p());
    // The packets read before the seek are gone, and no new ones have come.
    EXPECT_EQ(reader.PacketCount_Video_n32p(), 0);
    EXPECT_EQ(statuses.count(kPlayStatusSeekDone), 0);
    ctrl.Paused_b8m = false;
    EXPECT_TRUE(statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
}

TEST(Reader, LaterSeekSupersedesAndNoThreadMeansNoWait) {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(Fixture::Long).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    // The thread hasn't started, so nobody could answer; both calls must return at once.
    reader.SetSeekToPos_n64p(4000);
    reader.SetSeekToPos_n64p(2000);
    EXPECT_EQ(reader.SeekToPos_n64p(), 2000);
    ASSERT_TRUE(reader.Start());
    // 2000 less 500. Had the first request won, 3500 would appear here.
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.DemuxerSeekMs_n64p() == 1500; }, test::kDeadline));
}

TEST(Reader, AudioQueueStaysShortAtDoubleSpeed) {
    TPlayerCtrlParam ctrl;
    // Set before the start, so that all reading happens at double speed.
    ctrl.PlaySpeed_e8m = kSpeedDouble;
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(Fixture::Long).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.Start());
    int32_t most = 0;
    // The check also does the work: it samples the audio queue and empties the video queue. Left
    // full, the video queue would stop the reader before the end of the file. Nobody takes audio,
    // so the reader alone has to keep that queue short.
    const bool ended = testsupport::waitFor([&] {
        most = std::max(most, reader.PacketCount_Audio_n32p());
        drainVideo(reader);
        return reader.ReadCompleted_b8p();
    }, test::kDeadline);
    EXPECT_TRUE(ended);
    EXPECT_LE(most, 6);
    // Without this, a reader that queued no sound at all would pass the limit above.
    EXPECT_GT(most, 0);
}

TEST(Reader, ReadsAheadNoFurtherThanThirtyPackets) {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader(ctrl);
    const std::string path = test::fixture(Fixture::VideoOnly).string();
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.Start());
    ASSERT_TRUE(testsupport::waitFor([&] { return reader.PacketCount_Video_n32p() >= 30; }, test::kDeadline));
    EXPECT_FALSE(reader.ReadCompleted_b8p());  // 50 packets in the file
    // Nothing is taken from the queue, so reading has to stop exactly at the limit.
    EXPECT_EQ(reader.PacketCount_Video_n32p(), 30);
    reader.Stop();
    // Stop also throws away the packets that were waiting.
    EXPECT_EQ(reader.PacketCount_Video_n32p(), 0);
    EXPECT_FALSE(reader.Reading_b8p());
}

}  // namespace
}  // namespace mediaengine
