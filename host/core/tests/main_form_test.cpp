// The main window in process: its message table driven by posted messages.
#include "host/core/start/main_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>

#include "host/core/port/command_port_rows.h"
#include "platform/power.h"
#include "platform/presence.h"
#include "testsupport/qt_app.h"

using namespace std::chrono_literals;

namespace {

// Called first in every case, since Qt needs its application object before posted messages and
// timers can be delivered to a form.
QCoreApplication& app() { return testsupport::coreApp(); }

// Returns whether the condition came true in time. Messages and timers are handled on the test's
// own thread while this waits, so the hooks can write to plain locals without a lock. Cases also
// use it the other way round, expecting false, to show that something does not happen.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return testsupport::waitDelivering(done, timeout);
}

// Takes the place of the real power control, so a reboot is written down and not carried out. It
// is handed over as a unique_ptr, so it writes to a list that the test keeps and can still read.
class PowerRecorder : public platform::PowerControl {
public:
    explicit PowerRecorder(std::vector<platform::PowerAction>& seen) : seen_(seen) {}
    bool request(platform::PowerAction action) override {
        seen_.push_back(action);
        return true;
    }

private:
    std::vector<platform::PowerAction>& seen_;
};

// The two numbers are sent as the message's arguments; reboots tells whether a power request must
// follow.
struct ShutdownCase {
    const char* name;
    int64_t wParam, lParam;
    bool reboots;
};
class Shutdown : public ::testing::TestWithParam<ShutdownCase> {};

