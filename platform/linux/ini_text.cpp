#include "platform/linux/ini_text.h"

#include <cstdint>

#include "platform/text.h"

namespace platform::detail {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Written values are quoted only where a reader would otherwise change them, so a
// write followed by a read gives the same text and plain values stay plain.
std::string encodeValue(std::string_view value) {
    if (!value.empty() && (trim(value).size() != value.size() || unquote(value) != value))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

// Copied Windows files may be UTF-16; the system's texts are UTF-8 here.
std::string decodeUtf16Le(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                       (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return toUtf8(units);
}

IniLine parseLine(std::string text) {
    IniLine line;
    const std::string_view t = trim(text);
    if (t.empty() || t.front() == ';') {
        // comment or blank
    } else if (t.front() == '[') {
        if (const size_t close = t.find(']'); close != std::string_view::npos) {
            line.kind = IniLine::Kind::Section;
            line.name = trim(t.substr(1, close - 1));
        }
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        const std::string_view name = trim(t.substr(0, eq));
        if (!name.empty()) {
            line.kind = IniLine::Kind::Key;
            line.name = name;
            line.value = unquote(trim(t.substr(eq + 1)));
        }
    }
    line.text = std::move(text);
    return line;
}

IniLine keyLine(std::string_view key, std::string_view value) {
    IniLine line;
    line.kind = IniLine::Kind::Key;
    line.name = key;
    line.value = value;
    line.text = std::string(key) + "=" + encodeValue(value);
    return line;
}

IniLine sectionLine(std::string_view section) {
    IniLine line;
    line.kind = IniLine::Kind::Section;
    line.name = section;
    line.text = "[" + std::string(section) + "]";
    return line;
}

}  // namespace

std::string_view trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

IniText parseIni(std::string_view bytes) {
    IniText out;
    std::string content;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        out.bom = true;
        content = bytes.substr(kUtf8Bom.size());
    } else if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) {
        out.bom = true;
        content = decodeUtf16Le(bytes.substr(kUtf16LeBom.size()));
    } else {
        content = bytes;
    }
    if (const size_t lf = content.find('\n'); lf != std::string::npos && lf > 0 &&
                                              content[lf - 1] == '\r')
        out.eol = "\r\n";
    size_t start = 0;
    while (start < content.size()) {
        size_t lf = content.find('\n', start);
        if (lf == std::string::npos) lf = content.size();
        std::string line = content.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(parseLine(std::move(line)));
        start = lf + 1;
    }
    return out;
}

std::string formatIni(const IniText& text) {
    std::string out = text.bom ? std::string(kUtf8Bom) : std::string();
    for (const auto& line : text.lines) {
        out += line.text;
        out += text.eol;
    }
    return out;
}

std::optional<SectionRange> findSection(const IniText& text, std::string_view section) {
    const auto& lines = text.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Kind::Section || !sameName(lines[i].name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != IniLine::Kind::Section) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const IniText& text, SectionRange range, std::string_view key) {
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (text.lines[i].kind == IniLine::Kind::Key && sameName(text.lines[i].name, key))
            return i;
    return std::nullopt;
}

std::vector<std::string> keyNames(const IniText& text, SectionRange range) {
    std::vector<std::string> names;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto& line = text.lines[i];
        if (line.kind == IniLine::Kind::Key && findKey(text, range, line.name) == i)
            names.push_back(line.name);
    }
    return names;
}

void setValue(IniText& text, std::string_view section, std::string_view key,
              std::string_view value) {
    auto& lines = text.lines;
    const auto range = findSection(text, section);
    if (!range) {
        if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back(IniLine{});
        lines.push_back(sectionLine(section));
        lines.push_back(keyLine(key, value));
        return;
    }
    if (const auto at = findKey(text, *range, key)) {
        lines[*at] = keyLine(lines[*at].name, value);  // keeps the file's spelling
        return;
    }
    // After the section's last key: blank lines and comments that lead into the
    // next section stay where they are.
    size_t after = range->header;
    for (size_t i = range->header + 1; i < range->end; ++i)
        if (lines[i].kind == IniLine::Kind::Key) after = i;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), keyLine(key, value));
}

bool eraseSection(IniText& text, std::string_view section) {
    bool erased = false;
    while (const auto range = findSection(text, section)) {
        text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                         text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
        erased = true;
    }
    return erased;
}

bool deleteKey(IniText& text, std::string_view section, std::string_view key) {
    const auto range = findSection(text, section);
    if (!range) return false;
    bool deleted = false;
    for (size_t i = range->end; i-- > range->header + 1;) {
        const auto& line = text.lines[i];
        if (line.kind == IniLine::Kind::Key && sameName(line.name, key)) {
            text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(i));
            deleted = true;
        }
    }
    return deleted;
}

}  // namespace platform::detail
