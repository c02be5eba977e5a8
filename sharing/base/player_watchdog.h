#pragma once
// A player ends itself when the host is gone: about once a second it looks for
// the host's window and probes the host's single-instance mutex, and the loss
// of either ends the process. Each player keeps its own counts and interval.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace sharing {

struct WatchdogCounts {
    int windowTries = 2;                         // looks for the window, at once one after another
    int mutexTries = 3;                          // probes of the mutex ...
    std::chrono::milliseconds mutexPause{200};   // ... this far apart
    std::chrono::milliseconds interval{1000};    // between two checks
};

enum class EHostPresence { Present, WindowGone, MutexGone };

// One check, the window first; a try succeeds when the name exists. Returns
// Present early when stop is raised during the mutex pauses.
EHostPresence checkHostPresence(const WatchdogCounts& counts, const std::atomic<bool>& stop);

// Ends this process at once with exit code 0, without any clean-up: the
// players' state lives in the host, and a clean-up could hang on a dead peer.
[[noreturn]] void TerminateApplication();

// Checks in a thread of its own until destroyed; the first loss calls onHostGone
// (by default TerminateApplication) once and ends the checks.
class TPlayerWatchdog {
public:
    using HostGone = std::function<void(EHostPresence)>;
    explicit TPlayerWatchdog(WatchdogCounts counts, HostGone onHostGone = {});
    // Stops the checks and joins the thread (within one mutex pause).
    ~TPlayerWatchdog();
    TPlayerWatchdog(const TPlayerWatchdog&) = delete;
    TPlayerWatchdog& operator=(const TPlayerWatchdog&) = delete;

private:
    void run();

    const WatchdogCounts counts_;
    const HostGone onHostGone_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace sharing
