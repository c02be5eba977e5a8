#include "players/small/weatherpanel/weather_program.h"

#include <QDate>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/config/weather_cities.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"
#include "players/small/helperbase/helper_program.h"

namespace weather {
namespace {

const platform::Log gLog("weatherpanel");

}  // namespace

std::string configuredServiceHost() {
    const platform::IniFile ini(platform::currentExecutableDir() / "Config.ini");
    return ini.ReadString("WEATHER", "HOST", "");
}

TWeatherPanel::TWeatherPanel(const helper::HelperArgs& args, WeatherOptions options)
    : date_(options.today ? options.today : [] { return QDate::currentDate(); }),
      limit_(args.limit),
      city_(platform::toUtf16(args.city)) {
    window_.setOpacity(args.opacity);
    place(args.position);
    window_.show();
    fetcher_ = std::make_unique<TWeatherFetcher>(
        options.serviceHost,
        [this](uint64_t serial, std::vector<std::u16string> items) {
            helper::onMainOf(window_, [this, serial, items = std::move(items)] { fetched(serial, items); });
        },
        options.fetchLimit);
    refreshTimer_.setInterval(kRefreshPeriod);
    QObject::connect(&refreshTimer_, &QTimer::timeout, &window_, [this] { refresh(); });
    refreshTimer_.start();
    // The new-day check runs once a second: cheap, and midnight is seen at once.
    dayTimer_.setInterval(1000);
    QObject::connect(&dayTimer_, &QTimer::timeout, &window_, [this] { newDayCheck(); });
    if (!city_.empty()) {
        dayTimer_.start();
        newDayCheck();
    }
    helper::LinkConfig config;
    config.component = kComponentWeatherPanel;
    config.statusSubType = kWeatherStatusSubType;
    config.city = helper::ECityField::With;
    config.hostPort = options.hostPort;
    config.watchHost = options.watchHost;
    link_ = std::make_unique<helper::THelperLink>(config, commands(std::move(options.onClose)));
    publish();
}

std::vector<helper::LinkCommand> TWeatherPanel::commands(std::function<void()> onClose) {
    const helper::WindowSteps steps{&window_, [this] { publish(); }};
    return {
        helper::closeCommand(kCloseWeather, std::move(onClose)),
        {kSwitchCity, kMessageHeadSize + 2,
         [this](std::span<const uint8_t> d) {
             common::ByteReader r(d.subspan(kMessageHeadSize));
             auto city = readCountedString(r);
             if (!city) {
                 gLog.warnEvery(std::chrono::seconds(30), "city command of %zu bytes with a broken city dropped",
                                d.size());
                 return;
             }
             // The host stores the city this panel reports and starts the next
             // panel with it: a city off the list is never taken.
             if (!common::isWeatherCity(*city)) {
                 gLog.warnEvery(std::chrono::seconds(30), "city \"%s\" is not one of the weather cities: dropped",
                                platform::toUtf8(*city).c_str());
                 return;
             }
             helper::onMainOf(window_, [this, city = std::move(*city)]() mutable { switchTo(std::move(city)); });
         }},
        helper::opacityOnMain(kSetOpacity, steps, [this](uint8_t opacity) { window_.setOpacity(opacity); }),
        helper::positionOnMain(kSetPosition, steps, [this](common::TPoint wanted) { place(wanted); }),
    };
}

void TWeatherPanel::switchTo(std::u16string city) {
    if (city.empty()) return;
    city_ = std::move(city);
    dayTimer_.start();
    refresh();
    publish();
}

void TWeatherPanel::refresh() {
    if (city_.empty()) return;
    latest_ = fetcher_->request(platform::toUtf8(city_));
}

void TWeatherPanel::newDayCheck() {
    const QDate date = date_();
    if (date.toJulianDay() == today_) return;
    today_ = date.toJulianDay();
    refresh();
    window_.setWeekDays(date.dayOfWeek() % 7);  // Qt counts Monday 1 .. Sunday 7
}

void TWeatherPanel::fetched(uint64_t serial, const std::vector<std::u16string>& items) {
    // An older city's answer arriving late must not overwrite the newer one.
    if (serial != latest_) return;
    if (items.empty()) return;
    window_.apply(mapWeatherItems(items));
    ++shown_;
}

void TWeatherPanel::place(common::TPoint wanted) {
    position_ = helper::placeOnDesktop(window_, wanted, limit_, kDefaultTop);
}

void TWeatherPanel::publish() {
    if (link_) link_->publish({window_.opacity(), position_, city_});
}

int runWeatherPanel(int argc, char** argv) {
    return helper::runHelperProgram(
        argc, argv, {gLog, helper::ECityField::With, kWeatherMutexName, ";city;opacity;X,Y;L,T,R,B;", "weather panel"},
        [](const helper::HelperArgs& args) {
            WeatherOptions options;
            options.serviceHost = configuredServiceHost();
            return std::make_shared<TWeatherPanel>(args, options);
        });
}

}  // namespace weather
