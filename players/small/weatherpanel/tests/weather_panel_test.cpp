// The weather panel in this process (offscreen): its labels, its timers and
// its link, with a local weather service and a plain socket as the host.
#include "players/small/weatherpanel/weather_program.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTimer>

#include <atomic>

#include "common/base/message.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "players/small/weatherpanel/tests/weather_service.h"
#include "players/small/helperbase/tests/in_process_host.h"
#include "testsupport/qt_app.h"

namespace weather {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The panel is a local of each test, so it is destroyed before the service and host it talks to,
// and before closed_, which its onClose callback writes.
class WeatherPanel : public ::testing::Test {
protected:
    // Qt needs its application object before a window is created.
    void SetUp() override { testsupport::guiApp(); }

    // The host is only a socket here, so the panel's watch on it is switched off. The limit is the
    // time given to one fetch, and today replaces the date source so that a test can move the day.
    std::unique_ptr<TWeatherPanel> start(const std::string& city, std::chrono::milliseconds limit = 10s,
                                         std::function<QDate()> today = {}) {
        helper::HelperArgs args;
        args.city = city;
        args.opacity = 120;
        args.position = {100, 40};
        args.limit = {0, 0, 3840, 2160};
        WeatherOptions options;
        options.serviceHost = service_.host();
        options.fetchLimit = limit;
        options.hostPort = host_.port();
        options.watchHost = false;
        options.onClose = [this] { closed_ = true; };
        options.today = std::move(today);
        return std::make_unique<TWeatherPanel>(args, options);
    }
    // Gives nullopt when the time runs out, so a short timeout also serves to check that nothing
    // was reported.
    std::optional<Bytes> nextReport(std::chrono::milliseconds timeout = 5s) {
        return host_.nextReport(kWeatherStatusSubType, timeout);
    }
    // Runs the event loop between looks: fetched items arrive on a worker thread and are posted to
    // the main one, so without processEvents the labels would not change while the test waits.
    bool shows(TWeatherPanel& panel, const char* label, const std::string& text,
               std::chrono::milliseconds timeout = 5s) {
        return testsupport::waitFor([&] {
            QCoreApplication::processEvents();
            return panel.window().labelText(label) == QString::fromStdString(text);
        }, timeout);
    }
    void send(uint16_t subType, int16_t v16, const Bytes& body = {}) {
        host_.send(kComponentWeatherPanel, subType, v16, 0, body);
    }
    static Bytes cityBody(std::u16string_view city) {
        common::ByteWriter w;
        writeCountedString(w, city);
        return w.take();
    }

    sample::WeatherService service_;
    helper::testing::InProcessHost host_;
    bool closed_ = false;
};

TEST_F(WeatherPanel, TwentyThreeItemsFillTheLabels) {
    auto panel = start("北京");
    ASSERT_TRUE(shows(*panel, "City_Label_tc", "北京"));
    EXPECT_EQ(panel->window().labelText("Temperature_Label_tc"), "-3");
    EXPECT_EQ(panel->window().labelText("WindStyle_ThirdDay_Label_tc"), QString::fromUtf16(u"无持续风向微风"));
    EXPECT_EQ(panel->window().pictureOf("WeatherStyle_ThirdDay_Image_tc"), "WImg_a_2") << "case does not matter";
    // Qt counts Monday as 1 to Sunday as 7, and the remainder turns Sunday into 0, the start of
    // the name table. On a Saturday, 6, the third day is (6 + 2) % 7 = 1, Monday.
    const int today = QDate::currentDate().dayOfWeek() % 7;
    EXPECT_EQ(panel->window().labelText("Week_Today_Label_tc"), QString::fromUtf16(kWeekDayNames[today]));
    EXPECT_EQ(panel->window().labelText("Week_ThirdDay_Label_tc"),
              QString::fromUtf16(kWeekDayNames[(today + 2) % 7]));
}

TEST_F(WeatherPanel, TwentyTwoItemsChangeNothing) {
    auto items = sample::items();
    items.pop_back();
    service_.answer(items);
    auto panel = start("北京");
    // Waits until the service was really asked; otherwise the empty labels below could just mean
    // that the fetch had not begun.
    ASSERT_TRUE(testsupport::waitFor([&] { return service_.requests() >= 1; }, 5s));
    EXPECT_FALSE(shows(*panel, "City_Label_tc", "北京", 500ms));
    EXPECT_EQ(panel->window().labelText("City_Label_tc"), "");
    EXPECT_EQ(panel->refreshesShown(), 0u);
}

TEST_F(WeatherPanel, ANewCityIsShownAndReported) {
    auto panel = start("北京");
    // Takes the report sent at the start, so that the next one read belongs to the city switch.
    ASSERT_TRUE(nextReport());
    ASSERT_TRUE(shows(*panel, "City_Label_tc", "北京"));
    send(kSwitchCity, 0, cityBody(u"锡林浩特"));
    ASSERT_TRUE(shows(*panel, "City_Label_tc", "锡林浩特"));
    const auto report = nextReport();
    ASSERT_TRUE(report);
    // The length grows by two bytes for each UTF-16 unit of the city, here four. The fields read
    // below start at byte 24: a flag, the opacity at 25, x at 26, y at 30 and the counted city at
    // 34.
    ASSERT_EQ(report->size(), 38u + 2 * 4);
    common::ByteReader r(std::span<const uint8_t>(*report).subspan(24));
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.u8(), 120);
    EXPECT_EQ(r.i32(), 100);
    EXPECT_EQ(r.i32(), 40);
    EXPECT_EQ(readCountedString(r), u"锡林浩特");
    // A city whose length runs past the datagram is dropped whole.
    auto cut = cityBody(u"上海");
    // Removes one UTF-16 unit while the count in front still says two.
    cut.resize(cut.size() - 2);
    send(kSwitchCity, 0, cut);
    EXPECT_FALSE(nextReport(500ms));
    EXPECT_EQ(panel->city(), u"锡林浩特");
}

