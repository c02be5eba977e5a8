/*
 * Starts and stops an X server through a shell script, with the scratch folder as the state both
 * runs share. The constructor learns the display from a file there, and an empty name means the
 * wall is not up, with the reason in failure_. dir_ is destroyed only after the destructor's body,
 * so the stop run still finds its files.
 */
#include "testsupport/test_wall.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/process.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// The script waits up to 20 s for the server; this leaves it room to report.
constexpr auto kScriptTimeout = 30s;

// A missing file gives an empty string, which the constructor takes as a server that did not
// start.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in{file};
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TestWall::TestWall(int columns, int rows, int width, int height) {
    const std::string grid = std::to_string(columns) + "x" + std::to_string(rows);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // On false, runScript has already set failure_. True only says the script ended, whatever its
    // exit code, so the display file has the last word.
    if (!runScript({"start", "-d", dir_.path().string(), grid, size})) return;
    display_ = firstLine(dir_.path() / "display");
    if (display_.empty())
        failure_ = "Xorg with the dummy driver could not start a " + grid + " wall of " + size +
                   " monitors (see " + (dir_.path() / "xorg.log").string() +
                   " and the script's messages above); a test wall needs "
                   "xserver-xorg-core, xserver-xorg-video-dummy and x11-xserver-utils";
}

// The stop also runs after a failed start, which may have left something behind.
TestWall::~TestWall() {
    runScript({"stop", "-d", dir_.path().string()});
    // Whatever server the start left behind with our config (a lost race for a display).
    endProcessesNaming((dir_.path() / "xorg.conf").string());
}

bool TestWall::runScript(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{WALL_TEST_WALL_SCRIPT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto script = platform::spawnProcess("bash", argv);
    if (!script) {
        failure_ = "could not run " WALL_TEST_WALL_SCRIPT;
        return false;
    }
    if (!waitFor([&] { return !platform::isProcessRunning(script.pid); }, kScriptTimeout)) {
        platform::endProcess(script.pid, 2s);
        failure_ = WALL_TEST_WALL_SCRIPT " did not finish within 30 s";
        return false;
    }
    return true;
}

// This changes the environment of the whole process, and programs started later inherit it. Call
// it while no other thread reads the environment.
void useDisplay(const char* display) {
    platform::clearMonitorLayout();
    ::unsetenv("WALL_MONITORS");
    if (display)
        ::setenv("DISPLAY", display, 1);
    else
        ::unsetenv("DISPLAY");
}

}  // namespace testsupport
