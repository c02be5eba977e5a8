#include "controlserver/wall/qdmx_check_online.h"

#include <algorithm>
#include <exception>

#include "platform/clock.h"
#include "platform/thread.h"

namespace csrv {
namespace {
constexpr int kWindowMissesToEnd = 2;
constexpr int kMutexTries = 3;
constexpr uint32_t kMutexTryPauseMs = 200;
}  // namespace

TThread_CheckOnlineManager::TThread_CheckOnlineManager(Links links, uint32_t periodMs)
    : links_(std::move(links)), periodMs_(periodMs) {
    thread_ = std::thread([this] { Execute(); });
}

TThread_CheckOnlineManager::~TThread_CheckOnlineManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool TThread_CheckOnlineManager::sleepFor(uint32_t ms) { return platform::SleepUnless(stop_, ms); }

// The host's mutex may be between two holders for a moment (a host restarting
// itself), so one miss is not yet its end.
bool TThread_CheckOnlineManager::mutexSeen() {
    for (int i = 0; i < kMutexTries; ++i) {
        if (links_.hostMutexPresent && links_.hostMutexPresent()) return true;
        if (i + 1 < kMutexTries && !sleepFor(kMutexTryPauseMs)) return true;
    }
    return false;
}

bool TThread_CheckOnlineManager::Pass() {
    const bool window = links_.hostWindowPresent && links_.hostWindowPresent();
    windowMisses_ = window ? 0 : windowMisses_ + 1;
    if (windowMisses_ >= kWindowMissesToEnd) {
        log_.warn("the host's window is gone; ending the control server");
        if (links_.terminateServer) links_.terminateServer();
        return false;
    }
    if (!mutexSeen()) {
        log_.warn("the host's mutex is gone; ending the control server");
        if (links_.terminateServer) links_.terminateServer();
        return false;
    }
    if (links_.checkPlayers) links_.checkPlayers();
    return true;
}

void TThread_CheckOnlineManager::Execute() {
    platform::nameCurrentThread("csrv-watchdog");
    while (sleepFor(periodMs_)) {
        try {
            if (!Pass()) windowMisses_ = 0;
        } catch (const std::exception& e) {
            log_.warnEvery(std::chrono::seconds(30), "pass failed: %s", e.what());
        } catch (...) {
            log_.warnEvery(std::chrono::seconds(30), "pass failed");
        }
    }
}

}  // namespace csrv
