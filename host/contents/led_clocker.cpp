#include "host/contents/led_clocker.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace contents {
namespace {
constexpr uint16_t kClose = 1000, kLineWide = 1002, kColor = 1003, kAlpha = 1004, kPosition = 1005;
}

std::array<uint8_t, RClockerInfo::kSize> RClockerInfo::bytes() const {
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    w.u8(Opened_b8 ? 1 : 0);
    w.u8(AlphaBlend_u8);
    w.u16(Idle_u16);
    w.u32(Idle_u32);
    w.i32(Position_r.X);
    w.i32(Position_r.Y);
    std::array<uint8_t, kSize> a{};
    std::copy(out.begin(), out.end(), a.begin());
    return a;
}

RClockerInfo RClockerInfo::read(std::span<const uint8_t, kSize> bytes) {
    common::ByteReader r(bytes);
    RClockerInfo info;
    info.Opened_b8 = r.u8() != 0;
    info.AlphaBlend_u8 = r.u8();
    info.Idle_u16 = r.u16();
    info.Idle_u32 = r.u32();
    info.Position_r.X = r.i32();
    info.Position_r.Y = r.i32();
    return info;
}

TLEDClocker::TLEDClocker(Settings settings)
    : settings_(std::move(settings)),
      link_({settings_.launcher, "Bin/HApp/digitalclock", kComponent, kClose}),
      info_(settings_.systemDir / "Clocker" / "ck.ifm") {}

std::filesystem::path TLEDClocker::file() const { return info_.file(); }

RClockerInfo TLEDClocker::ClockerInfo_rp() const { return info_.get(); }

void TLEDClocker::save() { info_.save(); }

bool TLEDClocker::OpenLEDClocker() {
    if (opened_) return false;
    const auto info = ClockerInfo_rp();
    const auto limit = settings_.limitRect ? settings_.limitRect() : common::TRect{};
    const std::string line = ";" + std::to_string(info.AlphaBlend_u8) + ";" +
                             placementFields(info.Position_r.X, info.Position_r.Y, limit);
    if (!link_.start(line)) return false;
    opened_ = true;
    info_.change([&](RClockerInfo& r) {
        r.Opened_b8 = true;
    });
    save();
    return true;
}

void TLEDClocker::CloseLEDClocker() {
    opened_ = false;
    info_.change([&](RClockerInfo& r) {
        r.Opened_b8 = false;
    });
    save();
    link_.close();
    // Also before the clock's address was known: no console keeps showing a closed clock.
    sendInfoToBoth();
}

bool TLEDClocker::SetLineWide(uint8_t wide) {
    return ClockerInfo_rp().Opened_b8 && link_.send(kLineWide, wide, 0);
}

bool TLEDClocker::SetColor(int32_t colorRef) {
    return ClockerInfo_rp().Opened_b8 && link_.send(kColor, 0, colorRef);
}

bool TLEDClocker::SetAlphaBlendValue(uint8_t value) {
    return ClockerInfo_rp().Opened_b8 && link_.send(kAlpha, value, 0);
}

bool TLEDClocker::SetPosition(common::TPoint position) {
    if (!ClockerInfo_rp().Opened_b8 || !link_.peerKnown()) return false;
    info_.change([&](RClockerInfo& r) {
        r.Position_r = position;
    });
    return link_.sendPosition(kPosition, position);
}

void TLEDClocker::UpdateInfo_ByMsg(std::span<const uint8_t> message) {
    if (message.size() < kStatusSize) return;
    common::ByteReader reader(message.subspan(kMessageHeadSize));
    info_.change([&](RClockerInfo& r) {
        readShownState(reader, r.Opened_b8, r.AlphaBlend_u8, r.Position_r);
    });
    sendInfoToBoth();
    save();
}

void TLEDClocker::SendInfoTo(uint16_t peerPort) {
    if (!settings_.sendToPeer) return;
    const auto info = ClockerInfo_rp();
    std::vector<uint8_t> body;
    common::ByteWriter w(body);
    writeShownState(w, info.Opened_b8, info.AlphaBlend_u8, info.Position_r);
    settings_.sendToPeer(peerPort, relayedStatus(kStatusSubType, body));
}

void TLEDClocker::sendInfoToBoth() {
    SendInfoTo(kSubControllerPort);
    SendInfoTo(kControlServerPort);
}

}  // namespace contents
