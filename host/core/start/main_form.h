#pragma once
// The host's hidden main window. Its caption "KWX_QDMX" is how every other
// program finds the host; every cross-thread and cross-process request reaches
// it as a window message. It drives the watchdog ping, the scheduled restart
// and the deferred frees with its timers, and starts and restarts the control
// server.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

#include "common/config/local_basic_info.h"
#include "common/base/missing_hooks.h"
#include "common/base/rect.h"
#include "host/core/start/outside_messages.h"
#include "host/core/devices/pointer_idle.h"
#include "platform/messages.h"
#include "platform/presence.h"

class TThread_FreeObject_Manager;
class TCOMControler;

class TMainForm : public QObject {
public:
    struct Settings {
        std::filesystem::path hostDir;  // the host executable's folder
        std::string caption = "KWX_QDMX";
        std::string watchdogCaption = "KWXwallwatch_MainForm";
        std::string controlServerCaption = "KWX_QDMX_BXOG";
        int watchdogPingMs = 1000;      // Timer1
        int deferredFreeMs = 500;       // Timer4
        std::function<common::RAutoRestartInfo()> restartPlan;  // read on every Timer2 tick
        std::chrono::system_clock::time_point startedAt = std::chrono::system_clock::now();
        int32_t comScreen = -1;         // [COM] SCREEN: the serial port of screen power, -1 none
        int sharerFreeDelayMs = 10000;  // retired shared-desktop objects live this long after 3030
        // The wall PC's pointer in desktop pixels; unset: no idle-pointer count.
        std::function<common::TPoint()> pointerPosition;
        bool monitorLogo = false;       // [CONTROLVALUE] MONITORLOGO: Timer3 runs once at start-up
        int monitorLogoMs = 3000;       // Timer3
    };
    // What the main window asks of the rest of the host; each later part wires its own.
    struct Hooks {
        std::function<void(platform::MessageEvent&)> viewerCommand;  // 2124
        // The last changes of the wall go to disk before anything is stopped.
        std::function<void()> saveWorkState;
        std::function<void()> beforeShutdown;   // stops what must stop before the process ends
        std::function<void(bool closing)> applicationClosing;
        // Case cycling and every preview stop once the peers can no longer be told.
        std::function<void()> stopCasesAndPreviews;
        // 3026: the viewers are laid again on the new work area and the peers told.
        std::function<void()> workAreaReset;
        std::function<void()> hideActiveViewerSign;  // the pointer stayed still for more than 10 s
        // Each watchdog tick: shared desktops in editing count a still pointer.
        std::function<void(bool pointerStill)> countSharerIdle;
        // Ends the process at the end of shut-down (tests record it instead).
        std::function<void(int code)> endProcess = [](int code) { std::_Exit(code); };
    };

    TMainForm(Settings settings, Hooks hooks, TThread_FreeObject_Manager* freeManager, TCOMControler* com);
    ~TMainForm() override;

    // Claims the caption once; called again (after a language change) it
    // keeps the name it holds. False when another program holds the caption.
    bool ShowObjectCaption();
    void EnableTimers();
    bool ExecuteControlServer();
    // Teaches the pointer overlay the cursor shapes (starting it when it is not
    // running); false when it could not be told.
    bool InitCursor(uint8_t cursorSize);
    bool Startup_Screen();
    bool Shutdown_Screen();
    void SetFreeManager(TThread_FreeObject_Manager* manager) { freeManager_ = manager; }
    platform::MessageTable& messages() { return table_; }
    int controlServerStarts() const { return controlServerStarts_; }
    size_t retiredCount() const { return retired_.size(); }
    // What other processes sent the caption: refused by the gate, or by the presence (another user).
    const OutsideMessageGate& outsideMessages() const { return outsideGate_; }
    const platform::WindowPresence* presence() const { return presence_ ? &*presence_ : nullptr; }
    bool monitorLogoTimerActive() const { return Timer3_.isActive(); }
    // The monitor logos are kept empty: these exist for Timer3 and do nothing.
    void ShowMonitorLogo() {}
    void HideMonitorLogo() {}

protected:
    bool event(QEvent* e) override;

private:
    void routeMessages();
    void onWatchdogTick();
    void onRestartTick();
    void onShutdown(int64_t wParam, int64_t lParam);
    void onRestartControlServer();
    void freeRetired();
    // main_form_wall.cpp: what the main window does to the wall (3026, the
    // idle pointer, Timer3).
    void wireWallParts();
    void countIdlePointer();

    const Settings settings_;
    Hooks hooks_;
    TThread_FreeObject_Manager* freeManager_;
    TCOMControler* com_;
    platform::MessageTable table_{"main-form"};
    OutsideMessageGate outsideGate_;  // before presence_: its receiver thread asks the gate
    std::optional<platform::WindowPresence> presence_;
    QTimer Timer1_;
    QTimer Timer2_;
    QTimer Timer3_;
    QTimer Timer4_;
    std::optional<PointerIdle> idle_;  // Timer1's idle-pointer count
    MissingHooks unwired_{"main-form"};
    int controlServerStarts_ = 0;
    // Shared-desktop objects that a worker may still hold (3030), with the tick of their retirement.
    struct Retired {
        std::unique_ptr<QObject> object;
        uint64_t sinceMs;
    };
    std::vector<Retired> retired_;
};
