#pragma once
// clipdeck's command line as the host's media proxy writes it, one argument:
//   "<caption>;<window>;<file>;<UseHW>;<Sound>;<Volume>;<ViewerID>;<UserData>;"
// Every field ends with its own ';'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace clipdeck {

struct ClipArgs {
    std::string caption;              // "qvrPlayer_<n>": the host finds the player by it
    uint64_t PlayWindowHandle_uim = 0;  // the viewer's X window
    std::string MediaFileName_s16m;   // UTF-8 here
    bool UseHW_b8m = true;
    bool Sound_b8m = false;
    uint8_t Volume_u8m = 0;  // 0..100
    uint64_t ViewerID_u64m = 0;
    uint64_t UserData_u64m = 0;
};

// The arguments after the program, joined by blanks (a path with a blank may
// arrive split).
std::string commandLineOf(int argc, char** argv);

// nullopt for an empty caption, a missing separator, window 0 or a file that
// does not exist. Numbers that are not numbers read as 0; the volume is
// clamped to 0..100 (a byte cut would turn 300 into 44).
std::optional<ClipArgs> parseClipCommandLine(std::string_view line);

}  // namespace clipdeck
