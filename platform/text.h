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
// A file-system name (bytes, UTF-8 where it is valid) as UTF-16 and back,
// losing nothing: a byte that is not part of valid UTF-8 becomes the lone low
// surrogate U+DC80..U+DCFF, so a Latin-1 name listed to a console can be
// named again in its requests. Valid UTF-8 maps as toUtf16 maps it.
std::u16string fileNameToUtf16(std::string_view bytes);
std::string fileNameFromUtf16(std::u16string_view text);

// A whole text of decimal digits as a number; nullopt for anything else
// (empty, a sign, other characters, too large).
std::optional<uint64_t> parseDecimal(std::u16string_view text);

}  // namespace platform
