#pragma once
// %xx escapes of addresses and requests, decoded.
#include <optional>
#include <string>
#include <string_view>

namespace common {

enum class BadEscape { Refuse, Keep };

// A '%' not followed by two hex digits refuses the whole text (nullopt) or
// stays as it stands.
inline std::optional<std::string> percentDecoded(std::string_view text, BadEscape bad) {
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            const int high = i + 1 < text.size() ? hex(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
            if (bad == BadEscape::Refuse) return std::nullopt;
        }
        out += text[i];
    }
    return out;
}

}  // namespace common
