// Playback and capture through SDL's disk audio driver: what is played lands
// in a file, what is captured comes from one; no sound device is needed.
#include "common/base/wave_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Values run from 1 to 2000 and are never 0, so silence cannot pass for tone. They repeat after
// 2000 samples; index 55 gives 2035 % 2000 + 1 = 36.
std::vector<int16_t> tone(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i * 37) % 2000 + 1);
    return s;
}

std::vector<int16_t> samplesIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // An odd last byte is dropped by the division.
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

class DiskAudio : public ::testing::Test {
protected:
    // SDL reads these variables when its audio starts, so they must be set before a test opens a
    // device.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", (dir_.path() / "out.raw").c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILEIN", (dir_.path() / "in.raw").c_str(), 1);
    }
    testsupport::ScratchDir dir_;
};

TEST_F(DiskAudio, PlayedSamplesReachTheDeviceInOrder) {
    const auto sent = tone(4000);
    {
        TWaveOut out;
        ASSERT_TRUE(out.Open({8000, 1}));
        ASSERT_TRUE(out.Write(sent));
        // Closing with samples still queued could lose the tail that the search below needs.
        ASSERT_TRUE(testsupport::waitFor([&] { return out.Queued() == 0; }, 10s));
        out.Close();
        EXPECT_FALSE(out.Write(sent)) << "a closed device takes nothing";
    }
    const auto played = samplesIn(dir_.path() / "out.raw");
    // Searched for, not compared from the start, because the device may write silence around the
    // tone.
    const auto at = std::search(played.begin(), played.end(), sent.begin(), sent.end());
    EXPECT_NE(at, played.end()) << "the samples are not in the device's output";
}

TEST_F(DiskAudio, CapturedSamplesReachTheHandler) {
    const auto recorded = tone(8000);
    std::ofstream(dir_.path() / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()), static_cast<std::streamsize>(recorded.size() * 2));
    // Declared before the capture device and so destroyed after it: an early return from a failed
    // assertion leaves the handler's targets alive.
    std::mutex mutex;
    std::vector<int16_t> got;
    TWaveIn in;
    ASSERT_TRUE(in.Open({8000, 1}, [&](std::span<const int16_t> s) {
        std::lock_guard lock(mutex);
        got.insert(got.end(), s.begin(), s.end());
    }));
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lock(mutex);
        return got.size() >= 2048;
    }, 10s));
    // Closed before the lock is taken; holding the mutex while Close waits for a running handler
    // would deadlock.
    in.Close();
    std::lock_guard lock(mutex);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 2048, recorded.begin()));
}

}  // namespace
