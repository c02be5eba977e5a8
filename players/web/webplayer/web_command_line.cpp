/*
 * Cuts the program's command line into fields and turns them into an RWebPlayerLine, or into
 * nothing when the line is refused. The fields are views into the caller's string, so no text is
 * copied until a field is stored. Only a missing separator or a zero viewer or window refuses the
 * line; other numbers that don't parse or fit take a default.
 */
#include "players/web/webplayer/web_command_line.h"

#include <limits>
#include <vector>

#include "platform/text.h"

namespace webplayer {

namespace {

constexpr size_t kFields = 12;

// The sign is taken off first and the rest must stay within the int64_t maximum, so the negation
// can't overflow.
std::optional<int64_t> signedDecimal(std::u16string_view t) {
    bool negative = !t.empty() && t.front() == u'-';
    if (negative) t.remove_prefix(1);
    const auto v = platform::parseDecimal(t);
    if (!v || *v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return negative ? -static_cast<int64_t>(*v) : static_cast<int64_t>(*v);
}

// Falls back instead of truncating: "300" for a uint8_t gives the fallback, not 44. T's limits
// must fit int64_t, which rules out uint64_t.
template <class T>
T fitOr(std::optional<int64_t> v, T fallback) {
    if (!v || *v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        *v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return fallback;
    return static_cast<T>(*v);
}

uint64_t unsignedOr(std::u16string_view t, uint64_t fallback) {
    return platform::parseDecimal(t).value_or(fallback);
}

}  // namespace

std::optional<RWebPlayerLine> parseWebPlayerLine(const std::u16string& commandLine) {
    const size_t first = commandLine.find(u';');
    if (first == std::u16string::npos) return std::nullopt;
    std::vector<std::u16string_view> f;
    std::u16string_view rest(commandLine);
    rest.remove_prefix(first + 1);
    while (f.size() < kFields) {
        const size_t end = rest.find(u';');
        if (end == std::u16string_view::npos) return std::nullopt;
        f.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    RWebPlayerLine l;
    l.caption = std::u16string(f[0]);
    l.viewerId = unsignedOr(f[1], 0);
    l.playWindow = unsignedOr(f[2], 0);
    if (l.viewerId == 0 || l.playWindow == 0) return std::nullopt;
    l.url = std::u16string(f[3]);
    l.kernel = fitOr<uint8_t>(signedDecimal(f[4]), 0);
    l.userData = fitOr<uint32_t>(signedDecimal(f[5]), 0);
    l.manualCreate = f[6] != u"0";
    int32_t rect[4] = {0, 0, 0, 0};
    std::u16string_view numbers = f[7];
    // Missing numbers become 0: "100,100" gives 100, 100, 0, 0. Anything after a fourth comma is
    // ignored.
    for (int i = 0; i < 4; ++i) {
        const size_t comma = numbers.find(u',');
        const auto part = numbers.substr(0, comma);
        rect[i] = fitOr<int32_t>(signedDecimal(part), 0);
        numbers = comma == std::u16string_view::npos ? std::u16string_view{} : numbers.substr(comma + 1);
    }
    l.sourceRect = {rect[0], rect[1], rect[2], rect[3]};
    l.zoomOutWidth = fitOr<int32_t>(signedDecimal(f[9]), -1);
    l.timedUpdate = f[10] == u"Y";
    l.updateSeconds = fitOr<uint32_t>(signedDecimal(f[11]), 30);
    return l;
}

}  // namespace webplayer
