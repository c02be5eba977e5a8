#include "host/contents/weather_shower.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/contents/weather_cities.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {
namespace {
const platform::Log gLog("weather");
constexpr uint16_t kClose = 1050, kCity = 1052, kColor = 1053, kAlpha = 1054, kPosition = 1055;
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
    w.u8(Opened_b8 ? 1 : 0);
    w.u8(AlphaBlend_u8);
    w.u16(Idle_u16);
    w.u32(Idle_u32);
    w.i32(Position_r.X);
    w.i32(Position_r.Y);
    w.fixedUtf16(kept(City_ac16), kCityCharacters);
    std::array<uint8_t, kSize> a{};
    std::copy(out.begin(), out.end(), a.begin());
    return a;
}

RWeatherShowerInfo RWeatherShowerInfo::read(std::span<const uint8_t, kSize> bytes) {
    common::ByteReader r(bytes);
    RWeatherShowerInfo info;
    info.Opened_b8 = r.u8() != 0;
    info.AlphaBlend_u8 = r.u8();
    info.Idle_u16 = r.u16();
    info.Idle_u32 = r.u32();
    info.Position_r.X = r.i32();
    info.Position_r.Y = r.i32();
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

TWeatherShower::TWeatherShower(Settings settings)
    : settings_(std::move(settings)),
      link_({settings_.launcher, "Bin/HApp/weatherpanel", kComponent, kClose}),
      info_(settings_.systemDir / "WShower" / "WS.ifm") {}

std::filesystem::path TWeatherShower::file() const { return info_.file(); }

RWeatherShowerInfo TWeatherShower::ShowerInfo_rp() const { return info_.get(); }

void TWeatherShower::save() { info_.save(); }

bool TWeatherShower::OpenShower(const std::u16string& city) {
    if (opened_ || city.empty()) return false;
    // A ';' would shift every later field of the command line.
    if (city.find(u';') != std::u16string::npos) {
        gLog.warn("city \"%s\" holds ';': not started", platform::toUtf8(city).c_str());
        return false;
    }
    const auto info = ShowerInfo_rp();
    const auto limit = settings_.limitRect ? settings_.limitRect() : common::TRect{};
    const std::string line = ";" + platform::toUtf8(city) + ";" + std::to_string(info.AlphaBlend_u8) + ";" +
                             placementFields(info.Position_r.X, info.Position_r.Y, limit);
    if (!link_.start(line)) return false;
    opened_ = true;
    info_.change([&](RWeatherShowerInfo& r) {
        r.Opened_b8 = true;
        if (r.City_ac16 != city) r.City_ac16 = kept(city);
    });
    save();
    return true;
}

void TWeatherShower::SwitchCity(const std::u16string& city) {
    const auto info = ShowerInfo_rp();
    const auto& cities = weatherCities();
    if (city == info.City_ac16 || std::find(cities.begin(), cities.end(), city) == cities.end()) return;
    if (!info.Opened_b8 || !link_.peerKnown()) return;
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    writeCity(w, city);
    link_.send(kCity, 0, 0, body);
    info_.change([&](RWeatherShowerInfo& r) {
        r.City_ac16 = kept(city);
    });
    save();
}

void TWeatherShower::CloseShower() {
    opened_ = false;
    info_.change([&](RWeatherShowerInfo& r) {
        r.Opened_b8 = false;
    });
    save();
    link_.close();
    // Also before the panel's address was known: no console keeps showing a closed panel.
    sendInfoToBoth();
}

bool TWeatherShower::SetColor(int32_t colorRef) {
    return ShowerInfo_rp().Opened_b8 && link_.send(kColor, 0, colorRef);
}

bool TWeatherShower::SetAlphaBlendValue(uint8_t value) {
    return ShowerInfo_rp().Opened_b8 && link_.send(kAlpha, value, 0);
}

bool TWeatherShower::SetPosition(common::TPoint position) {
    if (!ShowerInfo_rp().Opened_b8 || !link_.peerKnown()) return false;
    info_.change([&](RWeatherShowerInfo& r) {
        r.Position_r = position;
    });
    return link_.sendPosition(kPosition, position);
}

bool TWeatherShower::UpdateInfo_ByMsg(std::span<const uint8_t> message) {
    if (message.size() < kStatusMinSize) return false;
    const auto city = statusCity(message);
    if (!city) return false;
    common::ByteReader reader(message.subspan(kMessageHeadSize));
    info_.change([&](RWeatherShowerInfo& r) {
        readShownState(reader, r.Opened_b8, r.AlphaBlend_u8, r.Position_r);
        r.City_ac16 = *city;
    });
    sendInfoToBoth();
    save();
    return true;
}

void TWeatherShower::SendInfoTo(uint16_t peerPort) {
    if (!settings_.sendToPeer) return;
    const auto info = ShowerInfo_rp();
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    writeShownState(w, info.Opened_b8, info.AlphaBlend_u8, info.Position_r);
    writeCity(w, info.City_ac16);
    settings_.sendToPeer(peerPort, relayedStatus(kStatusSubType, body));
}

void TWeatherShower::sendInfoToBoth() {
    SendInfoTo(kSubControllerPort);
    SendInfoTo(kControlServerPort);
}

}  // namespace contents
