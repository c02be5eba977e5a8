#pragma once
// Monitor lists for the geometry tests, written as layouts
// ("*1920x1080+0+0,1920x1080+1920+0": '*' marks a primary monitor; unlike a
// platform layout, several may be marked, as a broken display driver might).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/viewers/geometry/monitor_info.h"
#include "platform/screens.h"

namespace viewers::testing {

inline std::vector<RMonitorInfo> monitorsOf(std::string layout) {
    std::vector<bool> primary{false};
    for (char c : layout) {
        if (c == ',') primary.push_back(false);
        if (c == '*') primary.back() = true;
    }
    std::erase(layout, '*');
    auto parsed = platform::parseMonitorLayout(layout);
    EXPECT_TRUE(parsed) << layout;
    if (!parsed) return {};
    for (size_t i = 0; i < parsed->size(); ++i) (*parsed)[i].primary = primary[i];
    return monitorInfos(*parsed);
}

inline TRect boundsOf(const std::vector<RMonitorInfo>& monitors) {
    TRect out = monitors.empty() ? TRect{} : monitors.front().BoundsRect_r;
    for (const RMonitorInfo& m : monitors) out = BoundingRect(out, m.BoundsRect_r);
    return out;
}

inline std::vector<int> indicesOf(const std::vector<RMonitorInfo>& monitors) {
    std::vector<int> out;
    for (const RMonitorInfo& m : monitors) out.push_back(m.Index_u8);
    return out;
}

}  // namespace viewers::testing

namespace viewers {
inline void PrintTo(const TRect& r, std::ostream* os) {
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}
}  // namespace viewers
