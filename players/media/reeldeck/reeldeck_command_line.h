#pragma once
// The thumbnail maker's command line as the host writes it:
//   ";<caption>;<video file>;"
// Everything up to the first ';' (the program path, if the caller passes it)
// is skipped; each field must end with its own separator.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace reeldeck {

struct ReeldeckArgs {
    std::string caption;
    std::filesystem::path videoFile;
};

// The arguments after the program, joined by blanks (a path with a blank may
// arrive split).
std::string commandLineOf(int argc, char** argv);

// nullopt when a separator is missing or the video file does not exist.
std::optional<ReeldeckArgs> parseReeldeckCommandLine(std::string_view line);

}  // namespace reeldeck
