#include "host/panel/pages/clock_weather_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/track_bar.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TClockWeatherPage;

// Stands in for the clock or weather proxy: stores what it was told and
// records every command the page sent.
struct FakeFeature {
    bool opened = false;
    common::TPoint position{10, 20};
    uint8_t alpha = 120;
    std::vector<std::string> sent;

    TClockWeatherPage::Feature links() {
        TClockWeatherPage::Feature f;
        f.opened = [this] { return opened; };
        f.position = [this] { return position; };
        f.alpha = [this] { return alpha; };
        f.setPosition = [this](common::TPoint p) {
            position = p;
            sent.push_back("position " + std::to_string(p.X) + "," + std::to_string(p.Y));
        };
        f.setAlpha = [this](uint8_t a) {
            alpha = a;
            sent.push_back("alpha " + std::to_string(a));
        };
        f.close = [this] {
            opened = false;
            sent.push_back("close");
        };
        return f;
    }
};

struct Fakes {
    FakeFeature clock;
    FakeFeature weather;
    std::u16string city = u"北京";
    std::vector<std::u16string> cities{u"北京", u"深圳", u"上海"};

    TClockWeatherPage::Links links() {
        TClockWeatherPage::Links l;
        l.clock = clock.links();
        l.weather = weather.links();
        l.openClock = [this] {
            clock.opened = true;
            clock.sent.push_back("open");
        };
        l.openWeather = [this](const std::u16string& c) {
            weather.opened = true;
            city = c;
            weather.sent.push_back("open");
        };
        l.switchCity = [this](const std::u16string& c) {
            city = c;
            weather.sent.push_back("city");
        };
        l.city = [this] { return city; };
        l.cities = cities;
        return l;
    }
};

TEST(ClockWeatherPage, StartsFromTheProxiesAndDefaultsTheCity) {
    testsupport::widgetApp();
    Fakes fakes;
    fakes.clock.opened = true;
    fakes.city = u"不在列表";
    TClockWeatherPage page(fakes.links());
    EXPECT_TRUE(page.Clocker_Use_CheckBox()->isChecked());
    EXPECT_FALSE(page.Weather_Use_CheckBox()->isChecked());
    EXPECT_EQ(page.Weather_City_ComboBox()->currentText(), QString::fromUtf16(u"深圳"));
    EXPECT_EQ(page.X_Clocker_SpinEdit()->value(), 10);
    EXPECT_EQ(page.Clocker_BGAlphaBlend_TrackBar()->value(), 255 - 120);
    EXPECT_TRUE(fakes.clock.sent.empty());
    EXPECT_TRUE(fakes.weather.sent.empty());
    EXPECT_EQ(page.Clocker_Use_CheckBox()->Tag, 0);
}

TEST(ClockWeatherPage, ControlsSendOnlyRealChanges) {
    testsupport::widgetApp();
    Fakes fakes;
    TClockWeatherPage page(fakes.links());
    // Unchecked: neither slider nor position sends.
    page.Clocker_BGAlphaBlend_TrackBar()->setValue(5);
    page.X_Clocker_SpinEdit()->setValue(77);
    page.Position_SpinEdit_tcExit(*page.X_Clocker_SpinEdit());
    EXPECT_TRUE(fakes.clock.sent.empty());

    page.Clocker_Use_CheckBox()->setChecked(true);
    ASSERT_EQ(fakes.clock.sent, std::vector<std::string>{"open"});
    page.Position_SpinEdit_tcExit(*page.X_Clocker_SpinEdit());
    page.Position_SpinEdit_tcExit(*page.X_Clocker_SpinEdit());  // unchanged now
    page.Y_Clocker_SpinEdit()->setValue(-1000000);
    page.Position_SpinEdit_tcExit(*page.Y_Clocker_SpinEdit());
    page.Clocker_BGAlphaBlend_TrackBar()->setValue(0);
    page.Clocker_BGAlphaBlend_TrackBar()->setValue(0);
    page.Clocker_BGAlphaBlend_TrackBar()->setValue(255);
    const std::vector<std::string> want{"open", "position 77,20", "position 77,-1000000", "alpha 255", "alpha 0"};
    EXPECT_EQ(fakes.clock.sent, want);
    page.Clocker_Use_CheckBox()->setChecked(false);
    EXPECT_EQ(fakes.clock.sent.back(), "close");
}

TEST(ClockWeatherPage, WeatherWithoutCityStaysUnchecked) {
    testsupport::widgetApp();
    Fakes fakes;
    fakes.cities.clear();
    fakes.city.clear();
    TClockWeatherPage page(fakes.links());
    ASSERT_EQ(page.Weather_City_ComboBox()->currentIndex(), -1);
    page.Weather_Use_CheckBox()->setChecked(true);
    EXPECT_FALSE(page.Weather_Use_CheckBox()->isChecked());
    EXPECT_TRUE(fakes.weather.sent.empty());  // nothing started, nothing closed
    EXPECT_EQ(page.Weather_Use_CheckBox()->Tag, 0);
}

TEST(ClockWeatherPage, WeatherOpensWithTheCityAndSwitchesIt) {
    testsupport::widgetApp();
    Fakes fakes;
    TClockWeatherPage page(fakes.links());
    page.Weather_City_ComboBox()->setCurrentIndex(2);  // unchecked: no switch
    EXPECT_TRUE(fakes.weather.sent.empty());
    page.Weather_Use_CheckBox()->setChecked(true);
    EXPECT_EQ(fakes.city, u"上海");
    page.Weather_City_ComboBox()->setCurrentIndex(1);
    EXPECT_EQ(fakes.city, u"深圳");
    EXPECT_EQ(fakes.weather.sent, (std::vector<std::string>{"open", "city"}));
}

