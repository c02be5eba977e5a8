#pragma once
// The weather service's answer: an XML text whose items stand between
// "<string>" and "</string>", taken by position. An answer needs 23 items;
// each label's text is cut from its item at fixed separators, and the first
// separator missing stops the mapping there (later labels keep their text).
#include <string>
#include <string_view>
#include <vector>

namespace weather {

constexpr size_t kItemsNeeded = 23;

// The items in order; empty when fewer than kItemsNeeded came.
std::vector<std::u16string> extractItems(std::string_view xml);

struct LabelText {
    std::string label;     // the label's (or picture's) object name
    std::u16string text;   // for a picture: its resource name "WImg_a_<code>"
    bool picture = false;
};

// What the items put where, in order, up to the first missing separator;
// nothing for fewer than kItemsNeeded items.
std::vector<LabelText> mapWeatherItems(const std::vector<std::u16string>& items);

}  // namespace weather
