// The engine's sound on real files and SDL's disk driver, which writes the
// mixed device stream to a file: what the device is asked for, the tone's
// frequency and volume, silence at other speeds, the wait for the picture,
// the pause at the end and the restart at a seek's target. SDL picks its
// driver once per process, so each case that listens runs in a child with
// the disk driver while the others keep the dummy one.
#include "players/media/engine/audio_decoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "players/media/engine/tests/engine_test_support.h"
#include "testsupport/row_name.h"

namespace mediaengine {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSoundChildMark = "MEDIA_ENGINE_SOUND_CHILD";

bool inSoundChild() { return std::getenv(kSoundChildMark) != nullptr; }

std::filesystem::path playedFile() { return std::getenv("SDL_DISKAUDIOFILE"); }

std::string currentCase() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// Runs the current case again in a child whose SDL writes its sound to a file.
void listenInChild() {
    testsupport::ScratchDir dir;
    const std::vector<std::pair<const char*, std::string>> environment = {
        {kSoundChildMark, "1"},
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", (dir.path() / "played.raw").string()},
    };
    for (const auto& [name, value] : environment) ::setenv(name, value.c_str(), 1);
    const auto child = platform::spawnProcess(platform::currentExecutablePath(), {"--gtest_filter=" + currentCase()});
    ::unsetenv(kSoundChildMark);
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(child) << platform::errorText(child.error);
    const auto code = platform::waitForChildExit(child.pid, 120s);
    if (!code) platform::endProcess(child.pid, 2s);
    ASSERT_TRUE(code) << "the child did not end in time";
    EXPECT_EQ(*code, 0) << "the child's case failed: its output is above";
}

#define LISTEN_IN_CHILD()   \
    if (!inSoundChild()) {  \
        listenInChild();    \
        return;             \
    }

// Own fixtures, written once per process by the ffmpeg command.
std::filesystem::path soundFixture(const std::string& name, const std::string& args) {
    static testsupport::ScratchDir dir;
    const auto path = dir.path() / name;
    if (std::filesystem::exists(path)) return path;
    const std::string command =
        "timeout 60 ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// 1 kHz at an eighth of full scale, 48 kHz stereo.
std::filesystem::path tone48k() {
    return soundFixture("tone48k.wav",
                        "-f lavfi -i \"aevalsrc=0.125*sin(2*PI*1000*t)|0.125*sin(2*PI*1000*t):s=48000:d=2\" "
                        "-c:a pcm_s16le");
}
std::filesystem::path tone8k() {
    return soundFixture("tone8k.wav", "-f lavfi -i sine=frequency=500:sample_rate=8000 -t 1 -c:a pcm_s16le");
}
// 440 Hz up to 2.8 s, then 880 Hz: a seek to 3 s starts the demuxer in the
// 440 Hz part, so sound from before the target shows.
std::filesystem::path twoTones() {
    return soundFixture("two_tones_2800.wav",
                        "-f lavfi -i \"aevalsrc=0.125*sin(2*PI*t*if(lt(t\\,2.8)\\,440\\,880)):s=48000:d=4\" "
                        "-c:a pcm_s16le");
}
// Six channels, each its own tone, in FFmpeg's default 5.1 order.
std::filesystem::path surround() {
    return soundFixture(
        "surround.wav",
        "-f lavfi -i \"aevalsrc=0.125*sin(2*PI*300*t)|0.125*sin(2*PI*400*t)|0.125*sin(2*PI*500*t)|"
        "0.125*sin(2*PI*600*t)|0.125*sin(2*PI*700*t)|0.125*sin(2*PI*800*t):s=48000:d=2:c=5.1\" -c:a pcm_s16le");
}

struct Rig {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader{ctrl};
    TAudioDecoder audio{ctrl};
    test::StatusRecorder statuses;

    Rig() { ctrl.SetOnPlayStatus(std::ref(statuses)); }
    ~Rig() {
        audio.Close();
        reader.Close();
    }
    bool open(const std::filesystem::path& file) { return reader.Open(file.c_str()) && audio.Open(&reader); }
    bool start() { return reader.Start() && audio.Start(); }
    uint64_t playedBytes() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(playedFile(), ec);
        return ec ? 0 : size;
    }
    bool waitPlayed(uint64_t bytes) const {
        return testsupport::waitFor([&] { return playedBytes() >= bytes; }, test::kDeadline);
    }
};

std::vector<int16_t> readPlayed(uint64_t fromByte = 0) {
    std::ifstream in(playedFile(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples;
    for (size_t i = size_t(fromByte & ~uint64_t{1}); i + 1 < bytes.size(); i += 2) {
        int16_t s = 0;
        std::memcpy(&s, bytes.data() + i, 2);
        samples.push_back(s);
    }
    return samples;
}

// One channel of interleaved samples.
std::vector<int16_t> channel(const std::vector<int16_t>& samples, int channels, int which) {
    std::vector<int16_t> out;
    for (size_t i = size_t(which); i < samples.size(); i += size_t(channels)) out.push_back(samples[i]);
    return out;
}

int peakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int{v}));
    return peak;
}

