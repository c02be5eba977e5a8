// The rows of the viewer-command table for the LED clock and the weather
// panel on the wall: a console's settings go to their proxies as they stand.
#include "host/contents/led_clocker.h"
#include "host/contents/weather_shower.h"
#include "host/core/port/viewer_command_dispatch.h"

namespace {

std::optional<common::TPoint> positionIn(common::ByteReader r) {
    common::TPoint p{r.i32(), r.i32()};
    if (r.failed()) return std::nullopt;
    return p;
}

}  // namespace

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
    return true;
}

bool ViewerCommandDispatch::clockOpen(const Command&) {
    if (auto* c = clock()) c->OpenLEDClocker();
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
    return true;
}

bool ViewerCommandDispatch::clockPosition(const Command& c) {
    const auto p = positionIn(c.body());
    if (!p) return false;
    if (auto* k = clock()) k->SetPosition(*p);
    return true;
}

bool ViewerCommandDispatch::weatherClose(const Command&) {
    if (auto* w = weather()) w->CloseShower();
    return true;
}

bool ViewerCommandDispatch::weatherOpen(const Command& c) {
    auto r = c.body();
    const auto city = readCountedString(r);
    if (!city) return false;
    if (auto* w = weather()) w->OpenShower(*city);
    return true;
}

bool ViewerCommandDispatch::weatherCity(const Command& c) {
    auto r = c.body();
    const auto city = readCountedString(r);
    if (!city) return false;
    if (auto* w = weather()) w->SwitchCity(*city);
    return true;
}

bool ViewerCommandDispatch::weatherColor(const Command& c) {
    if (auto* w = weather()) w->SetColor(c.head.Value_n32);
    return true;
}

bool ViewerCommandDispatch::weatherAlpha(const Command& c) {
    if (auto* w = weather()) w->SetAlphaBlendValue(static_cast<uint8_t>(c.head.Value_n16));
    return true;
}

bool ViewerCommandDispatch::weatherPosition(const Command& c) {
    const auto p = positionIn(c.body());
    if (!p) return false;
    if (auto* w = weather()) w->SetPosition(*p);
    return true;
}
