#include "players/media/clipdeck/clip_command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace clipdeck {
namespace {

// The text before the next ';', cut from line with its ';'.
std::optional<std::string_view> takeField(std::string_view& line) {
    const size_t at = line.find(';');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(0, at);
    line.remove_prefix(at + 1);
    return field;
}

template <class T>
T numberOr0(std::string_view text) {
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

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
    std::optional<std::string_view> fields[8];
    for (auto& field : fields) {
        field = takeField(line);
        if (!field) return std::nullopt;
    }
    if (fields[0]->empty()) return std::nullopt;
    args.caption = std::string(*fields[0]);
    args.PlayWindowHandle_uim = numberOr0<uint64_t>(*fields[1]);
    args.MediaFileName_s16m = std::string(*fields[2]);
    args.UseHW_b8m = *fields[3] == "1";
    args.Sound_b8m = *fields[4] != "0";
    args.Volume_u8m = static_cast<uint8_t>(std::clamp<int64_t>(numberOr0<int64_t>(*fields[5]), 0, 100));
    args.ViewerID_u64m = numberOr0<uint64_t>(*fields[6]);
    args.UserData_u64m = static_cast<uint64_t>(static_cast<int64_t>(numberOr0<int32_t>(*fields[7])));
    std::error_code error;
    if (args.PlayWindowHandle_uim == 0 || args.MediaFileName_s16m.empty() ||
        !std::filesystem::is_regular_file(args.MediaFileName_s16m, error))
        return std::nullopt;
    return args;
}

}  // namespace clipdeck
