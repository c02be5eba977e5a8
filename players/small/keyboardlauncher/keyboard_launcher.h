#pragma once
// The consoles start the keyboard launcher to bring up the on-screen keyboard.
// It starts the keyboard program and ends at once, whether or not that worked;
// the keyboard goes on running on its own.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace keyboardlauncher {

// "[KEYBOARD] CMD" of the Config.ini beside the launcher; without it, "onboard".
// The ini file drops quotes that open and close the whole value, so a quoted
// program path wants a later word that is not quoted.
std::vector<std::string> keyboardCommand(const std::filesystem::path& configFile);

// The command's words: blanks separate them, double quotes keep blanks inside
// one. No shell ever sees them.
std::vector<std::string> splitCommand(std::string_view command);

// Starts the keyboard; false (logged) when it did not start.
bool startKeyboard(const std::vector<std::string>& command);

// The program: always 0.
int runKeyboardLauncher();

}  // namespace keyboardlauncher
