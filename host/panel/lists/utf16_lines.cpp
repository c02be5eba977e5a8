#include "host/panel/lists/utf16_lines.h"

#include "common/base/utf16_bytes.h"

namespace panel {

std::vector<uint8_t> utf16Bytes(std::u16string_view text) { return common::utf16LeBytes(text); }

std::u16string fromUtf16Bytes(std::span<const uint8_t> b) {
    std::u16string text;
    text.reserve(b.size() / 2);
    for (size_t k = 0; k + 1 < b.size(); k += 2) text.push_back(static_cast<char16_t>(b[k] | (b[k + 1] << 8)));
    return text;
}

std::vector<std::u16string> utf16Lines(std::span<const uint8_t> bytes) {
    const auto text = fromUtf16Bytes(bytes);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool breaksLine(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

void appendUtf16Line(std::vector<uint8_t>& out, std::u16string_view line) {
    for (char16_t c : line) {
        if (c == u'\r' || c == u'\n') c = u' ';
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.insert(out.end(), {uint8_t{'\r'}, 0, uint8_t{'\n'}, 0});
}

std::u16string fromAscii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::string asciiOf(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) {
        if (c > 0x7F) return {};
        s.push_back(static_cast<char>(c));
    }
    return s;
}

}  // namespace panel
