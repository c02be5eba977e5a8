#pragma once
// The control server's watchdog: it lives only beside a running host. Every
// period it looks for the host's window and mutex and ends the server when
// the host is gone, and it drops players whose window closed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/log.h"

namespace csrv {

class TThread_CheckOnlineManager {
public:
    struct Links {
        std::function<bool()> hostWindowPresent;
        std::function<bool()> hostMutexPresent;
        std::function<void()> terminateServer;
        std::function<void()> checkPlayers;  // TQDMX_MessageManager::CheckOnline_Player
    };
    TThread_CheckOnlineManager(Links links, uint32_t periodMs);
    // Stops the thread (within one sleep slice) and waits for it.
    ~TThread_CheckOnlineManager();
    TThread_CheckOnlineManager(const TThread_CheckOnlineManager&) = delete;
    TThread_CheckOnlineManager& operator=(const TThread_CheckOnlineManager&) = delete;

    // One pass; true while the host is there.
    bool Pass();

private:
    void Execute();
    bool sleepFor(uint32_t ms);  // false when asked to stop
    bool mutexSeen();

    Links links_;
    const uint32_t periodMs_;
    platform::Log log_{"watchdog"};
    int windowMisses_ = 0;  // the thread's own
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace csrv
