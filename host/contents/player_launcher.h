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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/player_exit.h"

namespace viewers {
class TWindowViewer;
class ViewerContent;
}  // namespace viewers

namespace contents {

// One child this host started: its pid and the kernel's start time, which tell
// it apart from a later process that got the same pid.
struct RStartedChild {
    int pid = 0;
    uint64_t startTime = 0;
    explicit operator bool() const { return pid > 0; }
};

// What the host does about a player that ends or stops answering while it
// should be showing something: the same request again after each pause in
// turn, then it gives up.
struct RestartPolicy {
    std::vector<std::chrono::milliseconds> pauses{std::chrono::seconds(1), std::chrono::seconds(2),
                                                  std::chrono::seconds(4)};
    // Once a player was heard from, this long without a heartbeat (they come
    // every 5 s) and it counts as hung: it is ended and started again.
    std::chrono::milliseconds silence{std::chrono::seconds(20)};
    // A player that ran this long since its last restart has all its tries again.
    std::chrono::milliseconds settled{std::chrono::seconds(60)};
    std::chrono::milliseconds look{std::chrono::milliseconds(200)};
};

class TPlayerLauncher : public QObject {
public:
    struct Settings {
        std::filesystem::path hostDir;  // programs are named relative to it
        std::chrono::milliseconds grace{2000};
        RestartPolicy restart{};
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
    // process, is left alone. gone runs once it no longer runs. Main thread.
    void endAfterGrace(const RStartedChild& child, std::function<void()> gone = {});
    // Whether the child still runs (and is the one that was started).
    static bool isRunning(const RStartedChild& child);
    // How many children still wait out their grace.
    size_t pendingEnds() const { return pending_.size(); }
    const RestartPolicy& restartPolicy() const { return settings_.restart; }

    // The user value a proxy gives its player, which the player's heartbeats
    // echo: a fresh 32-bit number per proxy start, never 0.
    uint32_t nextUserToken();

private:
    struct PendingEnd {
        RStartedChild child;
        std::chrono::steady_clock::time_point deadline;
        std::function<void()> gone;
    };
    void reap();

    const Settings settings_;
    std::vector<PendingEnd> pending_;
    QTimer reaper_;
    uint32_t lastToken_ = 0;
};

// Keeps one proxy's player showing its request: it notices the child's end
// (logging its exit code or signal) and a player that stopped answering
// (ended by pid), starts the same request again after each of the policy's
// pauses, and gives up after the last. Every proxy keeps its player through
// one of these. The hooks run on the main thread from the keeper's timer; a
// hook may not destroy the keeper (the viewer's stand-in is shown later).
// What a keeper tells about its player: lost (nothing shows until it is
// back), back (the restarted player was heard from), given up (no try left).
struct KeeperReports {
    std::function<void(const std::string& why)> lost;
    std::function<void()> back;
    std::function<void(const std::string& why)> gaveUp;
};
// The reports told, as coming from content, to the viewer that viewer()
// names at the time (none: untold).
KeeperReports reportsToViewer(std::function<viewers::TWindowViewer*()> viewer, const viewers::ViewerContent* content);

class TPlayerKeeper {
public:
    struct Hooks {
        std::string name;                             // for the log: "clipdeck of viewer 3"
        std::string cannotShow;                       // the reason when the player says it cannot show the request
        std::function<RStartedChild()> restart;       // the same request; empty: not started
        std::function<void(const std::string& why)> lost;     // nothing shows until it is back
        std::function<void()> back;                   // the restarted player was heard from
        std::function<void(const std::string& why)> gaveUp;   // no try is left
        // false: a program that sends no heartbeats (a docked program); it is
        // back as soon as it started again and is never taken for hung.
        bool answers = true;
    };
    TPlayerKeeper(const TPlayerLauncher* launcher, Hooks hooks);
    TPlayerKeeper(const TPlayerLauncher* launcher, Hooks hooks, KeeperReports reports)
        : TPlayerKeeper(launcher, withReports(std::move(hooks), std::move(reports))) {}
    ~TPlayerKeeper();
    TPlayerKeeper(const TPlayerKeeper&) = delete;
    TPlayerKeeper& operator=(const TPlayerKeeper&) = delete;

    // The proxy started child for its request (its first start).
    void watch(const RStartedChild& child);
    // A heartbeat or any other word of the player.
    void heard();
    // The proxy ends its player on purpose: nothing is watched any more.
    void release();

    bool watching() const { return child_ || restarting_; }
    bool restarting() const { return restarting_; }
    bool gaveUp() const { return gaveUp_; }
    size_t restarts() const { return restarts_; }
    const RStartedChild& child() const { return child_; }

private:
    static Hooks withReports(Hooks hooks, KeeperReports reports) {
        hooks.lost = std::move(reports.lost);
        hooks.back = std::move(reports.back);
        hooks.gaveUp = std::move(reports.gaveUp);
        return hooks;
    }
    void look();
    void ended(const std::string& why, bool final);
    void tryAgain();

    Hooks hooks_;
    RestartPolicy policy_;
    QTimer timer_;
    RStartedChild child_;
    bool everHeard_ = false;
    bool restarting_ = false;  // between a loss and the restarted player's first word
    bool gaveUp_ = false;
    size_t tries_ = 0;      // since the player last settled
    size_t restarts_ = 0;   // all of this keeper's
    std::chrono::steady_clock::time_point lastHeard_{}, startedAt_{}, nextTry_{};
};

}  // namespace contents