// Frequency from the rising zero crossings over the sounding part.
double frequencyOf(const std::vector<int16_t>& s, int rate) {
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    return crossings < 2 ? 0 : double(crossings - 1) * rate / double(last - first);
}

struct SamplesRow {
    const char* name;
    int32_t frequency;
    uint16_t samples;
};
class DeviceBuffer : public ::testing::TestWithParam<SamplesRow> {};

TEST_P(DeviceBuffer, IsTheLargestPowerOfTwoNotAboveAThirtiethOfASecond) {
    EXPECT_EQ(TAudioDecoder::WantedSamples(GetParam().frequency), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, DeviceBuffer,
                         ::testing::Values(SamplesRow{"Rate48000", 48000, 1024}, SamplesRow{"Rate8000", 8000, 512},
                                           SamplesRow{"Rate44100", 44100, 1024},
                                           SamplesRow{"Rate96000", 96000, 2048},
                                           SamplesRow{"LargestFor1024", 61439, 1024},
                                           SamplesRow{"SmallestFor2048", 61440, 2048},
                                           SamplesRow{"BelowTheFloor", 15359, 512},
                                           SamplesRow{"SmallestFor1024", 30720, 1024},
                                           SamplesRow{"Zero", 0, 512}, SamplesRow{"Negative", -1, 512},
                                           SamplesRow{"Largest", INT_MAX, 32768}),
                         testsupport::RowName{});

struct LayoutRow {
    const char* name;
    uint64_t frameLayout;
    int32_t channels;
    uint64_t taken;
};
class InputLayout : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(InputLayout, FollowsTheFrameOrItsCount) {
    EXPECT_EQ(TAudioDecoder::InputLayout(GetParam().frameLayout, GetParam().channels), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InputLayout,
    // FFmpeg's default for six channels is 5.1 with back speakers.
    ::testing::Values(LayoutRow{"NoneStereo", 0, 2, AV_CH_LAYOUT_STEREO},
                      LayoutRow{"NoneSix", 0, 6, AV_CH_LAYOUT_5POINT1_BACK},
                      LayoutRow{"NoneMono", 0, 1, AV_CH_LAYOUT_MONO},
                      LayoutRow{"DefaultSix", AV_CH_LAYOUT_5POINT1_BACK, 6, AV_CH_LAYOUT_5POINT1_BACK},
                      LayoutRow{"SideSixIsSixPointZero", AV_CH_LAYOUT_5POINT1, 6, AV_CH_LAYOUT_6POINT0},
                      LayoutRow{"HexagonalIsSixPointZero", AV_CH_LAYOUT_HEXAGONAL, 6, AV_CH_LAYOUT_6POINT0},
                      LayoutRow{"DownmixStereoKept", AV_CH_LAYOUT_STEREO_DOWNMIX, 2, AV_CH_LAYOUT_STEREO_DOWNMIX},
                      LayoutRow{"OtherFiveKept", AV_CH_LAYOUT_5POINT0_BACK, 5, AV_CH_LAYOUT_5POINT0_BACK},
                      LayoutRow{"OtherSevenKept", AV_CH_LAYOUT_7POINT0, 7, AV_CH_LAYOUT_7POINT0}),
    testsupport::RowName{});

TEST(AudioDecoder, OpensOnlyOnAReaderWithSound) {
    Rig rig;
    EXPECT_FALSE(rig.audio.Open(nullptr));
    EXPECT_FALSE(rig.audio.Open(&rig.reader));  // nothing open
    ASSERT_TRUE(rig.reader.Open(test::fixture(playertest::Fixture::VideoOnly).c_str()));
    EXPECT_FALSE(rig.audio.Open(&rig.reader));
    EXPECT_FALSE(rig.audio.Start());
    rig.reader.Close();
    ASSERT_TRUE(rig.open(test::fixture(playertest::Fixture::AudioOnly)));
    EXPECT_FALSE(rig.audio.Open(&rig.reader));  // a second open
    EXPECT_TRUE(rig.audio.Opened_b8p());
    EXPECT_EQ(rig.audio.Audio_SampleRate_n32p(), 44100);
}

struct AskRow {
    const char* name;
    std::filesystem::path (*file)();
    int32_t rate;
    uint16_t samples;
};
class DeviceAsked : public ::testing::TestWithParam<AskRow> {};

TEST_P(DeviceAsked, WithTheStreamsRateAndItsBuffer) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(GetParam().file()));
    EXPECT_EQ(rig.audio.Audio_SampleRate_n32p(), GetParam().rate);
    EXPECT_EQ(rig.audio.Audio_Samples_n32p(), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, DeviceAsked,
                         ::testing::Values(AskRow{"Rate48000", tone48k, 48000, 1024},
                                           AskRow{"Rate8000", tone8k, 8000, 512}),
                         testsupport::RowName{});

struct ToneRow {
    const char* name;
    uint8_t volume;
    int8_t speed;
    int minPeak, maxPeak;  // the tone's own peak is 4096
};
class Tone : public ::testing::TestWithParam<ToneRow> {};

TEST_P(Tone, KeepsItsFrequencyAtTheVolume) {
    LISTEN_IN_CHILD();
    const ToneRow& row = GetParam();
    Rig rig;
    ASSERT_TRUE(rig.open(tone48k()));
    ASSERT_EQ(rig.audio.Audio_Channels_n32p(), 2);
    ASSERT_TRUE(rig.start());
    rig.ctrl.AudioVolume_u8m = row.volume;
    rig.ctrl.PlaySpeed_e8m = row.speed;
    // Half a second of the device stream, 4 bytes a sample frame.
    ASSERT_TRUE(rig.waitPlayed(48000 * 4));
    if (row.speed != kSpeedNormal) {
        EXPECT_EQ(rig.audio.BufferedBytes_u64p(), 0u);
    }
    rig.audio.Stop();
    const auto left = channel(readPlayed(), 2, 0);
    // The first buffers may predate the volume: judge from the second one on.
    const std::vector<int16_t> judged(left.begin() + std::min<size_t>(left.size(), 2048), left.end());
    EXPECT_GE(peakOf(judged), row.minPeak);
    EXPECT_LE(peakOf(judged), row.maxPeak);
    if (row.minPeak > 0) {
        EXPECT_NEAR(frequencyOf(judged, 48000), 1000.0, 10.0);
        EXPECT_NEAR(frequencyOf(channel(readPlayed(), 2, 1), 48000), 1000.0, 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, Tone,
                         ::testing::Values(ToneRow{"Full", 128, kSpeedNormal, 3900, 4300},
                                           ToneRow{"Half", 64, kSpeedNormal, 1900, 2200},
                                           ToneRow{"AboveFullIsFull", 255, kSpeedNormal, 3900, 4300},
                                           ToneRow{"Zero", 0, kSpeedNormal, 0, 0},
                                           ToneRow{"Double", 128, kSpeedDouble, 0, 0},
                                           ToneRow{"HalfSpeed", 128, kSpeedHalf, 0, 0},
                                           ToneRow{"Quarter", 128, kSpeedQuarter, 0, 0}),
                         testsupport::RowName{});

TEST(AudioDecoderSound, SurroundComesOutInTheDevicesChannelsWithItsEnergy) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(surround()));
    const int channels = rig.audio.Audio_Channels_n32p();
    ASSERT_GE(channels, 1);
    rig.ctrl.AudioVolume_u8m = 128;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitPlayed(uint64_t(48000) * 2 * uint64_t(channels)));  // a second
    rig.audio.Stop();
    const auto played = readPlayed();
    const size_t frames = played.size() / size_t(channels);
    // Over the 10 ms that sound: on a loaded machine the reader may fall
    // behind and the device plays silence in between.
    double squares = 0;
    size_t judged = 0;
    for (size_t at = 0; at + 480 <= frames; at += 480) {
        int peak = 0;
        for (size_t i = at * size_t(channels); i < (at + 480) * size_t(channels); ++i)
            peak = std::max(peak, std::abs(int{played[i]}));
        if (peak < 1000) continue;
        for (size_t i = at * size_t(channels); i < (at + 480) * size_t(channels); ++i)
            squares += double(played[i]) * played[i];
        judged += 480;
    }
    ASSERT_GT(judged, 48000u / 2);  // half of it sounded at least
    const double energy = squares / double(judged);
    for (int ch = 0; ch < channels && channels == 6; ++ch)
        EXPECT_NEAR(frequencyOf(channel(played, channels, ch), 48000), 300.0 + 100 * ch, 5.0) << "channel " << ch;
    // Six tones of 4096 peak: 6 x 4096² / 2 in all.
    EXPECT_NEAR(energy, 6 * 4096.0 * 4096.0 / 2, 6 * 4096.0 * 4096.0 / 2 * 0.1);
}

