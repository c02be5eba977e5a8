// The staged multiconsole on a one-monitor test wall, from a scratch copy of
// the tree: a click on its keyboard button starts the launcher staged below
// its own folder (here a stand-in that leaves a mark), with or without a host.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/multi/window/main_form.h"
#include "host/panel/kit/button.h"
#include "platform/input_injection.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "testsupport/child_case.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/stderr_to_file.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_KEYBOARD_X_CHILD";

// In the child, on the wall's display: the staged program started from a
// scratch tree, its keyboard button clicked by injected input.
TEST(ConsoleKeyboardOnTheWall, ChildAClickStartsTheLauncher) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of AClickStartsTheLauncherBelowTheProgram";
    testsupport::ScratchTree tree;
    const fs::path launcher = tree.path() / "Bin" / "HApp" / "keyboardlauncher";
    const fs::path mark = launcher.parent_path() / "started";
    fs::create_directories(launcher.parent_path());
    fs::remove(launcher);
    std::ofstream(launcher) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
    fs::permissions(launcher, fs::perms::owner_all);

    // Where the button stands: the same window laid out here, not shown, on the same monitor.
    QPoint at;
    {
        testsupport::widgetApp();
        console::TMainForm form({});
        at = form.Keyboard_Button_tc->mapTo(&form, form.Keyboard_Button_tc->rect().center());
    }
    int pid = 0;
    {
        testsupport::StderrToFile to(tree.path() / "console.log");
        const auto started = platform::spawnProcess(tree.path() / "multiconsole", {}, tree.path());
        ASSERT_TRUE(started);
        pid = started.pid;
    }
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    // The window is drawn: the left frame's outer edge shows.
    const bool drawn = testsupport::waitFor(
        [&] {
            const auto column = canvas.readScreen({16, 200, 1, 400});
            return !column.empty() &&
                   std::all_of(column.begin(), column.end(), [](uint32_t c) { return c == 0x2E86C8; });
        },
        60s);
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(fs::exists(mark));
    // Clicked until the launcher's mark shows (a first click may meet a window still settling).
    const bool launched = drawn && testsupport::waitFor(
                                       [&] {
                                           platform::injectPointerMove(at.x(), at.y());
                                           platform::injectPointerButton(platform::PointerButton::Left, true);
                                           platform::injectPointerButton(platform::PointerButton::Left, false);
                                           return testsupport::waitFor([&] { return fs::exists(mark); }, 3s);
                                       },
                                       60s);
    EXPECT_TRUE(launched) << "clicked at " << at.x() << "," << at.y();
    EXPECT_TRUE(platform::isProcessRunning(pid)) << "the console does not wait for the launcher";
    platform::endProcess(pid, 5s);
    testsupport::endProcessesRunningFrom(tree.path());
}

TEST(ConsoleKeyboardOnTheWall, AClickStartsTheLauncherBelowTheProgram) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "ConsoleKeyboardOnTheWall.ChildAClickStartsTheLauncher",
                                                      kChildMark, std::chrono::seconds(180));
}

}  // namespace
