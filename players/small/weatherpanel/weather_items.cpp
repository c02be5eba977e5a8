/*
 * Turns the service's XML into a list of label assignments in two steps: extractItems cuts out the
 * texts between string tags, and mapWeatherItems assigns them to labels by position. The
 * assignments go through one Mapping, whose flag drops at the first missing separator; from then
 * on its methods add nothing. What was collected before that is still returned, so a damaged
 * answer gives a partial list.
 */
#include "players/small/weatherpanel/weather_items.h"

#include <optional>

#include "platform/text.h"

namespace weather {
namespace {

using Text = std::u16string;

// Collects the assignments; a step that misses its separator stops the rest.
class Mapping {
public:
    // Keeps a reference, so the item list has to outlive the mapping.
    explicit Mapping(const std::vector<Text>& items) : items_(items) {}
    bool going() const { return going_; }
    std::vector<LabelText> take() { return std::move(out_); }

    const Text& item(size_t i) const { return items_[i]; }
    void set(const char* label, Text text) {
        if (going_) out_.push_back({label, std::move(text), false});
    }
    // The file name's part before the dot selects the picture: "0.gif" gives "WImg_a_0".
    void picture(const char* image, const Text& item) {
        const auto code = before(item, u".");
        if (code) out_.push_back({image, u"WImg_a_" + *code, true});
    }
    // Splits at the first blank into two labels.
    void split(const char* first, const char* second, const Text& item) {
        // "12月31日 晴" gives "12月31日" and "晴". Without a blank neither label is set, and the mapping
        // stops.
        const auto at = find(item, u" ");
        if (!at) return;
        set(first, item.substr(0, *at));
        set(second, item.substr(*at + 1));
    }
    // The one place where the mapping is stopped. Once stopped it finds nothing, even if the
    // separator is there.
    std::optional<size_t> find(const Text& text, std::u16string_view what, size_t from = 0) {
        if (!going_) return std::nullopt;
        const size_t at = text.find(what, from);
        if (at == Text::npos) {
            going_ = false;
            return std::nullopt;
        }
        return at;
    }
    std::optional<Text> before(const Text& text, std::u16string_view what) {
        const auto at = find(text, what);
        if (!at) return std::nullopt;
        return text.substr(0, *at);
    }

private:
    const std::vector<Text>& items_;
    std::vector<LabelText> out_;
    bool going_ = true;
};

void mapUpdateTime(Mapping& m) {
    const Text& item = m.item(4);
    const auto at = m.find(item, u" ");
    // Takes five characters after the blank: "2026-12-31 20:15:00" becomes "20:15更新".
    if (at) m.set("UpdateTime_Label_tc", item.substr(*at + 1, 5) + u"更新");
}

// Item 10, the current conditions: "...气温：<t>℃...：?<wind>；?<humidity>；?<uv>..".
void mapConditions(Mapping& m) {
    Text rest = m.item(10);
    const auto start = m.find(rest, u"气温：");
    if (!start) return;
    // Three is the length of "气温：", so the rest begins with the temperature itself.
    rest = rest.substr(*start + 3);
    const auto degree = m.find(rest, u"℃");
    if (!degree) return;
    m.set("Temperature_Label_tc", rest.substr(0, *degree));
    // Searches from the degree mark on, so a colon before it is not taken for the one in front of
    // the wind.
    const auto colon = m.find(rest, u"：", *degree);
    if (!colon) return;
    // Steps over the colon and one more character. The min is needed because substr throws when
    // the start lies past the end, as it would with the colon as last character.
    rest = rest.substr(std::min(rest.size(), *colon + 2));
    const char* const labels[] = {"WindLevel_Label_tc", "Humidity_Label_tc"};
    for (const char* label : labels) {
        const auto semicolon = m.find(rest, u"；");
        if (!semicolon) return;
        m.set(label, rest.substr(0, *semicolon));
        rest = rest.substr(std::min(rest.size(), *semicolon + 2));
    }
    // The last part has no separator to look for; its final two characters are cut off. The size
    // check keeps the unsigned subtraction from wrapping and leaves the label empty for a shorter
    // rest.
    m.set("Ultraviolet_Label_tc", rest.size() > 2 ? rest.substr(0, rest.size() - 2) : Text());
}

struct DayLabels {
    size_t firstItem;
    const char* range;
    const char* date;
    const char* style;
    const char* wind;
    const char* image;
};

// A day takes four consecutive items from firstItem: range, date with style, wind, picture.
// Tomorrow uses 12 to 15 and the third day 17 to 20.
constexpr DayLabels kLaterDays[] = {
    {12, "TempRange_Tomorrow_Label_tc", "Tomorrow_Label_tc", "WeatherStyle_Tomorrow_Label_tc",
     "WindStyle_Tomorrow_Label_tc", "WeatherStyle_Tomorrow_Image_tc"},
    {17, "TempRange_ThirdDay_Label_tc", "ThirdDay_Label_tc", "WeatherStyle_ThirdDay_Label_tc",
     "WindStyle_ThirdDay_Label_tc", "WeatherStyle_ThirdDay_Image_tc"},
};

void mapLaterDay(Mapping& m, const DayLabels& day) {
    m.set(day.range, m.item(day.firstItem));
    m.split(day.date, day.style, m.item(day.firstItem + 1));
    m.set(day.wind, m.item(day.firstItem + 2));
    if (m.going()) m.picture(day.image, m.item(day.firstItem + 3));
}

}  // namespace

std::vector<Text> extractItems(std::string_view xml) {
    constexpr std::string_view open = "<string>", close = "</string>";
    std::vector<Text> items;
    size_t from = 0;
    for (;;) {
        const size_t start = xml.find(open, from);
        if (start == std::string_view::npos) break;
        // Searching from behind the opening tag lets an empty item count as an item with no text.
        const size_t end = xml.find(close, start + open.size());
        if (end == std::string_view::npos) break;
        items.push_back(platform::toUtf16(xml.substr(start + open.size(), end - start - open.size())));
        from = end + close.size();
    }
    // Too few items give an empty list, so callers need only one test for failure.
    if (items.size() < kItemsNeeded) items.clear();
    return items;
}

std::vector<LabelText> mapWeatherItems(const std::vector<Text>& items) {
    // Item access has no range check of its own; this test covers the fixed positions used below,
    // the highest being 20.
    if (items.size() < kItemsNeeded) return {};
    Mapping m(items);
    m.set("City_Label_tc", m.item(1));
    mapUpdateTime(m);
    m.set("TempRange_Today_Label_tc", m.item(5));
    m.split("Today_Label_tc", "WeatherStyle_Today_Label_tc", m.item(6));
    m.set("WindStyle_Today_Label_tc", m.item(7));
    if (m.going()) m.picture("WeatherStyle_Today_Image_tc", m.item(8));
    if (m.going()) mapConditions(m);
    for (const DayLabels& day : kLaterDays)
        if (m.going()) mapLaterDay(m, day);
    return m.take();
}

}  // namespace weather
