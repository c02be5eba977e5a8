/*
 * Docks windows of a real child program into a host window on a private X server and checks where
 * they end up. The fixture starts the server, shows the host and supplies hooks that count starts,
 * collect alarms and record the pids to be ended. The tests then take two paths: a window that
 * already exists is docked and given back, or a program is started, its window found, watched and
 * replaced, and its loss announced. Results are read from the X server as window rectangles and
 * pixels, with waits where a repaint may lag behind the call.
 */
#include "host/contents/docked_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <mutex>

#include "common/base/arithmetic_function.h"
#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/x_canvas.h"

namespace contents {
namespace {
using namespace std::chrono_literals;

constexpr uint32_t kClient = 0x20c040;
constexpr uint32_t kHost = 0x102030;
const std::filesystem::path kChild = X_WINDOW_CHILD;

// An empty reading counts as not uniform; otherwise a window that could not be read would pass as
// any colour.
bool uniform(const std::vector<uint32_t>& pixels, uint32_t colour) {
    if (pixels.empty()) return false;
    for (const uint32_t p : pixels)
        if (p != colour) return false;
    return true;
}

// The speak hook appends under the mutex and count() reads under it, so the number can be asked
// for while alarms may still arrive.
struct Alarms {
    std::mutex mutex;
    std::vector<std::pair<std::u16string, int>> spoken;
    size_t count() {
        std::lock_guard lock(mutex);
        return spoken.size();
    }
};

class Docking : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall_.started()) GTEST_SKIP() << wall_.failure();
        // Set before any child starts, because children inherit DISPLAY and must open their
        // windows on this server.
        ASSERT_EQ(::setenv("DISPLAY", wall_.display().c_str(), 1), 0);
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_.display());
        ASSERT_TRUE(canvas_->opened());
        // The tests dock with this same 320 by 240, so a docked window should cover the host
        // completely and report the rectangle 500, 300, 320, 240.
        host_ = canvas_->showWindow({500, 300, 320, 240}, kHost);
        ASSERT_NE(host_, 0u);
    }
    void TearDown() override {
        // The endProgram hook only records pids; the programs are really ended here. The second
        // call catches those no hook was told of, by the scratch path that app() puts on their
        // command line.
        for (const int pid : ended_) platform::endProcess(pid, 2s);
        testsupport::endProcessesNaming(dir_.path().string());
    }
    DockedWindow::Hooks hooks() {
        DockedWindow::Hooks h;
        h.start = [this](const std::filesystem::path& p, std::u16string_view line) {
            // Counted before the program is launched, so starts_ tells attempts, including failed
            // ones.
            ++starts_;
            return TArithmeticFunction::ExecuteEXEFile(p, line);
        };
        h.speak = [this](const std::u16string& text, int count) {
            std::lock_guard lock(alarms_.mutex);
            alarms_.spoken.emplace_back(text, count);
        };
        h.endProgram = [this](int pid) { ended_.push_back(pid); };
        return h;
    }
    DockedApp app(std::vector<std::u16string> options = {}) {
        DockedApp a;
        a.appId = 7;
        a.program = kChild;
        // The child gets its file in the scratch directory, its colour 20c040, which is kClient in
        // hexadecimal, and the place and size of its window; the options follow.
        a.commandLine = u"\"" + (dir_.path() / "ids").u16string() + u"\" 20c040 10 10 200 150";
        for (const auto& o : options) a.commandLine += u" " + o;
        a.alarm = u"window lost";
        return a;
    }
    bool hostShows(uint32_t colour) { return uniform(canvas_->readWindow(host_, 320, 240), colour); }

    // Members are destroyed in reverse order, so the canvas declared after the server closes its
    // connection before the server goes.
    testsupport::TestWall wall_{1, 1, 1024, 768};
    std::unique_ptr<testsupport::XCanvas> canvas_;
    testsupport::ScratchDir dir_;
    uint64_t host_ = 0;
    Alarms alarms_;
    std::vector<int> ended_;
    int starts_ = 0;
};

