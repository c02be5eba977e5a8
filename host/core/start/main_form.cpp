/*
 * Acts as the hub of the host's main window: messages enter through event(), the table filled by
 * routeMessages() picks the handler, and timers drive the watchdog ping, the restart check and the
 * deferred frees. The constructor only wires these; ShowObjectCaption() makes the window known to
 * other programs and EnableTimers() sets the ticks going. A due restart is posted back as a
 * shutdown message, so it ends in the same onShutdown() as a requested one. The retired list has
 * no lock because a handler fills it and a timer empties it, both on this object's thread.
 */
#include "host/core/start/main_form.h"

#include <cstdlib>
#include <cstring>

#include "common/base/arithmetic_function.h"
#include "common/base/free_object_manager.h"
#include "common/config/host_names.h"
#include "common/base/window_messages.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/devices/cursor_teaching.h"
#include "host/core/start/restart_plan.h"
#include "host/core/devices/screen_power.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/log.h"
#include "platform/process.h"

namespace {

platform::Log gLog("main-form");

}  // namespace

TMainForm::TMainForm(Settings settings, Hooks hooks, TThread_FreeObject_Manager* freeManager, TCOMControler* com)
    : settings_(std::move(settings)), hooks_(std::move(hooks)), freeManager_(freeManager), com_(com) {
    routeMessages();
    wireWallParts();
    Timer1_.setInterval(settings_.watchdogPingMs);
    connect(&Timer1_, &QTimer::timeout, this, [this] { onWatchdogTick(); });
    Timer2_.setInterval(5000);  // the first tick comes late, then every half second
    connect(&Timer2_, &QTimer::timeout, this, [this] { onRestartTick(); });
    Timer4_.setInterval(settings_.deferredFreeMs);
    // Players and helpers that end on their own must not stay behind as zombies.
    connect(&Timer4_, &QTimer::timeout, this, [this] {
        freeRetired();
        platform::reapEndedChildren();
    });
}

TMainForm::~TMainForm() = default;

bool TMainForm::ShowObjectCaption() {
    // Every program finds the host by this name, and it never changes with
    // the language: once held it is kept, or the players and the control
    // server would take the host for gone and end.
    if (presence_) return true;
    // A failed claim leaves presence_ empty, so a later call tries again. The lambda runs on the
    // presence's receiver thread and must touch nothing here but the gate.
    presence_ = platform::WindowPresence::claim(settings_.caption, this,
                                                [this](const platform::IncomingMessage& m) { return outsideGate_.admit(m); });
    if (!presence_) gLog.error("the caption \"%s\" is held by another program", settings_.caption.c_str());
    return presence_.has_value();
}

void TMainForm::EnableTimers() {
    Timer1_.start();
    Timer2_.start();
    if (settings_.monitorLogo) Timer3_.start();
    Timer4_.start();
}

void TMainForm::onRestartTick() {
    // Set before the early returns, so the long first wait ends with the first tick whether or not
    // there is a plan.
    Timer2_.setInterval(500);
    if (!settings_.restartPlan) return;
    const auto plan = settings_.restartPlan();
    if (!restartDue(plan, localMoment(settings_.startedAt), localMoment(std::chrono::system_clock::now()))) return;
    // Stopped before the post: the message still waits in the queue, and another tick would find
    // the restart due again and post a second one.
    Timer2_.stop();
    gLog.info("the scheduled restart is due: ending the host and rebooting");
    platform::postMessage(this, kMsgShutdown, kRebootMark, kRebootMark);
}

// Uses an overlay that already runs, or starts one and waits for its window, then has
// teachCursors() post the shapes to it.
bool TMainForm::InitCursor(uint8_t cursorSize) {
    auto overlay = platform::findWindow(kPointerOverlayWindowCaption);
    if (!overlay) {
        const auto program = settings_.hostDir / kPointerOverlayProgram;
        if (!platform::spawnProcess(program, {}, program.parent_path())) {
            gLog.warn("the pointer overlay %s cannot be started: cursors are not taught", program.c_str());
            return false;
        }
        // The wait blocks the calling thread for about 2 s at most, looking every 20 ms. The
        // window is looked for before the clock is read, so one that appears at the very end still
        // counts.
        const uint64_t start = platform::GetTickCount64();
        while (!(overlay = platform::findWindow(kPointerOverlayWindowCaption)) &&
               platform::GetTickCount64() - start < 2000)
            platform::Sleep(20);
        if (!overlay) {
            gLog.warn("the pointer overlay did not show its window: cursors are not taught");
            return false;
        }
    }
    // The posting function holds a reference to the local overlay, so the teacher must not be kept
    // beyond this call.
    const CursorTeacher teacher{platform::cursorNameAtom, [&](int message, int64_t w, int64_t l) {
                                    return platform::postMessage(*overlay, message, w, l);
                                }};
    return teachCursors(teacher, cursorSize);
}

// True means that the command was sent, not that the screen is on; without a serial controller it
// is false. The leading :: picks the free function, as the plain name would find this method.
bool TMainForm::Startup_Screen() {
    return com_ && ::Startup_Screen(*com_, settings_.comScreen) == ScreenPowerResult::Sent;
}

