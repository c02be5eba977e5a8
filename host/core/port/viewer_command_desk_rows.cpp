// The rows of the viewer-command table for the LED clock and the weather
// panel on the wall: a console's settings go to their proxies as they stand,
// then the operator panel's clock and weather page follows ($AC12), its
// controls written with Tag -1 so that nothing echoes back to the proxies.
#include "common/base/window_messages.h"
#include "host/contents/led_clocker.h"
#include "host/contents/weather_shower.h"
#include "host/core/port/viewer_command_dispatch.h"

namespace {

std::optional<common::TPoint> positionIn(common::ByteReader r) {
    common::TPoint p{r.i32(), r.i32()};
    if (r.failed()) return std::nullopt;
    return p;
}

constexpr int64_t kPanelShowState = kClockWeatherShown;
constexpr int64_t kPanelClock = 0;
constexpr int64_t kPanelWeather = 1;

}  // namespace

void ViewerCommandDispatch::panelFollows(int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload> payload) {
    if (links_.postToPanel) links_.postToPanel(kMsgClockWeather, wParam, lParam, std::move(payload));
}

contents::TLEDClocker* ViewerCommandDispatch::clock() {
    if (!links_.clock) unwired("LED clock", "the consoles' clock commands");
    return links_.clock;
}

contents::TWeatherShower* ViewerCommandDispatch::weather() {
    if (!links_.weather) unwired("weather panel", "the consoles' weather commands");
    return links_.weather;
}

bool ViewerCommandDispatch::clockClose(const Command&) {
    if (auto* c = clock()) c->CloseLEDClocker();
    panelFollows(1000, 0);
    return true;
}

bool ViewerCommandDispatch::clockOpen(const Command&) {
    if (auto* c = clock()) c->OpenLEDClocker();
    panelFollows(1001, 0);
    return true;
}

bool ViewerCommandDispatch::clockLineWide(const Command& c) {
    if (auto* k = clock()) k->SetLineWide(static_cast<uint8_t>(c.head.Value_n16));
    return true;
}

bool ViewerCommandDispatch::clockColor(const Command& c) {
    if (auto* k = clock()) k->SetColor(c.head.Value_n32);
    return true;
}

bool ViewerCommandDispatch::clockAlpha(const Command& c) {
    if (auto* k = clock()) k->SetAlphaBlendValue(static_cast<uint8_t>(c.head.Value_n16));
    panelFollows(kPanelClock, kPanelShowState);
    return true;
}

bool ViewerCommandDispatch::clockPosition(const Command& c) {
    const auto p = positionIn(c.body());
    if (!p) return false;
    if (auto* k = clock()) k->SetPosition(*p);
    panelFollows(kPanelClock, kPanelShowState);
    return true;
}

bool ViewerCommandDispatch::weatherClose(const Command&) {
    if (auto* w = weather()) w->CloseShower();
    panelFollows(1050, 0);
    return true;
}

bool ViewerCommandDispatch::weatherOpen(const Command& c) {
    auto r = c.body();
    const auto city = readCountedString(r);
    if (!city) return false;
    if (auto* w = weather()) w->OpenShower(*city);
    panelFollows(1051, 0, platform::makePayload(*city));
    return true;
}

bool ViewerCommandDispatch::weatherCity(const Command& c) {
    auto r = c.body();
    const auto city = readCountedString(r);
    if (!city) return false;
    if (auto* w = weather()) w->SwitchCity(*city);
    panelFollows(kPanelWeather, kPanelShowState);
    return true;
}

bool ViewerCommandDispatch::weatherColor(const Command& c) {
    if (auto* w = weather()) w->SetColor(c.head.Value_n32);
    return true;
}

bool ViewerCommandDispatch::weatherAlpha(const Command& c) {
    if (auto* w = weather()) w->SetAlphaBlendValue(static_cast<uint8_t>(c.head.Value_n16));
    panelFollows(kPanelWeather, kPanelShowState);
    return true;
}

bool ViewerCommandDispatch::weatherPosition(const Command& c) {
    const auto p = positionIn(c.body());
    if (!p) return false;
    if (auto* w = weather()) w->SetPosition(*p);
    panelFollows(kPanelWeather, kPanelShowState);
    return true;
}
