#pragma once
// What the engine's tests share: SDL's dummy sound driver (set before the
// binding first loads SDL), the fixtures in a scratch folder, and a recorder
// of the engine's status events.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "testsupport/player_fixtures.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace mediaengine::test {

// A test that reads what was played sets its own driver before this runs.
inline const bool kSoundDriverChosen = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// Fixtures are written once per test binary: ffmpeg is slow under load.
inline std::filesystem::path fixture(playertest::Fixture which) {
    static testsupport::ScratchDir dir;
    static std::mutex lock;
    static std::map<playertest::Fixture, std::filesystem::path> made;
    std::lock_guard guard(lock);
    auto found = made.find(which);
    if (found == made.end())
        found = made.emplace(which, playertest::makeFixture(dir.path(), which)).first;
    return found->second;
}

class StatusRecorder {
public:
    void operator()(void*, int32_t status) {
        std::lock_guard lock(mutex_);
        statuses_.push_back(status);
    }
    int count(int32_t status) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (int32_t s : statuses_)
            n += s == status;
        return n;
    }
    bool waitFor(int32_t status, int atLeast, std::chrono::milliseconds timeout) const {
        return testsupport::waitFor([&] { return count(status) >= atLeast; }, timeout);
    }

private:
    mutable std::mutex mutex_;  // guards statuses_
    std::vector<int32_t> statuses_;
};

// Room for the engine's threads on a loaded machine under the sanitizers.
constexpr std::chrono::milliseconds kDeadline{15000};

}  // namespace mediaengine::test
