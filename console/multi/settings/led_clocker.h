#pragma once
// The console's proxies of a wall's LED clock and weather panel: commands to
// the current host (only while it is logged in), and the state each host
// reports (320, 330) kept in that host's record. The form and the proxies'
// checks read the current host's state, so a report of another wall never
// shows as, or blocks, the one being edited.
//
// Commands run on the main thread; UpdateInfo_ByMsg on a link's thread.
#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/base/rect.h"
#include "console/multi/clock_weather_info.h"
#include "console/multi/zrpw_info.h"
#include "platform/log.h"

namespace console {

class TQDMX_MessageManager;
class TZRPWManager;

// To the system settings form: the proxy of LParam (0 clock, 1 weather) has
// a new state; WParam 0.
constexpr int kMsgClockWeatherState = 1124;
constexpr int64_t kClockState = 0;
constexpr int64_t kWeatherState = 1;

// What both proxies share: the current logged-in host, the send, the lock
// around the records' states and the form the reports are posted to.
class TWallWidgetProxy {
public:
    TWallWidgetProxy(TZRPWManager* hosts, TQDMX_MessageManager* links, int64_t stateKind);
    // The form that takes kMsgClockWeatherState; null before it goes.
    void SetSettingsForm(QObject* form);
    // A console of one host sends as itself over its own link; unset: through
    // links, as the multi-host console. Before the first command.
    using Send = std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> message)>;
    void SendAs(uint16_t sender, Send send);

protected:
    // The current host when it is logged in, else null.
    PZRPWInfo loggedCurrent() const;
    PZRPWInfo current() const;
    // True when the link took the whole message.
    bool send(const PZRPWInfo& host, uint16_t subType, std::span<const uint8_t> body = {}, int16_t value16 = 0,
              int32_t value32 = 0);
    std::unique_lock<std::mutex> lockRecords() const;
    void notifyForm();

    TZRPWManager* hosts_;
    TQDMX_MessageManager* links_;
    platform::Log log_{"console.clockweather"};

private:
    const int64_t stateKind_;
    uint16_t sender_;
    Send sendAs_;
    std::mutex formLock_;  // guards form_ against the form going while a link thread posts
    QObject* form_ = nullptr;
};

class TLEDClocker : public TWallWidgetProxy {
public:
    TLEDClocker(TZRPWManager* hosts, TQDMX_MessageManager* links);

    // The current host's last state (closed, nothing reported, without one).
    RClockerInfo ClockerInfo_rp() const;
    bool Opened_b8p() const { return ClockerInfo_rp().Opened_b8; }
    common::TPoint Position_rp() const { return ClockerInfo_rp().Position_r; }

    bool OpenLEDClocker();
    bool CloseLEDClocker();
    bool SetLineWide(uint8_t Wide_u8i);
    bool SetColor(int32_t Color_n32i);
    // Opacity and position are kept before the send, even when it fails.
    bool SetAlphaBlendValue(uint8_t Value_u8i);
    bool SetPosition(common::TPoint Position_ri);

    // A 320 of host (34 bytes: shown, opacity, X, Y at 24..33).
    void UpdateInfo_ByMsg(const PZRPWInfo& host, std::span<const uint8_t> message);

private:
    // The logged-in current host when its clock is (open) or is not.
    PZRPWInfo hostWhile(bool open) const;
    bool setOpened(bool open);
};

class TWeatherShower : public TWallWidgetProxy {
public:
    TWeatherShower(TZRPWManager* hosts, TQDMX_MessageManager* links);

    RWeatherShowerInfo ShowerInfo_rp() const;
    bool Opened_b8p() const { return ShowerInfo_rp().Opened_b8; }
    common::TPoint Position_rp() const { return ShowerInfo_rp().Position_r; }
    // The cities the panel takes, in the panel's order, each once.
    const std::vector<std::u16string>& List_Citys_tp() const { return cities_; }
    // The index of a city in the list, case ignored; -1 when it is not there.
    int IndexOfCity(std::u16string_view city) const;

    bool OpenShower(const std::u16string& City_s16i);
    bool SwitchCity(const std::u16string& NewCity_s16i);
    bool CloseShower();
    bool SetColor(int32_t Color_n32i);
    bool SetAlphaBlendValue(uint8_t Value_u8i);
    // The position is kept only when the send went whole.
    bool SetPosition(common::TPoint Position_ri);

    // A 330 of host: as 320, then the city from 36, NUL-terminated inside
    // the message (cut to 63 characters); without its NUL nothing changes.
    void UpdateInfo_ByMsg(const PZRPWInfo& host, std::span<const uint8_t> message);

private:
    PZRPWInfo hostWhile(bool open) const;

    std::vector<std::u16string> cities_;
};

// The proxies' commands and reports, as the wire carries them.
std::vector<uint8_t> positionBody(common::TPoint p);

}  // namespace console
