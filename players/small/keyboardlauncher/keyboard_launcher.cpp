#include "players/small/keyboardlauncher/keyboard_launcher.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/process.h"

namespace keyboardlauncher {
namespace {

const platform::Log gLog("keyboardlauncher");

constexpr std::string_view kDefaultKeyboard = "onboard";

}  // namespace

std::vector<std::string> splitCommand(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::vector<std::string> keyboardCommand(const std::filesystem::path& configFile) {
    const platform::IniFile ini(configFile);
    return splitCommand(ini.ReadString("KEYBOARD", "CMD", kDefaultKeyboard));
}

bool startKeyboard(const std::vector<std::string>& command) {
    if (command.empty()) {
        gLog.warn("no keyboard command");
        return false;
    }
    const std::vector<std::string> arguments(command.begin() + 1, command.end());
    const auto started = platform::spawnProcess(command.front(), arguments);
    if (!started) {
        gLog.warn("%s did not start: %s", command.front().c_str(), platform::errorText(started.error).c_str());
        return false;
    }
    gLog.info("started %s as %d", command.front().c_str(), started.pid);
    return true;
}

int runKeyboardLauncher() {
    startKeyboard(keyboardCommand(platform::currentExecutableDir() / "Config.ini"));
    return 0;
}

}  // namespace keyboardlauncher
