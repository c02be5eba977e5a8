/*
 * Turns the platform's monitor list into the wall's records, one for each entry in the same order.
 */
#include "host/viewers/geometry/monitor_info.h"

#include "platform/text.h"

namespace viewers {

std::vector<RMonitorInfo> monitorInfos(const std::vector<platform::Monitor>& monitors) {
    std::vector<RMonitorInfo> out;
    out.reserve(monitors.size());
    for (const platform::Monitor& m : monitors) {
        RMonitorInfo info;
        info.Primary_b8 = m.primary;
        // The records stored so far give the position; it wraps to 0 after 255.
        info.Index_u8 = static_cast<uint8_t>(out.size());
        info.BoundsRect_r = toRect(m.bounds);
        info.DevName_ac16 = platform::toUtf16(m.name).substr(0, kDevNameCharacters - 1);
        info.deviceName = m.name;
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace viewers
