/*
 * Runs HTTP requests one after another on a single worker thread. request() leaves a city in a
 * one-place slot and wakes the worker, which takes it, performs the transfer without holding the
 * lock and hands the extracted items to the callback with the serial. The mutex covers the slot
 * and the serial together, so the two match. The stop flag ends both the worker's wait and a
 * running transfer.
 */
#include "players/small/weatherpanel/weather_fetch.h"

#include <curl/curl.h>

#include <memory>

#include "platform/log.h"
#include "platform/thread.h"
#include "players/small/weatherpanel/weather_items.h"

namespace weather {
namespace {

const platform::Log gLog("weather-fetch");

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl may call this several times for one body. Returning anything but the full byte count
// would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// A non-zero result makes libcurl abort the transfer, which lets the destructor's join return
// before the time limit.
int progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

}  // namespace

std::string weatherUrl(const std::string& host, const std::string& cityUtf8) {
    std::string url = "http://" + host + kServicePath + "?theCityName=";
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    // Encodes the UTF-8 bytes, so "北京" becomes %E5%8C%97%E4%BA%AC. The result belongs to libcurl
    // and has to be released with curl_free.
    char* escaped = curl ? curl_easy_escape(curl.get(), cityUtf8.data(), int(cityUtf8.size())) : nullptr;
    if (escaped) {
        url += escaped;
        curl_free(escaped);
    }
    return url;
}

TWeatherFetcher::TWeatherFetcher(std::string host, Done done, std::chrono::milliseconds limit)
    : host_(std::move(host)), done_(std::move(done)), limit_(limit) {
    if (host_.empty()) {
        gLog.info("no [WEATHER] HOST configured: the weather is not fetched");
        return;
    }
    // Started last, when the members run() uses are initialised. Without a host there is no
    // thread, and request() returns 0, which is no valid serial because they start at 1.
    thread_ = std::thread([this] { run(); });
}

TWeatherFetcher::~TWeatherFetcher() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint64_t TWeatherFetcher::request(const std::string& cityUtf8) {
    std::lock_guard lock(mutex_);
    if (host_.empty()) return 0;
    // Overwrites a city still waiting. If requests 1 and 2 come during a transfer, only 2 is
    // fetched and reported.
    pending_ = cityUtf8;
    wake_.notify_all();
    return ++serial_;
}

void TWeatherFetcher::run() {
    platform::nameCurrentThread("weather-fetch");
    for (;;) {
        std::string city;
        uint64_t serial = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || pending_; });
            if (stop_) return;
            city = std::move(*pending_);
            pending_.reset();
            serial = serial_;
        }
        const auto answer = get(weatherUrl(host_, city));
        // Also runs after a transfer aborted by the destructor, with an empty list, so whatever
        // the callback uses must last until the join is over.
        done_(serial, answer ? extractItems(*answer) : std::vector<std::u16string>{});
    }
}

std::optional<std::string> TWeatherFetcher::get(const std::string& url) {
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return std::nullopt;
    std::string body;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM in a threaded program
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(limit_.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(limit_.count()));
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop_);
    // Progress calls are off by default; without this line the stop flag would go unread during a
    // transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error page counts as a completed transfer for libcurl, so the status has to be
    // checked as well.
    if (rc != CURLE_OK || status != 200) {
        gLog.warnEvery(std::chrono::minutes(1), "GET %s failed: %s (status %ld)", url.c_str(),
                       curl_easy_strerror(rc), status);
        return std::nullopt;
    }
    return body;
}

}  // namespace weather
