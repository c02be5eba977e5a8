#pragma once
// The weather panel program: its command line, windows, timers, the fetch
// worker and the link with the host, wired together. Host commands arrive on
// the link thread and are carried out on the main thread; fetched items come
// back from the worker the same way.
#include <QDate>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "common/base/rect.h"
#include "players/small/helperbase/helper_command_line.h"
#include "players/small/helperbase/helper_link.h"
#include "players/small/weatherpanel/weather_fetch.h"
#include "players/small/weatherpanel/weather_window.h"

namespace weather {

constexpr const char* kWeatherMutexName = "KWX_WeatherShower";
constexpr uint16_t kWeatherStatusSubType = 330;
constexpr int32_t kDefaultTop = 488;
constexpr std::chrono::milliseconds kRefreshPeriod = std::chrono::hours(2) + std::chrono::minutes(30);

enum WeatherCommand : uint16_t {
    kCloseWeather = 1050,
    kSwitchCity = 1052,
    kSetOpacity = 1054,
    kSetPosition = 1055,
};

struct WeatherOptions {
    std::string serviceHost;  // host[:port]; empty: nothing fetched
    std::chrono::milliseconds fetchLimit = std::chrono::seconds(10);
    uint16_t hostPort = helper::kHostPlayerPort;
    bool watchHost = true;
    std::function<void()> onClose;  // default: the process ends at once
    std::function<QDate()> today;   // default: the local date now
};

// [WEATHER] HOST of the Config.ini beside the program.
std::string configuredServiceHost();

class TWeatherPanel {
public:
    TWeatherPanel(const helper::HelperArgs& args, WeatherOptions options = {});
    TWeatherWindow& window() { return window_; }
    common::TPoint position() const { return position_; }
    const std::u16string& city() const { return city_; }
    uint64_t refreshesShown() const { return shown_; }

private:
    std::vector<helper::LinkCommand> commands(std::function<void()> onClose);
    void switchTo(std::u16string city);
    void refresh();
    void newDayCheck();
    void fetched(uint64_t serial, const std::vector<std::u16string>& items);
    void place(common::TPoint wanted);
    void publish();

    TWeatherWindow window_;
    const std::function<QDate()> date_;
    const common::TRect limit_;
    common::TPoint position_;
    std::u16string city_;
    int64_t today_ = 0;
    uint64_t latest_ = 0;
    uint64_t shown_ = 0;
    QTimer refreshTimer_;
    QTimer dayTimer_;
    std::unique_ptr<TWeatherFetcher> fetcher_;
    std::unique_ptr<helper::THelperLink> link_;  // last: stops first
};

int runWeatherPanel(int argc, char** argv);

}  // namespace weather
