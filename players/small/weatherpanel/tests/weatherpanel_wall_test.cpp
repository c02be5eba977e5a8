// The real weatherpanel program on a test wall, with a local weather service
// and the test as its host.
#include <gtest/gtest.h>

#include "players/small/helperbase/tests/helper_process_rig.h"
#include "players/small/weatherpanel/tests/weather_service.h"
#include "players/small/weatherpanel/weather_window.h"
#include "testsupport/qt_app.h"

namespace weather {
namespace {

using namespace std::chrono_literals;

// Runs the program as a separate process and judges it by its reports, by the pixels on the screen
// and by the requests the service received.
class WeatherPanelOnWall : public helper::rig::HelperOnWall {
protected:
    void SetUp() override {
        HelperOnWall::SetUp();
        // A skip or fatal failure in the base's SetUp only returns from that function, so this one
        // has to stop by itself before it uses what the base did not set up.
        if (IsSkipped() || HasFatalFailure()) return;
        service_ = std::make_unique<sample::WeatherService>();  // inside the test's network
        testsupport::guiApp();
        // Needs the application object from the line above. It is only measured, and it goes away
        // at the end of SetUp.
        TWeatherWindow layout;  // the program's own geometry, to find its labels on the screen
        size_ = layout.size();
        city_ = layout.labelRect("City_Label_tc");
        temperature_ = layout.labelRect("Temperature_Label_tc");
    }
    int startPanel(const std::string& commandLine) {
        return start("weatherpanel", commandLine, "[WEATHER]\nHOST=" + service_->host() + "\n");
    }
    // Label rectangles are relative to the window, so the window's place on the screen is added.
    int white(QPoint at, const QRect& label) {
        return whiteIn(at.x() + label.x(), at.y() + label.y(), label.width(), label.height());
    }

    std::unique_ptr<sample::WeatherService> service_;
    QSize size_;
    QRect city_, temperature_;
};

TEST_F(WeatherPanelOnWall, ShowsTheCityAtTheDefaultPlace) {
    // The fields are city, opacity, place and limit. The huge place value makes the panel choose
    // its own: 16 pixels from the right edge, which for the 938-pixel window is x = 1920 - 938 -
    // 16 = 966.
    startPanel(";北京;120;2147483646,2147483646;0,0,1920,1080;");
    const auto report = next(330);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->size(), 38u + 2 * 2);
    const auto [x, y] = positionOf(*report);
    EXPECT_EQ(x, 1920 - size_.width() - 16);
    EXPECT_EQ(y, 488);
    const QPoint at(x, y);
    EXPECT_TRUE(testsupport::waitFor([&] { return white(at, city_) > 20 && white(at, temperature_) > 20; }, 10s))
        << "city and temperature drawn";
    // Exactly one request so far, and the city came through URL encoding unchanged.
    EXPECT_EQ(service_->cities(), std::vector<std::string>{"北京"});
}

TEST_F(WeatherPanelOnWall, TwentyTwoItemsLeaveThePanelEmpty) {
    auto items = sample::items();
    items.pop_back();
    service_->answer(items);
    startPanel(";北京;120;2147483646,2147483646;0,0,1920,1080;");
    const auto report = next(330);
    ASSERT_TRUE(report);
    const auto [x, y] = positionOf(*report);
    ASSERT_TRUE(testsupport::waitFor([&] { return service_->requests() >= 1; }, 10s));
    // The panel is drawn (its colour shows) but its labels stay empty.
    ASSERT_TRUE(testsupport::waitFor([&] { return screenAt(x + 45, y + 70) == 0x03316c; }, 5s));
    EXPECT_FALSE(testsupport::waitFor([&] { return white({x, y}, city_) > 0; }, 1s));
}

TEST_F(WeatherPanelOnWall, ObeysTheHostAndReportsEachChange) {
    // x = 100 with a limit right edge of 1000: the 938-pixel window is pulled left.
    const int pid = startPanel(";北京;120;100,40;0,0,1000,1080;");
    auto report = next(330);
    ASSERT_TRUE(report);
    // The left edge lands at 1000 - 938 = 62, and y fits and stays at 40.
    EXPECT_EQ(positionOf(*report), std::make_pair(1000 - size_.width(), 40));

    common::ByteWriter city;
    writeCountedString(city, u"锡林浩特");
    send(1052, 0, 0, city.take());
    report = next(330);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 38u + 2 * 4);
    // The first request was for the city given at the start, the second is for the new one.
    ASSERT_TRUE(testsupport::waitFor([&] { return service_->cities().size() >= 2; }, 5s));
    EXPECT_EQ(service_->cities().back(), "锡林浩特");

    send(1054, 200);
    report = next(330);
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[25], 200);

    // x = 300 would put the right edge at 1238, so the window is held at 62 again and only y
    // changes.
    send(1055, 0, 0, point(300, 200));
    report = next(330);
    ASSERT_TRUE(report);
    EXPECT_EQ(positionOf(*report), std::make_pair(1000 - size_.width(), 200));
    EXPECT_TRUE(testsupport::waitFor([&] { return screenAt(1000 - size_.width() + 45, 200 + 70) == 0x03316c; }, 5s))
        << "the panel stands at its new place";

    send(1050, 0);
    EXPECT_TRUE(ends(pid, 3s));
}

TEST_F(WeatherPanelOnWall, ASecondStartEndsAtOnce) {
    const int first = startPanel(";北京;120;2147483646,2147483646;0,0,1920,1080;");
    // Waiting for the first panel's report makes sure it is running before the second starts;
    // otherwise either could be the one that stays.
    ASSERT_TRUE(next(330));
    const int second = startPanel(";上海;120;2147483646,2147483646;0,0,1920,1080;");
    const auto code = platform::waitForChildExit(second, 3s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
}

TEST_F(WeatherPanelOnWall, EndsWhenTheHostIsGone) {
    const int pid = startPanel(";北京;120;2147483646,2147483646;0,0,1920,1080;");
    ASSERT_TRUE(next(330));
    // Shows that the panel does not end for some other reason, so that the exit below can be put
    // down to the vanished host.
    EXPECT_FALSE(ends(pid, 1500ms)) << "the host is there";
    presence_->vanishWindow();
    EXPECT_TRUE(ends(pid, 2500ms));
}

}  // namespace
}  // namespace weather
