/*
 * Joins argv back into the host's one line and cuts it at its first three semicolons; what follows
 * the third is ignored.
 */
#include "players/media/reeldeck/reeldeck_command_line.h"

#include <system_error>

namespace reeldeck {

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

std::optional<ReeldeckArgs> parseReeldeckCommandLine(std::string_view line) {
    const size_t first = line.find(';');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = line.find(';', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const size_t third = line.find(';', second + 1);
    if (third == std::string_view::npos) return std::nullopt;
    ReeldeckArgs args;
    args.caption = std::string(line.substr(first + 1, second - first - 1));
    args.videoFile = std::filesystem::path(std::string(line.substr(second + 1, third - second - 1)));
    std::error_code error;
    // With an error_code is_regular_file does not throw, so a missing file, a folder and a path
    // that can't be looked up all end as nullopt.
    if (args.videoFile.empty() || !std::filesystem::is_regular_file(args.videoFile, error)) return std::nullopt;
    return args;
}

}  // namespace reeldeck
