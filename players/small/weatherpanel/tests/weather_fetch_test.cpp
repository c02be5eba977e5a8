#include "players/small/weatherpanel/weather_fetch.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/text.h"
#include "players/small/weatherpanel/tests/weather_service.h"
#include "testsupport/loopback.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

namespace weather {
namespace {

using namespace std::chrono_literals;

struct Results {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, std::vector<std::u16string>>> got;
    TWeatherFetcher::Done done() {
        return [this](uint64_t serial, std::vector<std::u16string> items) {
            std::lock_guard lock(mutex);
            got.emplace_back(serial, std::move(items));
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return got.size();
    }
};

TEST(WeatherFetch, AsksForTheCityUrlEncoded) {
    EXPECT_EQ(weatherUrl("h:81", "北京 & x"),
              "http://h:81/WebServices/WeatherWebService.asmx/getWeatherbyCityName?theCityName="
              "%E5%8C%97%E4%BA%AC%20%26%20x");
}

TEST(WeatherFetch, BringsTheItemsOfTheService) {
    sample::WeatherService service;
    Results results;
    TWeatherFetcher fetcher(service.host(), results.done());
    const uint64_t serial = fetcher.request("锡林浩特");
    ASSERT_TRUE(testsupport::waitFor([&] { return results.count() == 1; }, 5s));
    EXPECT_EQ(results.got[0].first, serial);
    ASSERT_EQ(results.got[0].second.size(), 23u);
    EXPECT_EQ(results.got[0].second[1], u"锡林浩特");
    EXPECT_EQ(service.cities(), std::vector<std::string>{"锡林浩特"});

    auto short_ = sample::items();
    short_.pop_back();
    service.answer(short_);
    fetcher.request("北京");
    ASSERT_TRUE(testsupport::waitFor([&] { return results.count() == 2; }, 5s));
    EXPECT_TRUE(results.got[1].second.empty()) << "22 items are a failure";
}

struct StatusRow {
    const char* name;
    int status;
    bool delivered;
};

class AnswerStatus : public ::testing::TestWithParam<StatusRow> {};

// An error page is not weather, whatever its body holds.
TEST_P(AnswerStatus, OnlyAnOkAnswerIsTaken) {
    sample::WeatherService service;
    service.status(GetParam().status);
    Results results;
    TWeatherFetcher fetcher(service.host(), results.done());
    fetcher.request("北京");
    ASSERT_TRUE(testsupport::waitFor([&] { return results.count() == 1; }, 5s));
    EXPECT_EQ(service.requests(), 1);
    EXPECT_EQ(results.got[0].second.size(), GetParam().delivered ? 23u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, AnswerStatus,
                         ::testing::Values(StatusRow{"Ok200", 200, true}, StatusRow{"NotFound404", 404, false},
                                           StatusRow{"ServerError500", 500, false},
                                           StatusRow{"Unavailable503", 503, false}),
                         testsupport::RowName{});

TEST(WeatherFetch, WithoutAServiceHostNothingIsFetched) {
    Results results;
    TWeatherFetcher fetcher("", results.done());
    EXPECT_EQ(fetcher.request("北京"), 0u);
    EXPECT_FALSE(testsupport::waitFor([&] { return results.count() > 0; }, 300ms));
}

TEST(WeatherFetch, ASilentServiceIsGivenUpAfterTheLimit) {
    testsupport::PlainListener silent;  // accepts, never answers
    Results results;
    const uint64_t start = platform::GetTickCount64();
    TWeatherFetcher fetcher("127.0.0.1:" + std::to_string(silent.port()), results.done(), 10s);
    fetcher.request("北京");
    auto held = silent.accept(2s);
    ASSERT_TRUE(held);
    ASSERT_TRUE(testsupport::waitFor([&] { return results.count() == 1; }, 60s));
    EXPECT_GE(platform::GetTickCount64() - start, 9500u);
    EXPECT_TRUE(results.got[0].second.empty());
}

TEST(WeatherFetch, EndingDuringATransferAbortsIt) {
    testsupport::PlainListener silent;
    Results results;
    {
        // An hour's limit: an ending that waited it out would run into the case's own limit.
        TWeatherFetcher fetcher("127.0.0.1:" + std::to_string(silent.port()), results.done(), 3600s);
        fetcher.request("北京");
        auto held = silent.accept(2s);
        ASSERT_TRUE(held);
    }
}

}  // namespace
}  // namespace weather
