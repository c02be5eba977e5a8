// Parsing of monitor layouts ("1920x1080+0+0,*1920x1080+1920+0").
#include <charconv>
#include <optional>
#include <string>

#include "platform/screens.h"

namespace platform {
namespace {

constexpr size_t kMaxMonitors = 256;  // the geometry numbers monitors in a byte
constexpr int32_t kMaxSize = 32767;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only (no sign, no spaces), within [low, high]; consumes them from s.
std::optional<int32_t> takeNumber(std::string_view& s, int32_t low, int32_t high) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars takes a minus sign for a signed type, so it is refused here. Testing end first
    // also ensures that s is not empty when front() is called.
    if (error != std::errc{} || end == s.data() || s.front() == '-' || s.front() == '+')
        return std::nullopt;
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "+N" or "-N".
std::optional<int32_t> takePosition(std::string_view& s) {
    if (s.empty() || (s.front() != '+' && s.front() != '-')) return std::nullopt;
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    // The sign is already consumed, so "+-5" fails on its second sign. The negative side reaches
    // one further, to -32768.
    const auto magnitude = takeNumber(s, 0, negative ? 32768 : 32767);
    if (!magnitude) return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

std::optional<Monitor> parseMonitor(std::string_view s) {
    Monitor m;
    if (!s.empty() && s.front() == '*') {
        m.primary = true;
        s.remove_prefix(1);
    }
    const auto width = takeNumber(s, 1, kMaxSize);
    if (!width || s.empty() || s.front() != 'x') return std::nullopt;
    s.remove_prefix(1);
    const auto height = takeNumber(s, 1, kMaxSize);
    if (!height) return std::nullopt;
    const auto x = takePosition(s);
    if (!x) return std::nullopt;
    const auto y = takePosition(s);
    if (!y || !s.empty()) return std::nullopt;
    // Right and bottom are exclusive: "*1920x1080+1920+0" gives {1920, 0, 3840, 1080}, marked
    // primary. The limits keep each sum at 65534 or less, far from overflow.
    m.bounds = {*x, *y, *x + *width, *y + *height};
    return m;
}

}  // namespace

std::optional<std::vector<Monitor>> parseMonitorLayout(std::string_view text) {
    std::vector<Monitor> out;
    int primaries = 0;
    while (true) {
        const size_t comma = text.find(',');
        auto monitor = parseMonitor(trimmed(text.substr(0, comma)));
        // One bad entry rejects the whole text. Empty text or a trailing comma leaves an empty
        // entry, which fails here too, as does a 257th monitor.
        if (!monitor || out.size() == kMaxMonitors) return std::nullopt;
        primaries += monitor->primary ? 1 : 0;
        // Names count from 1 in text order; arrangeMonitors finds the monitors by them.
        monitor->name = "LAYOUT-" + std::to_string(out.size() + 1);
        out.push_back(std::move(*monitor));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Two marks are an error, but none is accepted: keepOnePrimary then picks the first monitor.
    if (primaries > 1) return std::nullopt;
    return out;
}

}  // namespace platform
