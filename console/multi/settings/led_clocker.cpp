#include "console/multi/settings/led_clocker.h"

#include <QString>

#include <algorithm>

#include "common/base/bytes.h"
#include "common/config/weather_cities.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/settings/wall_setting_command.h"
#include "console/multi/zrpw_manager.h"
#include "platform/messages.h"

namespace console {
namespace {

constexpr size_t kStatusSize = 34;      // 320, and the part of 330 before the city
constexpr size_t kCityOffset = 36;

// The shown flag, opacity and position at 24..33 of a 320 or 330.
struct Status {
    bool opened;
    uint8_t alpha;
    common::TPoint position;
};
std::optional<Status> readStatus(std::span<const uint8_t> message) {
    if (message.size() < kStatusSize) return std::nullopt;
    common::ByteReader r(message.subspan(24, kStatusSize - 24));
    Status s{};
    s.opened = r.u8() != 0;
    s.alpha = r.u8();
    s.position.X = r.i32();
    s.position.Y = r.i32();
    return s;
}

// The city from 36 up to its NUL; nullopt when no NUL ends it inside the message.
std::optional<std::u16string> readCity(std::span<const uint8_t> message) {
    std::u16string city;
    for (size_t at = kCityOffset; at + 1 < message.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(message[at] | (message[at + 1] << 8));
        if (c == 0) {
            if (city.size() > kCityMaxChars) city.resize(kCityMaxChars);
            return city;
        }
        city.push_back(c);
    }
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> positionBody(common::TPoint p) {
    common::ByteWriter w;
    w.i32(p.X);
    w.i32(p.Y);
    return w.take();
}

TWallWidgetProxy::TWallWidgetProxy(TZRPWManager* hosts, TQDMX_MessageManager* links, int64_t stateKind)
    : hosts_(hosts), links_(links), stateKind_(stateKind), sender_(kComponentMultiConsole) {}

void TWallWidgetProxy::SendAs(uint16_t sender, Send send) {
    sender_ = sender;
    sendAs_ = std::move(send);
}

void TWallWidgetProxy::SetSettingsForm(QObject* form) {
    std::lock_guard lock(formLock_);
    form_ = form;
}

void TWallWidgetProxy::notifyForm() {
    std::lock_guard lock(formLock_);
    if (form_) platform::postMessage(form_, kMsgClockWeatherState, 0, stateKind_);
}

PZRPWInfo TWallWidgetProxy::current() const { return hosts_ ? hosts_->ZRPWInfo_Current_prp() : nullptr; }

PZRPWInfo TWallWidgetProxy::loggedCurrent() const {
    PZRPWInfo host = current();
    return host && host->Logined_b8 ? host : nullptr;
}

std::unique_lock<std::mutex> TWallWidgetProxy::lockRecords() const {
    return hosts_ ? hosts_->LockRecords() : std::unique_lock<std::mutex>();
}

bool TWallWidgetProxy::send(const PZRPWInfo& host, uint16_t subType, std::span<const uint8_t> body, int16_t value16,
                            int32_t value32) {
    if (!links_ && !sendAs_) return false;
    const auto message = wallSettingCommand(subType, host->LoginID_u64, body, value16, value32, 0, sender_);
    const int64_t sent = sendAs_ ? sendAs_(host, message)
                                 : links_->SendDataToBXOG(host, message.data(), static_cast<uint32_t>(message.size()), true);
    if (sent != static_cast<int64_t>(message.size())) {
        log_.warn("command %u to host %llu not sent whole (%lld)", unsigned(subType),
                  static_cast<unsigned long long>(host->Head_r.ID_u64), static_cast<long long>(sent));
        return false;
    }
    return true;
}


TLEDClocker::TLEDClocker(TZRPWManager* hosts, TQDMX_MessageManager* links)
    : TWallWidgetProxy(hosts, links, kClockState) {}

RClockerInfo TLEDClocker::ClockerInfo_rp() const {
    const PZRPWInfo host = current();
    if (!host) return {};
    auto lock = lockRecords();
    return host->ClockerInfo_r;
}

PZRPWInfo TLEDClocker::hostWhile(bool open) const {
    PZRPWInfo host = loggedCurrent();
    if (!host) return nullptr;
    auto lock = lockRecords();
    return host->ClockerInfo_r.Opened_b8 == open ? host : nullptr;
}

bool TLEDClocker::setOpened(bool open) {
    const PZRPWInfo host = hostWhile(!open);
    if (!host || !send(host, open ? 1001 : 1000)) return false;
    auto lock = lockRecords();
    host->ClockerInfo_r.Opened_b8 = open;
    return true;
}

bool TLEDClocker::OpenLEDClocker() { return setOpened(true); }
bool TLEDClocker::CloseLEDClocker() { return setOpened(false); }

bool TLEDClocker::SetLineWide(uint8_t Wide_u8i) {
    const PZRPWInfo host = hostWhile(true);
    return host && send(host, 1002, {}, Wide_u8i);
}

bool TLEDClocker::SetColor(int32_t Color_n32i) {
    const PZRPWInfo host = hostWhile(true);
    return host && send(host, 1003, {}, 0, Color_n32i);
}

bool TLEDClocker::SetAlphaBlendValue(uint8_t Value_u8i) {
    const PZRPWInfo host = hostWhile(true);
    if (!host) return false;
    {
        auto lock = lockRecords();
        host->ClockerInfo_r.AlphaBlend_u8 = Value_u8i;
    }
    return send(host, 1004, {}, Value_u8i);
}

bool TLEDClocker::SetPosition(common::TPoint Position_ri) {
    const PZRPWInfo host = hostWhile(true);
    if (!host) return false;
    {
        auto lock = lockRecords();
        host->ClockerInfo_r.Position_r = Position_ri;
    }
    return send(host, 1005, positionBody(Position_ri));
}

void TLEDClocker::UpdateInfo_ByMsg(const PZRPWInfo& host, std::span<const uint8_t> message) {
    const auto status = host ? readStatus(message) : std::nullopt;
    if (!status) return;
    {
        auto lock = lockRecords();
        host->ClockerInfo_r.Opened_b8 = status->opened;
        host->ClockerInfo_r.AlphaBlend_u8 = status->alpha;
        host->ClockerInfo_r.Position_r = status->position;
    }
    notifyForm();
}


namespace {
std::vector<std::u16string> citiesOnce() {
    std::vector<std::u16string> once;
    for (const auto& city : common::weatherCities())
        if (std::find(once.begin(), once.end(), city) == once.end()) once.push_back(city);
    return once;
}
}  // namespace

TWeatherShower::TWeatherShower(TZRPWManager* hosts, TQDMX_MessageManager* links)
    : TWallWidgetProxy(hosts, links, kWeatherState), cities_(citiesOnce()) {}

RWeatherShowerInfo TWeatherShower::ShowerInfo_rp() const {
    const PZRPWInfo host = current();
    if (!host) return {};
    auto lock = lockRecords();
    return host->ShowerInfo_r;
}

int TWeatherShower::IndexOfCity(std::u16string_view city) const {
    const QString wanted = QString::fromUtf16(city.data(), static_cast<qsizetype>(city.size()));
    for (size_t i = 0; i < cities_.size(); ++i)
        if (QString::fromStdU16String(cities_[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

PZRPWInfo TWeatherShower::hostWhile(bool open) const {
    PZRPWInfo host = loggedCurrent();
    if (!host) return nullptr;
    auto lock = lockRecords();
    return host->ShowerInfo_r.Opened_b8 == open ? host : nullptr;
}

bool TWeatherShower::OpenShower(const std::u16string& City_s16i) {
    if (IndexOfCity(City_s16i) < 0) return false;
    const PZRPWInfo host = hostWhile(false);
    if (!host || !send(host, 1051, countedStringBody(City_s16i))) return false;
    // The city itself comes with the host's next report.
    auto lock = lockRecords();
    host->ShowerInfo_r.Opened_b8 = true;
    return true;
}

bool TWeatherShower::SwitchCity(const std::u16string& NewCity_s16i) {
    const PZRPWInfo host = hostWhile(true);
    if (!host || IndexOfCity(NewCity_s16i) < 0) return false;
    {
        auto lock = lockRecords();
        if (host->ShowerInfo_r.City_ac16 == NewCity_s16i) return false;
    }
    if (!send(host, 1052, countedStringBody(NewCity_s16i))) return false;
    auto lock = lockRecords();
    host->ShowerInfo_r.City_ac16 = NewCity_s16i.substr(0, kCityMaxChars);
    return true;
}

bool TWeatherShower::CloseShower() {
    const PZRPWInfo host = hostWhile(true);
    if (!host || !send(host, 1050)) return false;
    auto lock = lockRecords();
    host->ShowerInfo_r.Opened_b8 = false;
    return true;
}

bool TWeatherShower::SetColor(int32_t Color_n32i) {
    const PZRPWInfo host = hostWhile(true);
    return host && send(host, 1053, {}, 0, Color_n32i);
}

bool TWeatherShower::SetAlphaBlendValue(uint8_t Value_u8i) {
    // The opacity changes when the host reports it.
    const PZRPWInfo host = hostWhile(true);
    return host && send(host, 1054, {}, Value_u8i);
}

bool TWeatherShower::SetPosition(common::TPoint Position_ri) {
    const PZRPWInfo host = hostWhile(true);
    if (!host || !send(host, 1055, positionBody(Position_ri))) return false;
    auto lock = lockRecords();
    host->ShowerInfo_r.Position_r = Position_ri;
    return true;
}

void TWeatherShower::UpdateInfo_ByMsg(const PZRPWInfo& host, std::span<const uint8_t> message) {
    const auto status = host ? readStatus(message) : std::nullopt;
    const auto city = status ? readCity(message) : std::nullopt;
    if (!city) return;
    {
        auto lock = lockRecords();
        host->ShowerInfo_r.Opened_b8 = status->opened;
        host->ShowerInfo_r.AlphaBlend_u8 = status->alpha;
        host->ShowerInfo_r.Position_r = status->position;
        host->ShowerInfo_r.City_ac16 = *city;
    }
    notifyForm();
}

}  // namespace console
