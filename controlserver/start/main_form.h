#pragma once
// The control server's hidden main form: it holds the caption the host finds
// the server by and drives, from its one-second timer, the heartbeat or login
// to the host, and from its stretch timer the re-mapping of the preview
// pictures onto the wall, on the main thread. It also restarts and ends the
// server.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/log.h"
#include "platform/presence.h"

namespace csrv {

class TMainForm : public QObject {
public:
    struct Links {
        std::function<bool()> hostLinkExists;   // TQDMX_MessageManager exists
        std::function<bool()> hostLoggedIn;     // Logined_b8p
        std::function<void()> heartToHost;      // Heart_QDMX
        // The encoder's StretchDesktopMap_Main, StretchDesktopMap_Sub and StretchRangeMap.
        std::function<void()> stretchMain, stretchSub, stretchRanges;
        // Before a restart: the single-instance mark goes, so the new instance can take it.
        std::function<void()> releaseInstance;
    };

    explicit TMainForm(Links links, uint32_t timerMs = 1000);

    // Takes the caption "KWX_QDMX_BXOG"; false when another holds it.
    bool ShowObjectCaption();
    void EnableTimers();

    // Starts a new instance of the own executable with ";Restart;", which ends
    // this one. Safe from any thread (runs on the form's thread).
    void Restart();
    // Ends the process at once with exit code 0. Safe from any thread.
    [[noreturn]] static void TerminateApplication();

    // The encoder side arms it when the wall changed; it fires once.
    void ArmStretchDesktopTimer();
    bool StretchPending() const { return StretchDesktopTag_n32m.load() != 0; }

    int32_t TimeCount_n32p() const { return TimeCount_n32m; }
    void TimerTimer();

private:
    void StretchDesktopTimer_tcTimer();
    void restartNow();

    Links links_;
    platform::Log log_{"mainform"};
    int32_t TimeCount_n32m = 0;
    QTimer Timer_;
    QTimer StretchDesktopTimer_tc;
    std::atomic<int32_t> StretchDesktopTag_n32m{0};  // 1 while a re-map is pending
    std::optional<platform::WindowPresence> caption_;
};

}  // namespace csrv
