#pragma once
// The ways a player the host started can end while it shows something, and
// one walk through them that every player's table uses: each start is seen
// playing, is then ended the row's way, is not reported as playing while it is
// away, and the host comes back with the next start until its tries run out.
// The rig says what it sees through the probe; the walk sends the signals,
// and a stand-in ends by itself (exit code 3) once its end sign is there.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

enum class PlayerEnding { Killed, EndsByItself, StopsAnswering };

// The stand-in's text names the reason the host logged.
// The file in its own folder that tells the stand-in with that pid to end by itself.
inline std::filesystem::path endSign(const std::filesystem::path& folder, int pid) {
    return folder / ("end." + std::to_string(pid));
}
inline void askToEnd(const std::filesystem::path& folder, int pid) { std::ofstream(endSign(folder, pid)) << "3\n"; }

inline const char* endingReason(PlayerEnding e) {
    switch (e) {
        case PlayerEnding::Killed: return "signal 9";
        case PlayerEnding::EndsByItself: return "exit code 3";
        case PlayerEnding::StopsAnswering: return "stopped answering";
    }
    return "";
}

struct PlayerEndingsProbe {
    // Waits for condition while the rig's messages are delivered.
    std::function<bool(const std::function<bool()>& condition, std::chrono::milliseconds timeout)> wait;
    std::function<int()> playerPid;         // the current player's pid, 0 while none
    std::function<bool()> shows;            // the viewer shows the player's content
    std::function<bool()> reportedPlaying;  // what the viewer tells consoles (212, 473)
    std::function<bool()> givenUp;          // no try left: the stand-in is up
    std::function<void(int pid)> stopped;   // optional: the rig hears no more of pid
    std::function<void(int pid)> endByItself;  // asks that stand-in to end with code 3
};

// The pids of the starts seen playing, in order; at most tries of them.
inline std::vector<int> walkPlayerEndings(PlayerEnding ending, const PlayerEndingsProbe& p, size_t tries = 4) {
    using namespace std::chrono_literals;
    std::vector<int> seen;
    const auto isNew = [&](int pid) { return pid > 0 && std::find(seen.begin(), seen.end(), pid) == seen.end(); };
    for (;;) {
        int next = 0;
        const bool ok = p.wait([&] {
            const int pid = p.playerPid();
            if (isNew(pid) && p.shows()) next = pid;
            if (!next && !p.shows() && !p.givenUp()) {
                EXPECT_FALSE(p.reportedPlaying()) << "reported playing while nothing plays";
            }
            return next != 0 || p.givenUp();
        }, 30s);
        EXPECT_TRUE(ok) << "neither a next start playing nor given up after " << seen.size();
        if (!next) break;
        seen.push_back(next);
        if (seen.size() > tries) {
            ADD_FAILURE() << "more starts than the host's tries";
            break;
        }
        EXPECT_TRUE(p.reportedPlaying()) << "start " << seen.size() << " plays but is not reported";
        if (ending == PlayerEnding::Killed) { EXPECT_EQ(::kill(next, SIGKILL), 0); }
        if (ending == PlayerEnding::EndsByItself) { p.endByItself(next); }
        if (ending == PlayerEnding::StopsAnswering) {
            EXPECT_EQ(::kill(next, SIGSTOP), 0);
            if (p.stopped) p.stopped(next);
        }
        EXPECT_TRUE(p.wait([&] { return !p.shows(); }, 30s)) << "start " << seen.size() << " still shown";
        EXPECT_FALSE(p.reportedPlaying()) << "start " << seen.size() << " ended but still reported playing";
    }
    return seen;
}

}  // namespace testsupport
