#include "players/small/pictureplayer/picture_command_line.h"

#include <charconv>

namespace pictureplayer {
namespace {

// The whole field as a decimal number; anything else (signs, trailing text, too large) gives 0.
template <class T>
T decimalOrZero(std::string_view text) {
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// The text up to the next ';', which is consumed; nullopt without one.
std::optional<std::string_view> nextField(std::string_view& rest) {
    const size_t end = rest.find(';');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return field;
}

}  // namespace

std::optional<RPictureCommandLine> parsePictureCommandLine(std::string_view line) {
    std::string_view rest = line;
    if (!rest.empty() && rest.front() == '"') {
        const size_t pathEnd = rest.find("\" ");
        if (pathEnd == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(pathEnd + 2);
    }
    std::string_view fields[5];
    for (auto& field : fields) {
        const auto next = nextField(rest);
        if (!next) return std::nullopt;
        field = *next;
    }
    RPictureCommandLine parsed{std::string(fields[0]), decimalOrZero<uint32_t>(fields[1]),
                               std::string(fields[2]), decimalOrZero<uint64_t>(fields[3]),
                               decimalOrZero<uint32_t>(fields[4])};
    if (parsed.viewerWindow == 0) return std::nullopt;
    return parsed;
}

}  // namespace pictureplayer