bool TMainForm::Shutdown_Screen() {
    return com_ && ::Shutdown_Screen(*com_, settings_.comScreen) == ScreenPowerResult::Sent;
}

// The table gets each event first; what it does not take, such as Qt's own events, goes on to
// QObject.
bool TMainForm::event(QEvent* e) { return table_.dispatch(e) || QObject::event(e); }

void TMainForm::routeMessages() {
    table_.route(kMsgContentClosed, [](platform::MessageEvent&) {});
    table_.route(kMsgIgnored44030, [](platform::MessageEvent&) {});
    table_.route(kMsgShutdown, [this](platform::MessageEvent& m) { onShutdown(m.wParam(), m.lParam()); });
    table_.route(kMsgWallCommand, [this](platform::MessageEvent& m) {
        // The registered rows come first, so a command that one of them takes never reaches the
        // viewer hook.
        if (runPortDelivery(m)) return;  // a row another part registered with the command port
        if (hooks_.viewerCommand) {
            hooks_.viewerCommand(m);
            return;
        }
        gLog.warnEvery(std::chrono::seconds(10), "a viewer command arrived, but the viewer engine is not here; dropped");
    });
    table_.route(kMsgFreeObject, [](platform::MessageEvent& m) {
        // Any other lParam leaves the object alone: nothing is deleted here.
        if (m.lParam() != 0 && m.lParam() != 1) return;
        delete reinterpret_cast<QObject*>(m.wParam());  // controls die on the main thread
    });
    // Ownership passes to retired_ here, so the sender must not delete the object afterwards. The
    // tick noted now starts its waiting time.
    table_.route(kMsgRetireSharer, [this](platform::MessageEvent& m) {
        if (auto* object = reinterpret_cast<QObject*>(m.wParam()))
            retired_.push_back({std::unique_ptr<QObject>(object), platform::GetTickCount64()});
    });
    table_.route(kMsgRestartControlServer, [this](platform::MessageEvent&) { onRestartControlServer(); });
}

void TMainForm::freeRetired() {
    const uint64_t now = platform::GetTickCount64();
    // An object goes only when its age is above the delay. With 10000 ms and a check every 500 ms,
    // one retired exactly on a tick stays at age 10000 and is freed at about 10500.
    std::erase_if(retired_, [&](Retired& r) {
        // The subtraction is unsigned: a start later than now would wrap to a huge age and free
        // the object at once, so its wait starts anew instead.
        if (r.sinceMs > now) r.sinceMs = now;
        return now - r.sinceMs > static_cast<uint64_t>(settings_.sharerFreeDelayMs);
    });
}

void TMainForm::onWatchdogTick() {
    // The window is looked up at every tick, so a watchdog that starts later or restarts is pinged
    // too.
    if (const auto watchdog = platform::findWindow(settings_.watchdogCaption))
        platform::postMessage(*watchdog, kMsgWatchdogAlive, 0, 0);
    countIdlePointer();
}

bool TMainForm::ExecuteControlServer() {
    const auto program = settings_.hostDir / kControlServerProgram;
    const auto started = platform::spawnProcess(program, {}, program.parent_path());
    if (!started) {
        gLog.error("cannot start the control server %s: %s", program.c_str(), std::strerror(started.error));
        return false;
    }
    // Counted only after a successful start, as is the note to the free manager, which may be
    // null.
    ++controlServerStarts_;
    gLog.info("control server started as process %d", started.pid);
    if (freeManager_) freeManager_->NoteControlServerStarted();
    return true;
}

void TMainForm::onRestartControlServer() {
    // The old server is ended only if its window is found; a new one is started either way, so
    // this also serves when the server has already gone.
    if (platform::isWindowPresent(settings_.controlServerCaption))
        TArithmeticFunction::TerminateApplication(settings_.controlServerCaption);
    ExecuteControlServer();
}

// The order matters: the wall's state is saved while everything still stands, the watchdog is
// told, and only then are cases and previews stopped. Hooks that are not wired are skipped, except
// endProcess, which must be set.
void TMainForm::onShutdown(int64_t wParam, int64_t lParam) {
    Timer1_.stop();
    if (hooks_.saveWorkState) hooks_.saveWorkState();
    if (hooks_.beforeShutdown) hooks_.beforeShutdown();
    // The lParam of -1 sets this last message apart from the regular ping, which carries 0. Timer1
    // is already stopped, so no ping follows it.
    if (const auto watchdog = platform::findWindow(settings_.watchdogCaption))
        platform::postMessage(*watchdog, kMsgWatchdogAlive, 0, -1);
    if (hooks_.stopCasesAndPreviews) hooks_.stopCasesAndPreviews();
    if (hooks_.applicationClosing) hooks_.applicationClosing(true);
    // Both arguments must carry the mark: (-10000, -10000) reboots, while (-10000, 0) only ends
    // the host.
    if (wParam == kRebootMark && lParam == kRebootMark) TArithmeticFunction::RebootWindows();
    gLog.info("ending the host");
    // The default endProcess calls std::_Exit, which need not write out buffered streams, so they
    // are flushed here.
    std::fflush(nullptr);
    // No manager's destructor runs: the other programs see the caption and the
    // mutex disappear with the process.
    hooks_.endProcess(0);
}
