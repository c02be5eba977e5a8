#pragma once
// Which programs the watchdog keeps alive: [EXE] MANAGER and WALL of the
// Config.ini beside it, as file names with ".exe" the way installations
// copied from Windows write them.
#include <filesystem>
#include <string>
#include <string_view>

namespace wallwatch {

struct WatchedNames {
    std::string manager = "Center.exe";
    std::string wall = "Wall.exe";
    bool operator==(const WatchedNames&) const = default;
};

// MANAGER always gets ".exe" appended; WALL only when it holds no ".exe" (in
// any letter case). Empty values and a missing file give the defaults.
WatchedNames readWatchedNames(const std::filesystem::path& configFile);

// The name of the executable on this system: one trailing ".exe" (any
// letter case) dropped.
std::string programFileName(std::string_view name);

}  // namespace wallwatch
