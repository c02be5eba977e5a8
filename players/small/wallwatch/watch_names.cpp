#include "players/small/wallwatch/watch_names.h"

#include <algorithm>
#include <cctype>

#include "platform/ini.h"

namespace wallwatch {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

WatchedNames readWatchedNames(const std::filesystem::path& configFile) {
    const platform::IniFile ini(configFile);
    WatchedNames names;
    std::string manager = ini.ReadString("EXE", "MANAGER", "Center");
    if (manager.empty()) manager = "Center";
    names.manager = manager + ".exe";
    std::string wall = ini.ReadString("EXE", "WALL", "Wall");
    if (wall.empty()) wall = "Wall";
    names.wall = lowered(wall).find(".exe") == std::string::npos ? wall + ".exe" : wall;
    return names;
}

std::string programFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".exe";
    if (name.size() > kSuffix.size() && lowered(name.substr(name.size() - kSuffix.size())) == kSuffix)
        name.remove_suffix(kSuffix.size());
    return std::string(name);
}

}  // namespace wallwatch