TEST(AudioDecoderSound, WaitsForAPictureThatStands) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(tone48k()));
    rig.ctrl.PicWidth_n32m = 320;  // as a video decoder sets it
    rig.ctrl.PicHeight_n32m = 240;
    rig.ctrl.AudioVolume_u8m = 128;
    ASSERT_TRUE(rig.start());
    rig.ctrl.Current_pts_Video_n64m = 0;  // the picture is held at 0
    ASSERT_TRUE(rig.waitPlayed(48000 * 4));  // a second of the device stream
    const int64_t heldAt = rig.ctrl.Current_pts_Audio_n64m;
    EXPECT_GT(heldAt, TAudioDecoder::kAheadOfPictureMs);
    EXPECT_LE(heldAt, 160 + 2 * 22);  // at most a buffer past the limit
    const uint64_t mark = rig.playedBytes();
    ASSERT_TRUE(rig.waitPlayed(mark + 48000));  // a quarter second more
    EXPECT_EQ(peakOf(readPlayed(mark)), 0);
    rig.ctrl.Current_pts_Video_n64m = 1000;  // the picture goes on
    EXPECT_TRUE(testsupport::waitFor([&] { return rig.ctrl.Current_pts_Audio_n64m > 1100; }, test::kDeadline));
}

TEST(AudioDecoderSound, APauseSilencesAKeptRunningDevice) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(tone48k()));
    rig.ctrl.AudioVolume_u8m = 128;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitPlayed(48000));
    rig.ctrl.Paused_b8m = true;
    const uint64_t mark = rig.playedBytes() + 16384;  // what was on its way
    ASSERT_TRUE(rig.waitPlayed(mark + 48000));
    EXPECT_EQ(peakOf(readPlayed(mark)), 0);
    EXPECT_EQ(ff().sdl2.SDL_GetAudioDeviceStatus_fm(rig.audio.AudioID_u32p()), SDL_AUDIO_PLAYING);
    rig.ctrl.Paused_b8m = false;
    const uint64_t resumed = rig.playedBytes() + 16384;
    ASSERT_TRUE(rig.waitPlayed(resumed + 48000));
    EXPECT_GT(peakOf(readPlayed(resumed)), 3900);
}

