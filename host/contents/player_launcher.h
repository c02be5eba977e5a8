#pragma once
// Starts the host's player programs and ends them again. Every proxy starts its
// program here: the program lies beside the host (Bin/Ruqo/clipdeck,
// Bin/HApp/pictureplayer ...), takes its ';'-joined command line as one
// argument and runs in its own folder. The pid is kept, so a proxy ends the
// child it started and never a process some window handle or caption points
// at (any local program could claim those). A child told to quit gets a grace
// to end on its own; the reaper, a main-thread timer, ends it after that.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace contents {

// One child this host started: its pid and the kernel's start time, which tell
// it apart from a later process that got the same pid.
struct RStartedChild {
    int pid = 0;
    uint64_t startTime = 0;
    explicit operator bool() const { return pid > 0; }
};

class TPlayerLauncher : public QObject {
public:
    struct Settings {
        std::filesystem::path hostDir;  // programs are named relative to it
        std::chrono::milliseconds grace{2000};
    };
    explicit TPlayerLauncher(Settings settings);
    ~TPlayerLauncher() override;  // ends the children still in their grace
    TPlayerLauncher(const TPlayerLauncher&) = delete;
    TPlayerLauncher& operator=(const TPlayerLauncher&) = delete;

    std::filesystem::path programPath(std::string_view relative) const;
    // Starts the program (relative to the host's folder) with commandLine as its
    // one argument; an empty child (logged) when it did not start.
    RStartedChild start(std::string_view relative, const std::string& commandLine);
    // Once the child has had its quit messages: it gets the grace to end, then it
    // is ended. A child that is gone already, or a pid now used by another
    // process, is left alone. Main thread.
    void endAfterGrace(const RStartedChild& child);
    // Whether the child still runs (and is the one that was started).
    static bool isRunning(const RStartedChild& child);
    // How many children still wait out their grace.
    size_t pendingEnds() const { return pending_.size(); }

    // The user value a proxy gives its player, which the player's heartbeats
    // echo: a fresh 32-bit number per proxy start, never 0.
    uint32_t nextUserToken();

private:
    struct PendingEnd {
        RStartedChild child;
        std::chrono::steady_clock::time_point deadline;
    };
    void reap();

    const Settings settings_;
    std::vector<PendingEnd> pending_;
    QTimer reaper_;
    uint32_t lastToken_ = 0;
};

}  // namespace contents
