#pragma once
// A local weather service for the tests (cpp-httplib on 127.0.0.1, a free
// port): answers the panel's path with the items the case sets and the
// status it sets (an error page still carries the whole body), or stays
// silent for a while as a stuck service does.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "players/small/weatherpanel/tests/weather_sample.h"
#include "players/small/weatherpanel/weather_fetch.h"
#include "testsupport/wait.h"

namespace weather::sample {

class WeatherService {
public:
    WeatherService() {
        server_.Get(kServicePath, [this](const httplib::Request& request, httplib::Response& response) {
            ++requests_;
            std::vector<std::string> items;
            {
                std::lock_guard lock(mutex_);
                cities_.push_back(request.get_param_value("theCityName"));
                items = items_;
                if (!items.empty()) items[1] = cities_.back();
            }
            for (int i = 0; i < silentMs_ / 50 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            response.status = status_;
            response.set_content(xml(items), "text/xml; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        testsupport::waitFor([this] { return server_.is_running(); }, std::chrono::seconds(5));
    }
    ~WeatherService() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The items of every answer; item 1 (the city) is the city asked for.
    void answer(std::vector<std::string> items) {
        std::lock_guard lock(mutex_);
        items_ = std::move(items);
    }
    void status(int code) { status_ = code; }
    void silentFor(std::chrono::milliseconds wait) { silentMs_ = int(wait.count()); }
    int requests() const { return requests_; }
    std::vector<std::string> cities() const {
        std::lock_guard lock(mutex_);
        return cities_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> items_ = items();
    std::vector<std::string> cities_;
    std::atomic<int> requests_{0};
    std::atomic<int> status_{200};
    std::atomic<int> silentMs_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace weather::sample
