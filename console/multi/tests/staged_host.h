#pragma once
// The staged display host run from a case's scratch tree, headless (over the
// monitors given, WALL_MONITORS' form; none: the platform's default) or on a
// test wall's X display. The case's own process is headless again after.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process.h"

namespace console_test {

struct HostScreens {
    std::string display;   // empty: headless
    std::string monitors;  // headless only
};

inline platform::SpawnResult startStagedHost(const std::filesystem::path& tree, const HostScreens& screens = {}) {
    if (screens.display.empty()) {
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!screens.monitors.empty()) ::setenv("WALL_MONITORS", screens.monitors.c_str(), 1);
    } else {
        ::setenv("DISPLAY", screens.display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    auto started = platform::spawnProcess(tree / "wallhost", {}, tree);
    ::unsetenv("WALL_MONITORS");
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return started;
}

}  // namespace console_test