TEST(AudioDecoderSound, PausesTheDeviceAtTheEnd) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(tone8k()));
    ASSERT_TRUE(rig.start());
    const auto& sdl = ff().sdl2;
    ASSERT_TRUE(sdl.SDL_GetAudioDeviceStatus_fm);
    EXPECT_EQ(sdl.SDL_GetAudioDeviceStatus_fm(rig.audio.AudioID_u32p()), SDL_AUDIO_PLAYING);
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return sdl.SDL_GetAudioDeviceStatus_fm(rig.audio.AudioID_u32p()) == SDL_AUDIO_PAUSED; },
        test::kDeadline));
    EXPECT_TRUE(rig.reader.ReadCompleted_b8p());
}

TEST(AudioDecoderSound, ASeekRestartsAtItsTargetWithNothingStale) {
    LISTEN_IN_CHILD();
    Rig rig;
    ASSERT_TRUE(rig.open(twoTones()));
    rig.ctrl.AudioVolume_u8m = 128;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitPlayed(48000));  // the 440 Hz part sounds
    rig.reader.SetSeekToPos_n64p(3000);
    ASSERT_TRUE(rig.statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
    // What was mixed before the seek and not yet in the file: the driver's
    // write buffer and a device buffer on its way.
    const uint64_t mark = rig.playedBytes() + 16384;
    const int channels = rig.audio.Audio_Channels_n32p();
    ASSERT_TRUE(rig.waitPlayed(mark + uint64_t(48000) * 2 * uint64_t(channels) / 2));
    EXPECT_GE(rig.ctrl.Current_pts_Audio_n64m, 3000 - 22);
    rig.audio.Stop();
    const auto after = channel(readPlayed(mark - mark % uint64_t(2 * channels)), channels, 0);
    // Every 10 ms that sounds is the 880 Hz part.
    int sounding = 0;
    for (size_t at = 0; at + 480 <= after.size(); at += 480) {
        const std::vector<int16_t> window(after.begin() + long(at), after.begin() + long(at + 480));
        if (peakOf(window) < 1000) continue;
        ++sounding;
        EXPECT_NEAR(frequencyOf(window, 48000), 880.0, 120.0) << "at sample " << at;
    }
    EXPECT_GT(sounding, 20);
}

}  // namespace
}  // namespace mediaengine
