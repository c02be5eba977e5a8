/*
 * Feeds sample service answers through extractItems and mapWeatherItems and compares the resulting
 * labels with a fixed table. The parameterised suite damages one item at a time and expects the
 * labels before the damaged one to survive and the rest to be absent. That works because the
 * mapping runs in a fixed order and stops at a missing separator. The last test covers the minimum
 * item count and the tag scanning.
 */
#include "players/small/weatherpanel/weather_items.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/text.h"
#include "players/small/weatherpanel/tests/weather_sample.h"

namespace weather {
namespace {

using Labels = std::map<std::string, std::string>;

// Flattens the list into a map, so a case checks which labels are set and to what, not their
// order; a label set twice would keep its last text. Pictures get a prefix so that a plain text
// with the same content would not match.
Labels mapped(const std::vector<std::string>& items) {
    Labels out;
    for (const auto& t : mapWeatherItems(extractItems(sample::xml(items))))
        out[t.label] = (t.picture ? "picture " : "") + platform::toUtf8(t.text);
    return out;
}

// Expected result for the unchanged sample. The wind text is "风 2级" because the mapping skips two
// characters from the colon in "：北风 2级", the separator and the one after it; the humidity text
// starts at "度" for the same reason.
const Labels kAll = {
    {"City_Label_tc", "北京"},
    {"UpdateTime_Label_tc", "20:15更新"},
    {"TempRange_Today_Label_tc", "-8℃/2℃"},
    {"Today_Label_tc", "12月31日"},
    {"WeatherStyle_Today_Label_tc", "晴"},
    {"WindStyle_Today_Label_tc", "北风3-4级"},
    {"WeatherStyle_Today_Image_tc", "picture WImg_a_0"},
    {"Temperature_Label_tc", "-3"},
    {"WindLevel_Label_tc", "风 2级"},
    {"Humidity_Label_tc", "度：45%"},
    {"Ultraviolet_Label_tc", "外线强度："},
    {"TempRange_Tomorrow_Label_tc", "-10℃/0℃"},
    {"Tomorrow_Label_tc", "1月1日"},
    {"WeatherStyle_Tomorrow_Label_tc", "多云"},
    {"WindStyle_Tomorrow_Label_tc", "北风2级"},
    {"WeatherStyle_Tomorrow_Image_tc", "picture WImg_a_1"},
    {"TempRange_ThirdDay_Label_tc", "-9℃/1℃"},
    {"ThirdDay_Label_tc", "1月2日"},
    {"WeatherStyle_ThirdDay_Label_tc", "阴"},
    {"WindStyle_ThirdDay_Label_tc", "无持续风向微风"},
    {"WeatherStyle_ThirdDay_Image_tc", "picture WImg_a_2"},
};

// The labels of kAll up to (not including) the first one named.
Labels before(const std::string& stop) {
    // Must follow the order in which mapWeatherItems sets its labels, since everything from the
    // stop label on is left out. A name missing from kAll makes at() throw; an empty stop matches
    // no name and gives the whole table.
    static const char* const order[] = {
        "City_Label_tc", "UpdateTime_Label_tc", "TempRange_Today_Label_tc", "Today_Label_tc",
        "WeatherStyle_Today_Label_tc", "WindStyle_Today_Label_tc", "WeatherStyle_Today_Image_tc",
        "Temperature_Label_tc", "WindLevel_Label_tc", "Humidity_Label_tc", "Ultraviolet_Label_tc",
        "TempRange_Tomorrow_Label_tc", "Tomorrow_Label_tc", "WeatherStyle_Tomorrow_Label_tc",
        "WindStyle_Tomorrow_Label_tc", "WeatherStyle_Tomorrow_Image_tc", "TempRange_ThirdDay_Label_tc",
        "ThirdDay_Label_tc", "WeatherStyle_ThirdDay_Label_tc", "WindStyle_ThirdDay_Label_tc",
        "WeatherStyle_ThirdDay_Image_tc"};
    Labels out;
    for (const char* name : order) {
        if (name == stop) break;
        out[name] = kAll.at(name);
    }
    return out;
}

struct MapCase {
    const char* name;
    size_t item;          // the item changed (kItemsNeeded: none)
    const char* text;     // its new text
    const char* stopsAt;  // first label left alone ("" = none)
};

class Mapping : public ::testing::TestWithParam<MapCase> {};

// When the blank of a two-part item is missing, neither of its labels is set, so such a case stops
// at the first of the pair.
TEST_P(Mapping, StopsAtTheFirstMissingSeparator) {
    const auto& c = GetParam();
    auto items = sample::items();
    if (c.item < items.size()) items[c.item] = c.text;
    EXPECT_EQ(mapped(items), before(c.stopsAt));
}

// The item 10 cases fail one step later each time: without "℃" not even the temperature is set,
// without a colon after it the temperature stays but the wind goes, and without the last "；" the
// wind stays too.
INSTANTIATE_TEST_SUITE_P(
    Items, Mapping,
    ::testing::Values(MapCase{"whole", kItemsNeeded, "", ""},
                      MapCase{"update_time_without_blank", 4, "2026-12-31", "UpdateTime_Label_tc"},
                      MapCase{"today_without_blank", 6, "12月31日晴", "Today_Label_tc"},
                      MapCase{"picture_without_dot", 8, "0gif", "WeatherStyle_Today_Image_tc"},
                      MapCase{"no_temperature_mark", 10, "今日天气实况：-3℃；", "Temperature_Label_tc"},
                      MapCase{"no_degree", 10, "气温：-3；风力：北风 2级；湿度：45%；", "Temperature_Label_tc"},
                      MapCase{"no_second_colon", 10, "气温：-3℃；北风 2级；湿度45%；", "WindLevel_Label_tc"},
                      MapCase{"no_humidity_end", 10, "气温：-3℃；风力：北风 2级；湿度45%", "Humidity_Label_tc"},
                      MapCase{"third_day_without_blank", 18, "1月2日阴", "ThirdDay_Label_tc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeatherItems, NeedTwentyThreeClosedItems) {
    auto items = sample::items();
    EXPECT_EQ(extractItems(sample::xml(items)).size(), 23u);
    items.pop_back();
    EXPECT_TRUE(extractItems(sample::xml(items)).empty()) << "22 items are a failure";
    EXPECT_TRUE(mapWeatherItems(std::vector<std::u16string>(22, u"x")).empty());
    // An item without its closing tag ends the list there.
    auto xml = sample::xml(sample::items());
    // Item 14 is the first to hold "北风2级" without a blank. With its closing tag gone the search
    // runs on to that of item 15, the two become one text, and 22 items are left, one too few.
    xml.replace(xml.find("</string>", xml.find("北风2级")), 9, "");
    EXPECT_TRUE(extractItems(xml).empty());
    EXPECT_TRUE(extractItems("").empty());
    EXPECT_EQ(extractItems(sample::xml(std::vector<std::string>(30, ""))).size(), 30u) << "empty items count";
}

}  // namespace
}  // namespace weather
