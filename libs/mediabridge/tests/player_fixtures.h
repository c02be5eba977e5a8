#pragma once
// A recorder for the media library player's callbacks, over the shared media
// fixtures.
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
#include "testsupport/player_fixtures.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace playertest {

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
