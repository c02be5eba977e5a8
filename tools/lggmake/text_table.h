#pragma once
// The project's text table lang/texts.tsv: UTF-8, one text number per line as
// "number<TAB>text in language 1<TAB>text in language 2 …", in the column order of
// kLibraryLanguages. Lines of only blanks and lines starting with '#' are
// comments.
// Texts hold no tabs or line breaks; there are no escapes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lggmake {

struct LibraryLanguage {
    uint32_t id;
    std::u16string_view name;    // shown in the language list
    std::u16string_view nameCn;  // the name in Chinese
    std::u16string_view memo;
};

// The languages of the library, in the column order of the text table. English
// stays present: the manager falls back to it for every language it lacks.
inline constexpr LibraryLanguage kLibraryLanguages[] = {
    {1033, u"English", u"英语", u"English (United States)"},
    {2052, u"简体中文", u"简体中文", u"Chinese (Simplified, PRC)"},
};

// Numbers above this are refused: every number below the highest one costs a
// length entry in each language.
constexpr int32_t kMaxTextNumber = 65535;

struct TextTable {
    std::map<int32_t, std::vector<std::u16string>> rows;  // number -> one text per language
};

// nullopt with "line N: reason" in *error for a malformed line, a number out of
// range or given twice, an empty text, or text that is not valid UTF-8.
std::optional<TextTable> parseTextTable(std::string_view tsv, size_t languages, std::string* error);

// The texts of one language column in item order 0 … highest number; numbers
// without a row get an empty text.
std::vector<std::u16string> itemsOf(const TextTable& table, size_t column);

}  // namespace lggmake
