#include "players/small/weatherpanel/weather_program.h"

#include <QApplication>
#include <QDate>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/text.h"

namespace weather {
namespace {

const platform::Log gLog("weatherpanel");

common::TRect desktop() {
    const auto r = platform::desktopRect();
    return {r.left, r.top, r.right, r.bottom};
}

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
            onMain([this, serial, items = std::move(items)] { fetched(serial, items); });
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
    if (!onClose) onClose = [] { sharing::TerminateApplication(); };
    return {
        {kCloseWeather, kMessageHeadSize, [onClose](std::span<const uint8_t>) { onClose(); }},
        {kSwitchCity, kMessageHeadSize + 2,
         [this](std::span<const uint8_t> d) {
             common::ByteReader r(d.subspan(kMessageHeadSize));
             auto city = readCountedString(r);
             if (!city) {
                 gLog.warnEvery(std::chrono::seconds(30), "city command of %zu bytes with a broken city dropped",
                                d.size());
                 return;
             }
             onMain([this, city = std::move(*city)]() mutable { switchTo(std::move(city)); });
         }},
        helper::opacityCommand(kSetOpacity,
                               [this](uint8_t opacity) {
                                   onMain([this, opacity] {
                                       window_.setOpacity(opacity);
                                       publish();
                                   });
                               }),
        helper::positionCommand(kSetPosition,
                                [this](common::TPoint wanted) {
                                    onMain([this, wanted] {
                                        place(wanted);
                                        publish();
                                    });
                                }),
    };
}

void TWeatherPanel::onMain(std::function<void()> work) {
    QMetaObject::invokeMethod(&window_, std::move(work), Qt::QueuedConnection);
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
    position_ = helper::placeHelperWindow(wanted, limit_, window_.width(), window_.height(), desktop(), kDefaultTop);
    window_.move(position_.X, position_.Y);
}

void TWeatherPanel::publish() {
    if (link_) link_->publish({window_.opacity(), position_, city_});
}

int runWeatherPanel(int argc, char** argv) {
    const std::string line = helper::commandLineOf(argc, argv);
    const auto args = helper::parseHelperCommandLine(line, helper::ECityField::With);
    if (!args) {
        gLog.error("command line \"%s\" is not \";city;opacity;X,Y;L,T,R,B;\": ending", line.c_str());
        return 1;
    }
    auto single = platform::NamedMutex::claim(kWeatherMutexName);
    if (!single) {
        gLog.info("another weather panel runs: ending");
        return 0;
    }
    QApplication app(argc, argv);
    WeatherOptions options;
    options.serviceHost = configuredServiceHost();
    TWeatherPanel panel(*args, options);
    return app.exec();
}

}  // namespace weather
