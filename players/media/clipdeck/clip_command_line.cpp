/*
 * Joins the arguments into one line and reads that line by field position into ClipArgs, giving
 * nothing when the window or file could not be played.
 */
#include "players/media/clipdeck/clip_command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/base/command_fields.h"

namespace clipdeck {

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

std::optional<ClipArgs> parseClipCommandLine(std::string_view line) {
    ClipArgs args;
    const auto fields = common::closedFields<8>(line);
    if (!fields || (*fields)[0].empty()) return std::nullopt;
    const auto& f = *fields;
    args.caption = std::string(f[0]);
    args.PlayWindowHandle_uim = common::decimalOrZero<uint64_t>(f[1]);
    args.MediaFileName_s16m = std::string(f[2]);
    args.UseHW_b8m = f[3] == "1";
    // The two switches default differently: UseHW needs exactly "1", while any Sound text but "0",
    // even "x" or an empty field, turns sound on.
    args.Sound_b8m = f[4] != "0";
    args.Volume_u8m = static_cast<uint8_t>(std::clamp<int64_t>(common::decimalOrZero<int64_t>(f[5]), 0, 100));
    args.ViewerID_u64m = common::decimalOrZero<uint64_t>(f[6]);
    // Read as signed 32 bits and then widened with the sign: "-2" becomes 0xFFFFFFFFFFFFFFFE.
    args.UserData_u64m = static_cast<uint64_t>(static_cast<int64_t>(common::decimalOrZero<int32_t>(f[7])));
    std::error_code error;
    if (args.PlayWindowHandle_uim == 0 || args.MediaFileName_s16m.empty() ||
        !std::filesystem::is_regular_file(args.MediaFileName_s16m, error))
        return std::nullopt;
    return args;
}

}  // namespace clipdeck
