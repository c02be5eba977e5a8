#pragma once
// The lines of a profile-format settings file and the edits the writer makes on
// them (not part of the platform interface; platform/ini.h is).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct IniLine {
    enum class Kind { Other, Section, Key };  // Other: blank, comment or ignored text
    Kind kind = Kind::Other;
    std::string text;   // as in the file, without the line end
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, one pair of matching quotes removed
};

struct IniText {
    std::vector<IniLine> lines;
    bool bom = false;          // the file started with a byte-order mark
    std::string eol = "\n";    // the file's own line end, kept on rewrite
};

// The lines of a section: its header and every line up to the next header.
struct SectionRange {
    size_t header;
    size_t end;
};

// Bytes of a file (UTF-8, UTF-8 with BOM or UTF-16LE with BOM) to lines.
IniText parseIni(std::string_view bytes);
// Lines back to UTF-8 bytes (with a UTF-8 BOM when the file had any BOM).
std::string formatIni(const IniText& text);

bool sameName(std::string_view a, std::string_view b);
std::string_view trim(std::string_view s);

// The first section of that name: later duplicates are not seen, as in Windows.
std::optional<SectionRange> findSection(const IniText& text, std::string_view section);
// The first line of that key inside the range.
std::optional<size_t> findKey(const IniText& text, SectionRange range, std::string_view key);
// Key names of the section in file order, each name once.
std::vector<std::string> keyNames(const IniText& text, SectionRange range);

// value must not hold a line break; section and key must be valid names.
void setValue(IniText& text, std::string_view section, std::string_view key,
              std::string_view value);
// Removes every section of that name; false when there was none.
bool eraseSection(IniText& text, std::string_view section);
// Removes every line of the key in the section; false when there was none.
bool deleteKey(IniText& text, std::string_view section, std::string_view key);

}  // namespace platform::detail
