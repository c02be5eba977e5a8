#pragma once
// Media files for the player's tests, written by the ffmpeg command into the
// test's scratch folder, and a recorder for the player's callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "libs/mediabridge/mediabridge.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace playertest {

enum class Fixture {
    Missing,      // no such file
    Text,         // not media at all
    ZeroH264,     // taken for raw H.264 by its name, but holds no picture
    AudioOnly,    // a tone, no pictures
    VideoAudio,   // 320x240 test picture at 25 fps for 2 s with a 440 Hz tone
    VideoOnly,    // the same picture without sound
    ShortSound,   // the same picture with a tone that stops after 0.5 s
    H264,         // 1 s of H.264 (the codec hardware decoding is for)
    Red444,       // solid red, planar YUV 4:4:4
    RedRgb,       // solid red, packed RGB
    Red420,       // solid red, planar YUV 4:2:0
};

inline std::string ffmpegArgs(Fixture fixture) {
    const std::string picture = "-f lavfi -i testsrc=size=320x240:rate=25 ";
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100 ";
    // Closed groups of 25: the key frame at 1 s is the first picture shown from it.
    const std::string mpeg4 = "-c:v mpeg4 -bf 2 -g 25 -flags +cgop -sc_threshold 1000000000 -q:v 4 ";
    const std::string red = "-f lavfi -i color=c=red:size=64x48:rate=25 -t 1 ";
    switch (fixture) {
        case Fixture::AudioOnly: return tone + "-t 1 -c:a pcm_s16le";
        case Fixture::VideoAudio: return picture + tone + mpeg4 + "-t 2 -c:a aac";
        case Fixture::VideoOnly: return picture + mpeg4 + "-t 2";
        case Fixture::ShortSound:
            return picture + "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 " + mpeg4 +
                   "-t 2 -c:a aac";
        case Fixture::H264: return picture + "-t 1 -c:v libx264 -preset ultrafast";
        case Fixture::Red444: return red + "-c:v ffv1 -pix_fmt yuv444p";
        case Fixture::RedRgb: return red + "-c:v rawvideo -pix_fmt rgb24 -f nut";
        case Fixture::Red420: return red + "-c:v ffv1 -pix_fmt yuv420p";
        default: return {};
    }
}

inline const char* fileName(Fixture fixture) {
    switch (fixture) {
        case Fixture::Missing: return "missing.mp4";
        case Fixture::Text: return "notes.txt";
        case Fixture::ZeroH264: return "zeros.h264";
        case Fixture::AudioOnly: return "tone.wav";
        case Fixture::VideoAudio: return "picture_tone.mp4";
        case Fixture::VideoOnly: return "picture.mp4";
        case Fixture::ShortSound: return "picture_short_tone.mp4";
        case Fixture::H264: return "picture_h264.mp4";
        case Fixture::Red444: return "red444.mkv";
        case Fixture::RedRgb: return "red_rgb.nut";
        case Fixture::Red420: return "red420.mkv";
    }
    return "unknown";
}

// Writes the fixture into dir; its path (also for Missing, which is not written).
inline std::filesystem::path makeFixture(const std::filesystem::path& dir, Fixture fixture) {
    const auto path = dir / fileName(fixture);
    switch (fixture) {
        case Fixture::Missing: return path;
        case Fixture::Text: std::ofstream(path) << "a shopping list, not a film\n"; return path;
        case Fixture::ZeroH264: std::ofstream(path) << std::string(3000, '\0'); return path;
        default: break;
    }
    const std::string command = "timeout 60 ffmpeg -hide_banner -loglevel error -nostdin -y " +
                                ffmpegArgs(fixture) + " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(path)) << command;
    return path;
}

struct Frame {
    int64_t ptsMs;
    int32_t width;
    int32_t height;
    int32_t format;
    std::chrono::steady_clock::time_point at;
    uint8_t centre[3];  // the first three planes' samples at the picture's centre
};

struct Status {
    int32_t status;
    size_t framesBefore;  // how many frames had come when it came
};

// Collects what the player's threads report.
class Recorder {
public:
    static void onFrame(int64_t, uint8_t** planes, int32_t* lineSizes, int32_t width, int32_t height,
                        int32_t format, int64_t ptsMs, void* user) {
        Frame frame{ptsMs, width, height, format, std::chrono::steady_clock::now(), {}};
        // Planar 4:2:0 pictures halve the chroma planes; the others keep them full.
        const int shift = format == 0 ? 1 : 0;
        for (int i = 0; i < 3 && planes[i]; ++i) {
            const int s = i == 0 ? 0 : shift;
            frame.centre[i] = planes[i][(height / 2 >> s) * lineSizes[i] + (width / 2 >> s)];
        }
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard lock(self->mutex_);
        self->frames_.push_back(frame);
    }

    static void onStatus(int64_t, int32_t status, void* user) {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard lock(self->mutex_);
        self->statuses_.push_back({status, self->frames_.size()});
    }

    std::vector<Frame> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    size_t frameCount() const {
        std::lock_guard lock(mutex_);
        return frames_.size();
    }
    std::vector<Status> statuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    int count(int32_t status) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Status& s : statuses_) n += s.status == status;
        return n;
    }
    bool waitForStatus(int32_t status, std::chrono::milliseconds timeout) const {
        return testsupport::waitFor([&] { return count(status) > 0; }, timeout);
    }
    bool waitForFrames(size_t n, std::chrono::milliseconds timeout) const {
        return testsupport::waitFor([&] { return frameCount() >= n; }, timeout);
    }

private:
    mutable std::mutex mutex_;  // guards frames_ and statuses_
    std::vector<Frame> frames_;
    std::vector<Status> statuses_;
};

// A player with the recorder's callbacks, closed when the test ends. SDL's
// dummy driver stands in for a sound card (its disk driver when the test
// reads what was played).
class TestPlayer {
public:
    explicit TestPlayer(Recorder& recorder, const char* audioDriver = "dummy") {
        ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
        handle = Player_Create(&recorder);
        EXPECT_NE(handle, 0);
        Player_SetDataCallback(handle, &Recorder::onFrame);
        Player_SetStatusCallback(handle, &Recorder::onStatus);
    }
    ~TestPlayer() { Player_Close(handle); }
    TestPlayer(const TestPlayer&) = delete;
    TestPlayer& operator=(const TestPlayer&) = delete;

    int64_t handle = 0;
};

// Room for a 2 s file on a loaded machine under the sanitizers.
constexpr std::chrono::milliseconds kPlayThrough{20000};

}  // namespace playertest