TEST(ClockWeatherPage, MessagesDoNotEcho) {
    testsupport::widgetApp();
    Fakes fakes;
    fakes.clock.opened = true;
    fakes.weather.opened = true;
    TClockWeatherPage page(fakes.links());
    fakes.clock.position = {300, 400};
    fakes.clock.alpha = 10;
    page.UpdateFromMessage(0, 100, nullptr);
    EXPECT_EQ(page.X_Clocker_SpinEdit()->value(), 300);
    EXPECT_EQ(page.Clocker_BGAlphaBlend_TrackBar()->value(), 245);
    // The slider under the user's hand keeps its place.
    page.Clocker_BGAlphaBlend_TrackBar()->SetSliderMoving_b8p(true);
    fakes.clock.alpha = 50;
    page.UpdateFromMessage(0, 100, nullptr);
    EXPECT_EQ(page.Clocker_BGAlphaBlend_TrackBar()->value(), 245);
    // The stored city shows without a switch command.
    fakes.city = u"上海";
    page.UpdateFromMessage(1, 100, nullptr);
    EXPECT_EQ(page.Weather_City_ComboBox()->currentText(), QString::fromUtf16(u"上海"));
    page.UpdateFromMessage(1000, 0, nullptr);
    EXPECT_FALSE(page.Clocker_Use_CheckBox()->isChecked());
    page.UpdateFromMessage(0x10000 | 1001, 0, nullptr);  // only the low word counts
    EXPECT_TRUE(page.Clocker_Use_CheckBox()->isChecked());
    page.UpdateFromMessage(1050, 0, nullptr);
    EXPECT_FALSE(page.Weather_Use_CheckBox()->isChecked());
    const std::u16string shown = u"上海";
    page.UpdateFromMessage(1051, 0, &shown);  // the city already shown still checks the box
    EXPECT_TRUE(page.Weather_Use_CheckBox()->isChecked());
    EXPECT_TRUE(fakes.clock.sent.empty());
    EXPECT_TRUE(fakes.weather.sent.empty());
    const std::u16string unknown = u"火星";
    page.UpdateFromMessage(1050, 0, nullptr);
    page.UpdateFromMessage(1051, 0, &unknown);
    EXPECT_FALSE(page.Weather_Use_CheckBox()->isChecked());
    // A user's next change after the page's own writes goes through.
    page.Clocker_BGAlphaBlend_TrackBar()->setValue(100);
    EXPECT_EQ(fakes.clock.sent, std::vector<std::string>{"alpha 155"});
}

TEST(ClockWeatherPage, ANegativeTagIsOnlyReset) {
    testsupport::widgetApp();
    Fakes fakes;
    fakes.clock.opened = true;
    TClockWeatherPage page(fakes.links());
    auto& bar = *page.Clocker_BGAlphaBlend_TrackBar();
    bar.Tag = -1;
    bar.setValue(3);
    EXPECT_EQ(bar.Tag, 0);
    EXPECT_TRUE(fakes.clock.sent.empty());
    bar.setValue(4);
    EXPECT_EQ(fakes.clock.sent, std::vector<std::string>{"alpha 251"});
}

}  // namespace

namespace {

// The clock was placed by its program while the page still showed no
// position; the operator types an X and tabs on, then clicks the weather box.
TEST(ClockWeatherPage, ABoxLeftAsShownSendsNothingAndAnUnsetPlaceShowsEmpty) {
    testsupport::widgetApp();
    Fakes fakes;
    fakes.clock.opened = true;
    fakes.clock.position = {TClockWeatherPage::kPositionNotSet, TClockWeatherPage::kPositionNotSet};
    TClockWeatherPage page(fakes.links());
    EXPECT_EQ(page.X_Clocker_SpinEdit()->text(), QString());
    EXPECT_EQ(page.Y_Clocker_SpinEdit()->text(), QString());
    EXPECT_EQ(page.X_Weather_SpinEdit()->text(), QString::number(10));

    fakes.clock.position = {3354, 488};  // the program's own report, stored by the proxy
    page.X_Clocker_SpinEdit()->setValue(200);
    page.Position_SpinEdit_tcExit(*page.X_Clocker_SpinEdit());
    page.Position_SpinEdit_tcExit(*page.Y_Clocker_SpinEdit());  // the focus leaves the untouched Y
    page.Weather_Use_CheckBox()->setChecked(true);
    page.Position_SpinEdit_tcExit(*page.Y_Clocker_SpinEdit());
    EXPECT_EQ(fakes.clock.sent, std::vector<std::string>{"position 200,488"});
    EXPECT_EQ(fakes.clock.position.X, 200);
    EXPECT_EQ(fakes.clock.position.Y, 488);

    // The proxy's report brings both boxes in line; leaving them sends nothing.
    page.UpdateFromMessage(0, 100, nullptr);
    EXPECT_EQ(page.X_Clocker_SpinEdit()->value(), 200);
    EXPECT_EQ(page.Y_Clocker_SpinEdit()->value(), 488);
    page.Position_SpinEdit_tcExit(*page.X_Clocker_SpinEdit());
    page.Position_SpinEdit_tcExit(*page.Y_Clocker_SpinEdit());
    EXPECT_EQ(fakes.clock.sent.size(), 1u);
    page.Y_Clocker_SpinEdit()->setValue(500);
    page.Position_SpinEdit_tcExit(*page.Y_Clocker_SpinEdit());
    EXPECT_EQ(fakes.clock.sent.back(), "position 200,500");
}

}  // namespace
