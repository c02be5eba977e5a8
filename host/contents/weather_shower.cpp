#include "host/contents/weather_shower.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/config/weather_cities.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {
namespace {
const platform::Log gLog("weather");
constexpr uint16_t kCity = 1052;
constexpr DeskHelperProgram kWeatherProgram{"Bin/HApp/weatherpanel", "WShower/WS.ifm", TWeatherShower::kComponent,
                                            TWeatherShower::kStatusSubType, 1050, 1053, 1054, 1055};
constexpr size_t kKeptCharacters = RWeatherShowerInfo::kCityCharacters - 1;
constexpr size_t kStatusCityAt = 34;

std::u16string kept(std::u16string_view city) { return std::u16string(city.substr(0, kKeptCharacters)); }

void writeCity(common::ByteWriter& w, std::u16string_view city) {
    w.u16(static_cast<uint16_t>(city.size() * 2 + 2));
    for (char16_t c : city) w.u16(c);
    w.u16(0);
}
}  // namespace

std::array<uint8_t, RWeatherShowerInfo::kSize> RWeatherShowerInfo::bytes() const {
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    writeRecordHead(w, *this);
    w.fixedUtf16(kept(City_ac16), kCityCharacters);
    std::array<uint8_t, kSize> a{};
    std::copy(out.begin(), out.end(), a.begin());
    return a;
}

RWeatherShowerInfo RWeatherShowerInfo::read(std::span<const uint8_t, kSize> bytes) {
    common::ByteReader r(bytes);
    RWeatherShowerInfo info;
    readRecordHead(r, info);
    info.City_ac16 = kept(r.fixedUtf16(kCityCharacters));
    return info;
}

std::optional<std::u16string> statusCity(std::span<const uint8_t> message) {
    common::ByteReader r(message);
    r.skip(kStatusCityAt);
    const uint16_t length = r.u16();
    if (r.failed() || length < 2 || length % 2 != 0 || length > r.remaining()) return std::nullopt;
    std::u16string city;
    for (size_t i = 0; i < length / 2; ++i) {
        const char16_t c = r.u16();
        if (c == 0) break;
        city.push_back(c);
    }
    return kept(city);
}

TWeatherShower::TWeatherShower(Settings settings) : TDeskHelper(std::move(settings), kWeatherProgram) {}

bool TWeatherShower::OpenShower(const std::u16string& city) {
    if (opened_ || city.empty()) return false;
    // Only a listed city is taken: it is stored and started again at the next
    // start, where a name the panel cannot show (or a ';', which would shift
    // every later field of the command line) would keep it away for good.
    if (!common::isWeatherCity(city)) {
        gLog.warn("city \"%s\" is not one of the weather cities: not started", platform::toUtf8(city).c_str());
        return false;
    }
    return open(platform::toUtf8(city) + ";", [&](RWeatherShowerInfo& r) {
        if (r.City_ac16 != city) r.City_ac16 = kept(city);
    });
}

void TWeatherShower::SwitchCity(const std::u16string& city) {
    const auto info = record();
    if (city == info.City_ac16 || !common::isWeatherCity(city)) return;
    if (!info.Opened_b8 || !link_.peerKnown()) return;
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    writeCity(w, city);
    link_.send(kCity, 0, 0, body);
    info_.change([&](RWeatherShowerInfo& r) {
        r.City_ac16 = kept(city);
    });
    info_.save();
}

void TWeatherShower::CloseShower() { close(); }

bool TWeatherShower::UpdateInfo_ByMsg(std::span<const uint8_t> message) {
    if (message.size() < kStatusMinSize) return false;
    const auto city = statusCity(message);
    if (!city) return false;
    // The panel's word on its city is stored only for a listed one; the rest
    // of its status is what it shows and is taken as it stands.
    const bool listed = common::isWeatherCity(*city);
    if (!listed)
        gLog.warnEvery(std::chrono::seconds(30), "the panel reports city \"%s\", not a weather city: kept \"%s\"",
                       platform::toUtf8(*city).c_str(), platform::toUtf8(record().City_ac16).c_str());
    takeStatus(message, [&](RWeatherShowerInfo& r) {
        if (listed) r.City_ac16 = *city;
    });
    return true;
}

void TWeatherShower::writeStatusTail(common::ByteWriter& w, const RWeatherShowerInfo& info) const {
    writeCity(w, info.City_ac16);
}

}  // namespace contents
