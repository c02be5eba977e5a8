#pragma once
// Fetches a city's forecast from the weather service on a worker thread, so
// the window stays responsive while the service is slow or silent. Each
// request is given up after its time limit; a newer request supersedes an
// older one still waiting.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace weather {

constexpr const char* kServicePath = "/WebServices/WeatherWebService.asmx/getWeatherbyCityName";

// The request's address: http://<host><path>?theCityName=<city, URL-encoded>.
std::string weatherUrl(const std::string& host, const std::string& cityUtf8);

class TWeatherFetcher {
public:
    // Runs on the worker with the request's serial and the items (empty on
    // any failure); it must post its work to the main thread.
    using Done = std::function<void(uint64_t serial, std::vector<std::u16string> items)>;

    TWeatherFetcher(std::string host, Done done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Stops the worker: a transfer in progress is aborted within a moment.
    ~TWeatherFetcher();
    TWeatherFetcher(const TWeatherFetcher&) = delete;
    TWeatherFetcher& operator=(const TWeatherFetcher&) = delete;

    // Queues a fetch; its serial. With no service host nothing is fetched
    // and nothing is reported.
    uint64_t request(const std::string& cityUtf8);

private:
    void run();
    std::optional<std::string> get(const std::string& url);

    const std::string host_;
    const Done done_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;  // guards pending_ and serial_; stop_ is set under it
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    uint64_t serial_ = 0;
    std::atomic<bool> stop_{false};  // also read by the transfer's progress check
    std::thread thread_;
};

}  // namespace weather
