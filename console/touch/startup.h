#pragma once
// The touch console's start-up around its login: the restart mark of the
// command line, the program's own folders (beside the touch console's
// executable, never the host's), and the four start-up steps that fetch
// what the console shows before its main window opens.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/multi/window/console_start.h"

namespace console::touch {

class TQDMX_MessageManager;

// The folders of the program, all under the folder of its executable.
struct TouchFolders {
    std::filesystem::path root;
    std::filesystem::path SplitTemplates() const { return root / "Bin" / "VST" / "STI.ifm"; }
    std::filesystem::path Logo() const { return root / "System" / "Lg.png"; }
    std::filesystem::path CasePictures() const { return root / "System" / "VPCase"; }
    std::filesystem::path KeyboardLauncher() const { return root / "Bin" / "HApp" / "keyboardlauncher"; }
};

struct RestartLogin {
    std::string address;
    std::u16string user;
};
// The address and the user after the mark; nullopt without the mark. The
// password never travels on the command line.
std::optional<RestartLogin> parseRestart(std::string_view commandLine);
// The one argument a restarted copy is started with, as parseRestart reads it.
std::string restartArgument(const std::string& address, std::u16string_view user);
// A new copy of this program, started in its folder with the restart
// argument; it ends this one. False when it could not be started.
bool RestartSelf(const std::string& address, std::u16string_view user);

// (done, total) of the files of the running step.
using FilesProgress = std::function<void(size_t done, size_t total)>;
// The steps after a login, each told to progress(step) when it is over.
// Steps 2 and 3 belong to the depot manager and the case set, which report
// their files to files; missing hooks skip them. A failed step leaves its
// file missing and the next runs.
struct StartupHooks {
    std::function<void(const FilesProgress& files)> depot;
    std::function<void(const FilesProgress& files)> cases;
    std::function<void(int step)> progress;
    FilesProgress files;
};
void runStartupSteps(const TQDMX_MessageManager& link, const TouchFolders& folders, const StartupHooks& hooks);

}  // namespace console::touch