// The child's window starts at 40, 50 with 160 by 120, and exactly that rectangle must come back
// on Undock, even after resizes in between.
TEST_F(Docking, AWindowFillsTheHostAndGoesBackWhereItWas) {
    testsupport::WindowChild child(kChild, wall_.display(), kClient, 40, 50, 160, 120);
    const uint64_t window = child.awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s));
    DockedWindow dock(hooks());
    ASSERT_TRUE(dock.DockWindow(window, host_, 320, 240));
    EXPECT_FALSE(dock.DockWindow(window, host_, 320, 240)) << "one window per docker";
    EXPECT_TRUE(testsupport::waitFor([&] { return hostShows(kClient); }, 5s)) << "docked, it fills the host";
    EXPECT_EQ(platform::foreignWindowRect(window), (platform::WindowRect{500, 300, 320, 240}));
    EXPECT_FALSE(dock.DirectCaptureDockWindow_b8p());
    dock.resize(100, 80);
    EXPECT_EQ(platform::foreignWindowRect(window), (platform::WindowRect{500, 300, 100, 80}));
    // Sizes with a zero or negative side are ignored rather than clamped, so the rectangle remains
    // the 100 by 80 of the last valid call.
    dock.resize(0, 80);
    dock.resize(-1, INT_MIN);
    dock.resize(INT_MIN, 1);
    EXPECT_EQ(platform::foreignWindowRect(window), (platform::WindowRect{500, 300, 100, 80}));

    dock.Undock();
    EXPECT_FALSE(dock.Docked_b8p());
    EXPECT_EQ(platform::foreignWindowRect(window), (platform::WindowRect{40, 50, 160, 120}));
    EXPECT_TRUE(testsupport::waitFor([&] { return hostShows(kHost); }, 5s)) << "the host shows only itself again";
    EXPECT_TRUE(platform::isProcessRunning(child.pid())) << "a docked window's program is not ended";
}

TEST_F(Docking, RefusesWhatCannotBeDocked) {
    DockedWindow dock(hooks());
    EXPECT_FALSE(dock.DockWindow(0, host_, 320, 240));
    EXPECT_FALSE(dock.DockWindow(0x7ffffff0, host_, 320, 240)) << "no such window";
    DockedApp none = app();
    none.program.clear();
    EXPECT_FALSE(dock.DockApp(none, host_, 320, 240));
    EXPECT_EQ(starts_, 0) << "an empty file starts nothing";
    // A missing host must be noticed before the start hook is called, or a program would run with
    // nowhere to dock; starts_ staying 0 shows this.
    EXPECT_FALSE(dock.DockApp(app(), 0, 320, 240));
    EXPECT_EQ(starts_, 0);
    EXPECT_FALSE(dock.Docked_b8p());
}

TEST_F(Docking, AProgramIsFoundByItsProcessAndAnnouncedOnceWhenLost) {
    DockedWindow dock(hooks());
    ASSERT_TRUE(dock.DockApp(app({u"again"}), host_, 320, 240));
    EXPECT_EQ(starts_, 1);
    EXPECT_FALSE(dock.DockApp(app(), host_, 320, 240)) << "a second dock starts nothing";
    EXPECT_EQ(starts_, 1);
    const int pid = dock.processId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(*platform::processExecutablePath(pid), kChild);
    EXPECT_TRUE(testsupport::waitFor([&] { return hostShows(kClient); }, 5s));

    // its window destroyed, the program shows the next: the watch takes it in
    const uint64_t first = dock.window();
    // Only the window goes; the process lives on, so the watch has to look for another window of
    // the same pid instead of reporting a loss.
    canvas_->destroyWindow(first);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            dock.MonitorDockApp();
            return dock.window() != first;
        },
        10s));
    EXPECT_TRUE(testsupport::waitFor([&] { return hostShows(kClient); }, 5s));
    EXPECT_EQ(alarms_.count(), 0u);

    // the process gone, the alarm comes once with its count
    ASSERT_TRUE(platform::endProcess(pid, 2s));
    // Twenty passes go beyond the point where the alarm is spoken, so the count of 1 also shows
    // that later passes don't repeat it.
    for (int step = 0; step < 20; ++step) dock.MonitorDockApp();
    ASSERT_EQ(alarms_.count(), 1u);
    EXPECT_EQ(alarms_.spoken[0], (std::pair<std::u16string, int>{u"window lost", 10}));
    EXPECT_TRUE(dock.DockAppLostAlarmed_b8p());
    dock.Undock();
    // Undock hands the pid to the hook even though the process has already ended, and does so
    // once.
    EXPECT_EQ(ended_, std::vector<int>{pid}) << "the program it started is ended by its pid";
}

TEST_F(Docking, AStartWithoutAWindowIsTriedSixTimes) {
    DockedWindow::Hooks h = hooks();
    // Replaces the launching hook, so no process comes into being. The returned 0 stands for a
    // failed start, and each retry of DockApp shows up in starts_.
    h.start = [this](const std::filesystem::path&, std::u16string_view) {
        ++starts_;
        return uint64_t{0};
    };
    DockedWindow dock(h);
    EXPECT_FALSE(dock.DockApp(app(), host_, 320, 240));
    EXPECT_EQ(starts_, 6);
    EXPECT_FALSE(dock.Docked_b8p());
}

}  // namespace
}  // namespace contents