// Message 2024 ends the process whatever its arguments are, but asks for power only when both are
// -10000: the pair -10000 and 0 is a plain exit. The endProcess hook just keeps the code, so the
// test outlives its own shutdown.
TEST_P(Shutdown, EndsTheProcessAndRebootsOnlyWhenBothArgumentsAskForIt) {
    app();
    std::vector<platform::PowerAction> power;
    platform::setPowerControl(std::make_unique<PowerRecorder>(power));
    std::optional<int> exitCode;
    bool closing = false, stopped = false;
    TMainForm::Hooks hooks;
    hooks.endProcess = [&](int code) { exitCode = code; };
    hooks.applicationClosing = [&](bool c) { closing = c; };
    hooks.beforeShutdown = [&] { stopped = true; };
    TMainForm form({}, hooks, nullptr, nullptr);
    platform::postMessage(&form, 2024, GetParam().wParam, GetParam().lParam);
    // Only the exit code is waited for. The other hooks are read straight afterwards, so they must
    // have run by the time the process is told to end.
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }, 2s));
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(closing);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(power.size(), GetParam().reboots ? 1u : 0u);
    // The recorder refers to this case's local list, so it is replaced before that list goes away.
    platform::setPowerControl(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, Shutdown, ::testing::Values(
    ShutdownCase{"Reboot", -10000, -10000, true},
    ShutdownCase{"Exit", 0, 0, false},
    ShutdownCase{"OnlyOneMark", -10000, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts its own destruction.
class Tracked : public QObject {
public:
    // The flag belongs to the test and must outlive the object, because the destructor writes to
    // it.
    explicit Tracked(bool& gone) : gone_(gone) {}
    ~Tracked() override { gone_ = true; }

private:
    bool& gone_;
};

TEST(MainFormRetired, SharedDesktopObjectIsFreedOnlyAfterItsDelay) {
    app();
    TMainForm::Settings settings;
    settings.sharerFreeDelayMs = 400;
    settings.deferredFreeMs = 50;
    TMainForm form(settings, {}, nullptr, nullptr);
    form.EnableTimers();
    bool gone = false;
    // The pointer travels as a number in wParam, and with it the ownership: from here on the form
    // has to free the object.
    platform::postMessage(&form, 3030, reinterpret_cast<intptr_t>(new Tracked(gone)), 0);
    ASSERT_TRUE(pumpUntil([&] { return form.retiredCount() == 1; }, 2s));
    // Looks for 300 ms, counted from when the object was seen in the list, which ends before the
    // 400 ms delay has run out.
    EXPECT_FALSE(pumpUntil([&] { return gone; }, 300ms)) << "freed before its delay";
    EXPECT_TRUE(pumpUntil([&] { return gone; }, 2s));
    EXPECT_EQ(form.retiredCount(), 0u);
}

// For message 3029 the lParam tells what wParam points to. With 0 and 1 the form takes the object
// and deletes it; with 7 it must leave the pointer alone.
TEST(MainFormFree, ObjectsFromTheFreeThreadDieOnTheMainThread) {
    app();
    TMainForm form({}, {}, nullptr, nullptr);
    bool tile = false, caseItem = false, other = false;
    auto* keep = new Tracked(other);
    platform::postMessage(&form, 3029, reinterpret_cast<intptr_t>(new Tracked(tile)), 0);
    platform::postMessage(&form, 3029, reinterpret_cast<intptr_t>(new Tracked(caseItem)), 1);
    platform::postMessage(&form, 3029, reinterpret_cast<intptr_t>(keep), 7);
    EXPECT_TRUE(pumpUntil([&] { return tile && caseItem; }, 2s));
    EXPECT_FALSE(other) << "an unknown lParam frees nothing";
    // Still the test's own object, as the form did not take it; had the form freed it, this would
    // be a second delete.
    delete keep;
}

// A row another part registered with the command port runs its own handler;
// the viewer commands see only wall commands.
TEST(MainFormWallCommand, ARegisteredRowGoesToItsPartNotToTheViewers) {
    app();
    int viewerCommands = 0;
    TMainForm::Hooks hooks;
    hooks.viewerCommand = [&](platform::MessageEvent&) { ++viewerCommands; };
    TMainForm form({}, hooks, nullptr, nullptr);
    std::vector<uint8_t> handled;
    // Message 2124 carries either of two payloads: a delivery that brings its own handler, or a
    // bare wall command for the viewers. The delivery is posted first, so it has been dealt with
    // once the viewers have had theirs.
    platform::postMessage(&form, 2124, 0, 0,
                          platform::makePayload(RPortDelivery{{{1, 2, 3}, {}}, [&](const RWallCommand& m) {
                              handled = m.Data_pu8;
                          }}));
    platform::postMessage(&form, 2124, 0, 0, platform::makePayload(RWallCommand{{4, 5}, {}}));
    ASSERT_TRUE(pumpUntil([&] { return viewerCommands == 1; }, 2s));
    EXPECT_EQ(handled, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace

namespace {

// Another program's window: records the messages it is posted.
class WindowRecorder : public QObject {
public:
    struct Got {
        int message;
        int64_t wParam, lParam;
    };
    std::vector<Got> got;

protected:
    // Keeps only the platform's posted messages and reports them as handled; other Qt events take
    // their normal way.
    bool event(QEvent* e) override {
        if (auto* m = dynamic_cast<platform::MessageEvent*>(e)) {
            got.push_back({m->message(), m->wParam(), m->lParam()});
            return true;
        }
        return QObject::event(e);
    }
};

// The process id keeps test processes running side by side from finding each other's window: in
// process 4321, "watchdog" becomes KWXtest_watchdog_4321.
std::string ownCaption(const char* what) { return std::string("KWXtest_") + what + "_" + std::to_string(::getpid()); }

TEST(MainFormShutdown, StopsEveryPartInItsOrderAndTheWatchdogHearsTheEnd) {
    app();
    WindowRecorder watchdog;
    TMainForm::Settings settings;
    settings.watchdogCaption = ownCaption("watchdog");
    settings.watchdogPingMs = 50;
    // Puts the recorder behind the watchdog's caption before the form exists, so the form's pings,
    // sent to that name, arrive here.
    auto presence = platform::WindowPresence::claim(settings.watchdogCaption, &watchdog);
    ASSERT_TRUE(presence);
    std::vector<std::string> order;
    TMainForm::Hooks hooks;
    hooks.saveWorkState = [&] { order.push_back("save work state"); };
    hooks.beforeShutdown = [&] { order.push_back("close the command port"); };
    hooks.stopCasesAndPreviews = [&] { order.push_back("stop cases and previews"); };
    hooks.applicationClosing = [&](bool closing) { order.push_back(closing ? "closing" : "not closing"); };
    hooks.endProcess = [&](int code) { order.push_back("end " + std::to_string(code)); };
    TMainForm form(settings, hooks, nullptr, nullptr);
    form.EnableTimers();
    // A ping has to be seen first; without it, silence after the end would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return !watchdog.got.empty(); }, 5s)) << "no alive ping before the end";

    platform::postMessage(&form, 2024, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return !order.empty() && order.back() == "end 0"; }, 5s));
    EXPECT_EQ(order, (std::vector<std::string>{"save work state", "close the command port", "stop cases and previews",
                                               "closing", "end 0"}));
    // The end is the message 1112 with lParam -1.
    const auto isEnd = [](const WindowRecorder::Got& g) { return g.message == 1112 && g.lParam == -1; };
    ASSERT_TRUE(pumpUntil([&] { return std::any_of(watchdog.got.begin(), watchdog.got.end(), isEnd); }, 5s));
    pumpUntil([] { return false; }, 300ms);  // six ping periods: a running Timer1 would ping again
    EXPECT_TRUE(isEnd(watchdog.got.back())) << "an alive ping after the end";
}

// The sign goes when the count of still ticks passes ten, and the count then starts anew: hidden
// at tick 11 and again at tick 22.
TEST(MainFormIdlePointer, HidesTheSignAfterMoreThanTenStillTicksAndCountsSharersEveryTick) {
    app();
    common::TPoint pointer{500, 400};
    bool sweeping = false;
    TMainForm::Settings settings;
    settings.watchdogCaption = ownCaption("no_watchdog");
    settings.watchdogPingMs = 10;
    settings.pointerPosition = [&] {
        // X jumps between 500 and 600 at each call while Y stays at 400, so movement on one axis
        // must be enough. This needs one call per tick; with two, the pointer would be back in its
        // old place whenever ticks are compared.
        if (sweeping) pointer.X = pointer.X == 500 ? 600 : 500;
        return pointer;
    };
    int hidden = 0;
    std::vector<bool> sharerTicks;
    std::vector<size_t> hiddenAtTick;
    TMainForm::Hooks hooks;
    hooks.hideActiveViewerSign = [&] {
        // The current tick is not in the list yet: at the eleventh tick ten are recorded, and
        // adding one gives 11.
        hiddenAtTick.push_back(sharerTicks.size() + 1);  // the sharers are counted after the sign
        ++hidden;
    };
    hooks.countSharerIdle = [&](bool still) { sharerTicks.push_back(still); };
    TMainForm form(settings, hooks, nullptr, nullptr);
    form.EnableTimers();
    ASSERT_TRUE(pumpUntil([&] { return hidden == 2; }, 10s));
    EXPECT_EQ(hiddenAtTick, (std::vector<size_t>{11, 22}));
    EXPECT_TRUE(std::all_of(sharerTicks.begin(), sharerTicks.end(), [](bool s) { return s; }));

    // Swept along one axis every tick: in use, so the sign stays.
    const size_t sweptFrom = sharerTicks.size();
    sweeping = true;
    // Thirty ticks are far more than the eleven after which a still pointer would have hidden the
    // sign again.
    ASSERT_TRUE(pumpUntil([&] { return sharerTicks.size() > sweptFrom + 30; }, 10s));
    EXPECT_EQ(hidden, 2);
    EXPECT_TRUE(std::none_of(sharerTicks.begin() + static_cast<std::ptrdiff_t>(sweptFrom), sharerTicks.end(),
                             [](bool still) { return still; }));
}

// When asked for, the timer is active right after EnableTimers and must then stop by itself. When
// not, it is never started, so the final wait is over at once.
TEST(MainFormMonitorLogo, TimerRunsOnceAtStartUpOnlyWhenAsked) {
    app();
    for (const bool asked : {true, false}) {
        TMainForm::Settings settings;
        settings.monitorLogo = asked;
        settings.monitorLogoMs = 50;
        TMainForm form(settings, {}, nullptr, nullptr);
        form.EnableTimers();
        EXPECT_EQ(form.monitorLogoTimerActive(), asked);
        EXPECT_TRUE(pumpUntil([&] { return !form.monitorLogoTimerActive(); }, 2s));
    }
}

TEST(MainFormWorkArea, ResetRunsOnceFor3026AndAnUnwiredEngineDropsIt) {
    app();
    int resets = 0;
    TMainForm::Hooks hooks;
    hooks.workAreaReset = [&] { ++resets; };
    TMainForm wired({}, hooks, nullptr, nullptr);
    TMainForm unwired({}, {}, nullptr, nullptr);
    // Posted before the wired form's message, so it has been delivered by the time the one reset
    // is seen.
    platform::postMessage(&unwired, 3026, 0, 0);
    platform::postMessage(&wired, 3026, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return resets == 1; }, 2s));
    EXPECT_EQ(wired.messages().unhandled(), 0u);
    EXPECT_EQ(unwired.messages().unhandled(), 0u) << "3026 is routed even while the viewers are not there";
}

}  // namespace
