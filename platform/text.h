#pragma once
// The system keeps its texts as UTF-16 (what travels in messages and record files);
// Linux interfaces speak UTF-8. Invalid sequences become U+FFFD.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// A whole text of decimal digits as a number; nullopt for anything else
// (empty, a sign, other characters, too large).
std::optional<uint64_t> parseDecimal(std::u16string_view text);

}  // namespace platform
