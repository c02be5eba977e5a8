/*
 * Turns the host's command line into HelperArgs and works out where the window may stand. The
 * parser walks one string_view from left to right: each field is cut off at its separator, so the
 * order of the reads is the order of the format. A position that is not set passes through parsing
 * as an ordinary number and is resolved only when the window is placed.
 */
#include "players/small/helperbase/helper_command_line.h"

#include <charconv>
#include <climits>

namespace helper {
namespace {

// Takes the text up to the separator and steps past it; nullopt when none follows.
std::optional<std::string_view> take(std::string_view& rest, char separator) {
    // When the separator is missing, rest stays as it was.
    const size_t at = rest.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const auto field = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return field;
}

// The whole text must be one number: "1e300" stops at the 'e' and is refused, as are an empty
// field and a value past 64 bits.
std::optional<int64_t> decimal(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The position and limit numbers: INT_MAX is the senders' "broken" marker.
std::optional<int32_t> coordinate(std::string_view& rest, char separator) {
    const auto field = take(rest, separator);
    if (!field) return std::nullopt;
    const auto value = decimal(*field);
    // The upper bound is exclusive, so 2147483646, the "not set" value, still passes.
    if (!value || *value < INT32_MIN || *value >= INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*value);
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

std::optional<HelperArgs> parseHelperCommandLine(std::string_view line, ECityField cityField) {
    const size_t first = line.find(';');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(first + 1);
    HelperArgs args;
    if (cityField == ECityField::With) {
        const auto city = take(rest, ';');
        if (!city) return std::nullopt;
        args.city = std::string(*city);
    }
    const auto opacity = take(rest, ';');
    if (!opacity) return std::nullopt;
    const auto number = decimal(*opacity);
    // 300 is 0x12C and keeps 0x2C, which is 44.
    args.opacity = number ? static_cast<uint8_t>(static_cast<uint64_t>(*number) & 0xff) : 255;
    // Each call moves rest forward, so these must stay in the order of the format. A failure is
    // only noticed in the joint check below.
    const auto x = coordinate(rest, ','), y = coordinate(rest, ';');
    const auto l = coordinate(rest, ','), t = coordinate(rest, ','), r = coordinate(rest, ','),
               b = coordinate(rest, ';');
    if (!x || !y || !l || !t || !r || !b) return std::nullopt;
    args.position = {*x, *y};
    args.limit = {*l, *t, *r, *b};
    return args;
}

common::TPoint placeHelperWindow(common::TPoint position, const common::TRect& limit, int32_t width,
                                 int32_t height, const common::TRect& desktop, int32_t defaultTop) {
    // One coordinate that is not set is enough to discard both.
    if (position.X >= kPositionNotSet || position.Y >= kPositionNotSet)
        return {desktop.Right - width - 16, desktop.Top + defaultTop};
    // 64-bit sums: a position near INT_MAX must not wrap past the edge test.
    if (int64_t(position.X) + width > limit.Right) position.X = limit.Right - width;
    // With a bottom limit of 1080 and a height of 200, Y 881 would end at 1081 and becomes 880,
    // while 880 ends exactly on the edge and stays.
    if (int64_t(position.Y) + height > limit.Bottom) position.Y = limit.Bottom - height;
    return position;
}

}  // namespace helper
