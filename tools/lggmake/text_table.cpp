/*
 * Turns the tab-separated table into rows sorted by text number, then into one item list per
 * language. Parsing stops at the first bad line: addRow gives the reason and parseTextTable puts
 * the line number before it. The helpers work on views into the caller's text, and it is only
 * copied on conversion to UTF-16.
 */
#include "tools/lggmake/text_table.h"

#include <charconv>

#include "platform/text.h"

namespace lggmake {
namespace {

// Empty fields are kept, so "4\t\tb" gives "4", "" and "b", and an empty line would give one empty
// field.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// from_chars takes no leading blank or plus sign, and the end check refuses trailing characters
// such as in "12x". Leading zeros pass, so "007" and "7" are the same number.
std::optional<int32_t> textNumber(std::string_view field) {
    int32_t n = -1;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (ec != std::errc() || end != field.data() + field.size() || n < 0 || n > kMaxTextNumber)
        return std::nullopt;
    return n;
}

// The reason a data line cannot be taken, or empty when it was added.
std::string addRow(TextTable& table, std::string_view line, size_t languages) {
    const auto fields = splitTabs(line);
    if (fields.size() != languages + 1)
        return "expected " + std::to_string(languages + 1) + " tab-separated fields, found " +
               std::to_string(fields.size());
    const auto number = textNumber(fields[0]);
    if (!number) return "\"" + std::string(fields[0]) + "\" is no text number 0…" +
                        std::to_string(kMaxTextNumber);
    std::vector<std::u16string> texts;
    for (size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].empty()) return "text " + std::to_string(*number) + " is empty in column " +
                                      std::to_string(i + 1);
        texts.push_back(platform::toUtf16(fields[i]));
        // Text that does not come back byte for byte from UTF-16 is refused.
        if (platform::toUtf8(texts.back()) != fields[i])
            return "text " + std::to_string(*number) + " is not valid UTF-8";
    }
    // emplace leaves the earlier row in place and reports false for a number already present.
    if (!table.rows.emplace(*number, std::move(texts)).second)
        return "text " + std::to_string(*number) + " is given twice";
    return {};
}

}  // namespace

std::optional<TextTable> parseTextTable(std::string_view tsv, size_t languages, std::string* error) {
    TextTable table;
    for (size_t lineNo = 1; !tsv.empty(); ++lineNo) {
        const auto newline = tsv.find('\n');
        auto line = tsv.substr(0, newline);
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        tsv.remove_prefix(newline == std::string_view::npos ? tsv.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The blank test comes first, so front() is not called on an empty line. A '#' after a
        // blank does not start a comment.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
        if (auto fault = addRow(table, line, languages); !fault.empty()) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + fault;
            return std::nullopt;
        }
    }
    return table;
}

std::vector<std::u16string> itemsOf(const TextTable& table, size_t column) {
    std::vector<std::u16string> items;
    if (table.rows.empty()) return items;
    // A highest number of 65535 gives 65536 items, because item 0 is included.
    items.resize(static_cast<size_t>(table.rows.rbegin()->first) + 1);
    // at() throws when column is not below the number of languages the table was parsed with.
    for (const auto& [number, texts] : table.rows) items[static_cast<size_t>(number)] = texts.at(column);
    return items;
}

}  // namespace lggmake
