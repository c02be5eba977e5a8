#pragma once
// UTF-16 text as its little-endian bytes, as records, links and sealed
// secrets carry it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline std::vector<uint8_t> utf16LeBytes(std::u16string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// nullopt for an odd count: no whole characters.
inline std::optional<std::u16string> utf16FromLeBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() % 2) return std::nullopt;
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) out.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return out;
}

}  // namespace common
