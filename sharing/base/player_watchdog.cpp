#include "sharing/base/player_watchdog.h"

#include <unistd.h>

#include <algorithm>

#include "common/config/host_names.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/thread.h"

namespace sharing {
namespace {

const platform::Log gLog("watchdog");

uint32_t milliseconds(std::chrono::milliseconds ms) { return static_cast<uint32_t>(std::max<int64_t>(ms.count(), 0)); }

bool windowFound(const WatchdogCounts& counts) {
    for (int i = 0; i < counts.windowTries; ++i)
        if (platform::isWindowPresent(kHostWindowCaption)) return true;
    return false;
}

// False only when every probe missed the mutex.
bool mutexFound(const WatchdogCounts& counts, const std::atomic<bool>& stop) {
    for (int i = 0; i < counts.mutexTries; ++i) {
        if (i > 0 && !platform::SleepUnless(stop, milliseconds(counts.mutexPause))) return true;
        if (platform::mutexExists(kHostMutexName)) return true;
    }
    return false;
}

}  // namespace

EHostPresence checkHostPresence(const WatchdogCounts& counts, const std::atomic<bool>& stop) {
    if (!windowFound(counts)) return EHostPresence::WindowGone;
    if (!mutexFound(counts, stop)) return EHostPresence::MutexGone;
    return EHostPresence::Present;
}

void TerminateApplication() { ::_exit(0); }

TPlayerWatchdog::TPlayerWatchdog(WatchdogCounts counts, HostGone onHostGone)
    : counts_(counts),
      onHostGone_(onHostGone ? std::move(onHostGone) : HostGone([](EHostPresence) { TerminateApplication(); })),
      thread_([this] { run(); }) {}

TPlayerWatchdog::~TPlayerWatchdog() {
    stop_ = true;
    thread_.join();
}

void TPlayerWatchdog::run() {
    platform::nameCurrentThread("watchdog");
    while (platform::SleepUnless(stop_, milliseconds(counts_.interval))) {
        const EHostPresence presence = checkHostPresence(counts_, stop_);
        if (stop_) return;
        if (presence == EHostPresence::Present) continue;
        gLog.warn("the host's %s is gone: ending", presence == EHostPresence::WindowGone ? "window" : "mutex");
        onHostGone_(presence);
        return;
    }
}

}  // namespace sharing