// The host stores the city the panel reports: one off the list is never taken.
TEST_F(WeatherPanel, ACityOffTheListIsDropped) {
    auto panel = start("北京");
    ASSERT_TRUE(nextReport());
    // "锡林" is the beginning of a listed city, so it shows that the whole name has to match.
    for (const auto* city : {u"a;b;c", u"Atlantis", u"锡林"}) {
        send(kSwitchCity, 0, cityBody(city));
        EXPECT_FALSE(nextReport(500ms)) << platform::toUtf8(city);
        EXPECT_EQ(panel->city(), u"北京");
    }
    // A listed city still gets through afterwards, so the silence above was a refusal and not a
    // dead link.
    send(kSwitchCity, 0, cityBody(u"上海"));
    EXPECT_TRUE(nextReport());
    EXPECT_EQ(panel->city(), u"上海");
}

TEST_F(WeatherPanel, OpacityAndPlaceAreChangedAndReported) {
    auto panel = start("北京");
    ASSERT_TRUE(nextReport());
    // The value is 16 bits wide but opacity is one byte: of 0x1233 only 0x33, which is 51, is
    // kept.
    send(kSetOpacity, 0x1233);
    auto report = nextReport();
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)[25], 0x33) << "the low byte";
    EXPECT_EQ(panel->window().opacity(), 0x33);
    common::ByteWriter w;
    // Only x is corrected: 3800 plus the window's width passes the right edge at 3840, while y =
    // -20 is expected back unchanged although the limit starts at 0.
    w.i32(3800);
    w.i32(-20);
    send(kSetPosition, 0, w.take());
    report = nextReport();
    ASSERT_TRUE(report);
    common::ByteReader r(std::span<const uint8_t>(*report).subspan(26));
    EXPECT_EQ(r.i32(), 3840 - panel->window().width()) << "pulled inside the limit";
    EXPECT_EQ(r.i32(), -20);
    EXPECT_EQ(panel->window().pos(), QPoint(3840 - panel->window().width(), -20));
    send(kCloseWeather, 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return closed_; }, 2s));
}

TEST_F(WeatherPanel, AtMidnightTheWeekDaysMoveOnAndTheWeatherIsFetchedAgain) {
    // Declared before the panel because the date callback refers to both variables for as long as
    // the panel lives.
    std::atomic<int> day{0};
    const QDate saturday(2026, 12, 26);
    auto panel = start("北京", 10s, [&] { return saturday.addDays(day); });
    ASSERT_TRUE(shows(*panel, "Week_Today_Label_tc", "星期六"));
    EXPECT_EQ(panel->window().labelText("Week_Tomorrow_Label_tc"), QString::fromUtf16(u"星期日")) << "wraps";
    ASSERT_TRUE(testsupport::waitFor([&] { return service_.requests() == 1; }, 5s));
    // The same day again: nothing.
    EXPECT_FALSE(testsupport::waitFor([&] {
        QCoreApplication::processEvents();
        return service_.requests() > 1;
    }, 1500ms));
    // Nothing else tells the panel about the new day; it has to notice by asking its date source
    // again.
    day = 1;
    ASSERT_TRUE(shows(*panel, "Week_Today_Label_tc", "星期日", 3s));
    EXPECT_EQ(panel->window().labelText("Week_ThirdDay_Label_tc"), QString::fromUtf16(u"星期二"));
    EXPECT_TRUE(testsupport::waitFor([&] { return service_.requests() == 2; }, 5s));
}

TEST_F(WeatherPanel, ASilentServiceLeavesTheWindowResponsive) {
    // The service stays silent for longer than the one-second fetch limit, so no answer can arrive
    // during this test's measurement.
    service_.silentFor(3s);
    auto panel = start("北京", 1s);
    ASSERT_TRUE(testsupport::waitFor([&] { return service_.requests() >= 1; }, 5s));
    // While the request hangs, the main thread keeps turning.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const uint64_t start = platform::GetTickCount64();
    // Measures for 600 ms, less than the fetch limit, so the request is still open throughout. A
    // 20 ms timer could fire about 30 times in that span.
    testsupport::waitFor([&] {
        QCoreApplication::processEvents();
        return platform::GetTickCount64() - start > 600;
    }, 2s);
    // A blocked loop would see at most one tick; a loaded machine still sees several.
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(panel->window().labelText("City_Label_tc"), "");
}

}  // namespace
}  // namespace weather
