/*
 * Opens, closes and steers the clock program through the base TDeskHelper, whose record and link
 * the methods here use, and converts that record to and from 16 bytes.
 */
#include "host/contents/led_clocker.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace contents {
namespace {
constexpr uint16_t kLineWide = 1002;
constexpr DeskHelperProgram kClockProgram{"Bin/HApp/digitalclock", "Clocker/ck.ifm", TLEDClocker::kComponent,
                                          TLEDClocker::kStatusSubType, 1000, 1003, 1004, 1005};
}  // namespace

std::array<uint8_t, RClockerInfo::kSize> RClockerInfo::bytes() const {
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    writeRecordHead(w, *this);
    // The copy has no bound of its own: writeRecordHead() must write no more than kSize bytes.
    // Fewer would leave zeros at the end.
    std::array<uint8_t, kSize> a{};
    std::copy(out.begin(), out.end(), a.begin());
    return a;
}

RClockerInfo RClockerInfo::read(std::span<const uint8_t, kSize> bytes) {
    common::ByteReader r(bytes);
    RClockerInfo info;
    readRecordHead(r, info);
    return info;
}

TLEDClocker::TLEDClocker(Settings settings) : TDeskHelper(std::move(settings), kClockProgram) {}

bool TLEDClocker::OpenLEDClocker() { return open(""); }

void TLEDClocker::CloseLEDClocker() { close(); }

// With the clock not opened, nothing is sent and the answer is false.
bool TLEDClocker::SetLineWide(uint8_t wide) { return record().Opened_b8 && link_.send(kLineWide, wide, 0); }

void TLEDClocker::UpdateInfo_ByMsg(std::span<const uint8_t> message) {
    if (message.size() < kStatusSize) return;
    takeStatus(message);
}

}  // namespace contents
