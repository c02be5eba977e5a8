#pragma once
// The host's handle on the LED clock on the wall (digitalclock): starts it,
// steers it over UDP once its heartbeat told its address, keeps what it shows
// in System/Clocker/ck.ifm and tells the sub-controller and the control server.
// Main thread, except SendInfoTo, which the command port calls after a
// peer's login on its own thread.
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "common/base/message.h"
#include "common/base/rect.h"
#include "host/contents/desk_helper.h"

namespace contents {

struct RClockerInfo {
    bool Opened_b8 = false;
    uint8_t AlphaBlend_u8 = 120;
    uint16_t Idle_u16 = 0;
    uint32_t Idle_u32 = 0;
    common::TPoint Position_r{kPositionNotSet, kPositionNotSet};

    static constexpr size_t kSize = 16;  // also the whole clock file
    std::array<uint8_t, kSize> bytes() const;
    static RClockerInfo read(std::span<const uint8_t, kSize> bytes);
};

class TLEDClocker : public TDeskHelper<RClockerInfo> {
public:
    static constexpr uint16_t kComponent = kComponentLedClock;
    static constexpr uint16_t kStatusSubType = 320;
    static constexpr size_t kStatusSize = 34;

    explicit TLEDClocker(Settings settings);

    bool OpenLEDClocker();
    void CloseLEDClocker();
    bool SetLineWide(uint8_t wide);
    // The clock's own 320 (length checked by the caller).
    void UpdateInfo_ByMsg(std::span<const uint8_t> message);

    RClockerInfo ClockerInfo_rp() const { return record(); }
};

}  // namespace contents
