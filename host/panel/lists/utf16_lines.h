#pragma once
// The line files of the operator panel's lists: UTF-16LE without byte-order
// mark, every line ended by CR LF.
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

std::vector<uint8_t> utf16Bytes(std::u16string_view text);
// An odd last byte is no character.
std::u16string fromUtf16Bytes(std::span<const uint8_t> bytes);
// Split at LF, a CR before it dropped; a last line without its end still counts.
std::vector<std::u16string> utf16Lines(std::span<const uint8_t> bytes);
// A CR or LF inside the line is written as a space: the reader splits at
// every LF, so a break kept would shift every line after it.
void appendUtf16Line(std::vector<uint8_t>& out, std::u16string_view line);
// Whether the text holds a CR or LF, which no line of these files can carry.
bool breaksLine(std::u16string_view text);
// ASCII text as UTF-16, and back (empty when a character is not ASCII).
std::u16string fromAscii(std::string_view text);
std::string asciiOf(std::u16string_view text);

// The whole text as a decimal number of type T, or nullopt (no sign, nothing after it).
template <class T>
std::optional<T> unsignedOf(std::u16string_view text) {
    const auto s = asciiOf(text);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || s[0] == '-' || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace panel
