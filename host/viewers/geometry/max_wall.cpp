#include "host/viewers/geometry/max_wall.h"

namespace viewers {
namespace {

MaxWall fromPair(const std::vector<RMonitorInfo>& monitors, const TRect& desktop) {
    const TRect& first = monitors[0].BoundsRect_r;
    const bool sideBySide =
        desktop.Width() == 2 * first.Width() && desktop.Height() == first.Height();
    const bool stacked = desktop.Width() == first.Width() && desktop.Height() == 2 * first.Height();
    if (sideBySide || stacked) return {desktop, monitors};
    // One of the two is the operator's screen; the wall is the other.
    const RMonitorInfo& wall = monitors[0].Primary_b8 ? monitors[1] : monitors[0];
    return {wall.BoundsRect_r, {wall}};
}

// The desktop's corners, probed one pixel inside; a corner that no monitor
// covers shows the desktop is not one block. The order in which a primary
// monitor at a corner is looked for differs from the probing order.
struct Corners {
    const RMonitorInfo* topLeft;
    const RMonitorInfo* bottomRight;
    const RMonitorInfo* topRight;
    const RMonitorInfo* bottomLeft;
};

Corners probeCorners(const std::vector<RMonitorInfo>& monitors, const TRect& d) {
    return {FindMonitorAtPoint(monitors, {d.Left + 1, d.Top + 1}),
            FindMonitorAtPoint(monitors, {d.Right - 1, d.Bottom - 1}),
            FindMonitorAtPoint(monitors, {d.Right - 1, d.Top + 1}),
            FindMonitorAtPoint(monitors, {d.Left + 1, d.Bottom - 1})};
}

const RMonitorInfo* primaryAtCorner(const Corners& c) {
    for (const RMonitorInfo* m : {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight})
        if (m && m->Primary_b8) return m;
    return nullptr;
}

MaxWall fromBlock(const std::vector<RMonitorInfo>& monitors, const TRect& desktop) {
    const Corners corners = probeCorners(monitors, desktop);
    if (corners.topLeft && corners.bottomRight && corners.topRight && corners.bottomLeft)
        return {desktop, monitors};
    const RMonitorInfo* excluded = primaryAtCorner(corners);
    if (!excluded) return {desktop, monitors};
    MaxWall wall;
    for (const RMonitorInfo& m : monitors) {
        if (&m == excluded) continue;
        wall.bounds =
            wall.monitors.empty() ? m.BoundsRect_r : BoundingRect(wall.bounds, m.BoundsRect_r);
        wall.monitors.push_back(m);
    }
    return wall;
}

}  // namespace

const RMonitorInfo* FindMonitorAtPoint(const std::vector<RMonitorInfo>& monitors, TPoint point) {
    if (monitors.size() < 2) return nullptr;
    for (const RMonitorInfo& m : monitors)
        if (PtInRect(m.BoundsRect_r, point)) return &m;
    return nullptr;
}

MaxWall findMaxWall(const std::vector<RMonitorInfo>& monitors, const TRect& desktop) {
    switch (monitors.size()) {
    case 0: return {};
    case 1: return {desktop, monitors};
    case 2: return fromPair(monitors, desktop);
    default: return fromBlock(monitors, desktop);
    }
}

}  // namespace viewers
