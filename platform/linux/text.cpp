/*
 * Converts between UTF-8 and UTF-16 and parses decimal numbers. There are two pairs of
 * conversions: the general one replaces malformed input with U+FFFD and so loses it, while the one
 * for file names carries each undecodable byte through UTF-16 and restores it. Both build on the
 * same decoder and encoder for single code points.
 */
#include "platform/text.h"

#include <charconv>
#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at utf8[i], advancing i; malformed input gives U+FFFD.
char32_t decodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    // The smallest code point that needs this length. Anything below it is an overlong form: C0 80
    // decodes to 0, is under 0x80 and gets replaced.
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; minimum = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; minimum = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; minimum = 0x10000; }
    else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it starts the next code point: E2 82 41 gives
        // U+FFFD and then "A".
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

// Does not check for surrogates; the callers replace or combine them first.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One well-formed code point at s[i], advancing i past it; nullopt (and i
// unchanged) when the bytes there are no valid UTF-8.
std::optional<char32_t> decodeStrict(std::string_view s, size_t& i) {
    size_t at = i;
    const char32_t cp = decodeUtf8(s, at);
    // U+FFFD is both the decoder's error mark and a real character. Only the exact bytes EF BF BD
    // are the character.
    if (cp == kReplacement && !(at - i == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) return std::nullopt;
    i = at;
    return cp;
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        // The 20 bits above 0x10000 are split in halves: U+1F600 leaves 0xF600, which gives D83D
        // and DE00.
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// Bytes that are no UTF-8 travel as lone low surrogates: no valid UTF-8 gives
// one, so the way back is unambiguous.
constexpr char16_t kEscapeBase = 0xDC00;
// Only bytes from 0x80 up can fail to decode, as ASCII is always valid, so escapes run from DC80
// to DCFF.
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

}  // namespace

std::u16string fileNameToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (const auto cp = decodeStrict(bytes, i)) {
            appendUtf16(out, *cp);
        } else {
            // Escapes a single byte and tries again at the next one: a lone E9 becomes DCE9, and
            // valid text after it is still decoded.
            out += static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(bytes[i]));
            ++i;
        }
    }
    return out;
}

std::string fileNameFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        // Pairs are tested before escapes, because a low half may lie in the escape range: D83D
        // DC80 is U+1F480 and not the byte 80.
        if (pair) {
            appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else if (c >= kFirstEscape && c <= kLastEscape) {
            out += static_cast<char>(c - kEscapeBase);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no code point takes more UTF-16 units than UTF-8 bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
            } else {
                // A high surrogate without its low half is replaced alone; the unit after it is
                // handled on the next round.
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::optional<uint64_t> parseDecimal(std::u16string_view text) {
    const std::string s = toUtf8(text);
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be digits: "12a" stops early, while signs and spaces fail at once.
    // 18446744073709551616, one above the largest uint64_t, is out of range and gives nullopt;
    // leading zeros are accepted.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace platform
