#pragma once
// One monitor of the wall PC as the wall geometry keeps it.
#include <cstdint>
#include <string>
#include <vector>

#include "host/viewers/geometry/rect.h"
#include "platform/screens.h"

namespace viewers {

struct RMonitorInfo {
    bool Primary_b8 = false;
    uint8_t Index_u8 = 0;  // position among the attached outputs, from 0
    uint16_t Idle_u16 = 0;
    int32_t Idle_n32 = 0;
    TRect BoundsRect_r;           // where the output is now
    TRect BoundsRect_Correct_r;   // where the position correction wants it; zero until then
    std::u16string DevName_ac16;  // at most 31 characters, as the record's array holds
    std::string deviceName;       // the platform's name in full, to address the output
};

constexpr size_t kDevNameCharacters = 32;  // with the terminating NUL

// Numbers the monitors in list order (Index_u8) and copies what the platform
// reports.
std::vector<RMonitorInfo> monitorInfos(const std::vector<platform::Monitor>& monitors);

inline TRect toRect(const platform::ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline platform::ScreenRect toScreenRect(const TRect& r) {
    return {r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace viewers
