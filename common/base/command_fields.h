#pragma once
// The small players' command lines: one argument of ';'-ended fields, after
// the program's quoted path when a whole line is given ("path" ;a;b;...).
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace common {

// The first N fields, each ended by its ';'; nullopt when one is not closed,
// or when the quoted path has no blank after it.
template <size_t N>
std::optional<std::array<std::string_view, N>> closedFields(std::string_view line) {
    if (!line.empty() && line.front() == '"') {
        const size_t pathEnd = line.find("\" ");
        if (pathEnd == std::string_view::npos) return std::nullopt;
        line.remove_prefix(pathEnd + 2);
    }
    std::array<std::string_view, N> fields;
    for (auto& field : fields) {
        const size_t end = line.find(';');
        if (end == std::string_view::npos) return std::nullopt;
        field = line.substr(0, end);
        line.remove_prefix(end + 1);
    }
    return fields;
}

// The whole field as a decimal number; anything else (signs, trailing text,
// out of the type's range) gives 0.
template <class T>
T decimalOrZero(std::string_view text) {
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace common
