#pragma once
// The start and end of the multi-host console: the restart mark, the managers
// in their order, the main window and the workers after it.
#include <string>
#include <string_view>

namespace console {

inline constexpr std::string_view kRestartMark = ";Restart;";

// The whole command line as the system keeps it (program path included),
// arguments joined by single spaces; empty when it cannot be read.
std::string processCommandLine();
// The mark is looked for anywhere, the program path included.
inline bool hasRestartMark(std::string_view commandLine) {
    return commandLine.find(kRestartMark) != std::string_view::npos;
}

// Runs the program; its exit code.
int runMultiConsole(int argc, char** argv);

}  // namespace console
