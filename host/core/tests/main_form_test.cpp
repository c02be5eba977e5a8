// The main window in process: its message table driven by posted messages.
#include "host/core/main_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "host/core/command_port_rows.h"
#include "platform/power.h"
#include "testsupport/qt_app.h"

using namespace std::chrono_literals;

namespace {

QCoreApplication& app() { return testsupport::coreApp(); }

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return testsupport::waitDelivering(done, timeout);
}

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

struct ShutdownCase {
    const char* name;
    int64_t wParam, lParam;
    bool reboots;
};
class Shutdown : public ::testing::TestWithParam<ShutdownCase> {};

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
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }, 2s));
    EXPECT_EQ(*exitCode, 0);
    EXPECT_TRUE(closing);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(power.size(), GetParam().reboots ? 1u : 0u);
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
    platform::postMessage(&form, 3030, reinterpret_cast<intptr_t>(new Tracked(gone)), 0);
    ASSERT_TRUE(pumpUntil([&] { return form.retiredCount() == 1; }, 2s));
    EXPECT_FALSE(pumpUntil([&] { return gone; }, 300ms)) << "freed before its delay";
    EXPECT_TRUE(pumpUntil([&] { return gone; }, 2s));
    EXPECT_EQ(form.retiredCount(), 0u);
}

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
    platform::postMessage(&form, 2124, 0, 0,
                          platform::makePayload(RPortDelivery{{{1, 2, 3}, {}}, [&](const RWallCommand& m) {
                              handled = m.Data_pu8;
                          }}));
    platform::postMessage(&form, 2124, 0, 0, platform::makePayload(RWallCommand{{4, 5}, {}}));
    ASSERT_TRUE(pumpUntil([&] { return viewerCommands == 1; }, 2s));
    EXPECT_EQ(handled, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
