#pragma once
// Straightening the monitors' arrangement so that equal monitors tile the
// desktop without the few pixels of gap or overlap that dragging them in the
// display settings leaves.
#include <vector>

#include "host/viewers/geometry/monitor_info.h"
#include "platform/screens.h"

namespace viewers {

// Monitors whose left (top) edges lie within this many pixels of a column's
// (row's) start join it; a column (row) that starts closer than this to where
// the previous one ends is joined to it.
constexpr int32_t kAlignTolerancePx = 30;

// Fills BoundsRect_Correct_r of every monitor (of none when there are fewer than
// two). With LCD_b8i and non-primary monitors of two sizes, every monitor moves
// to the top of the first one whose size differs; otherwise columns and rows are
// snapped. True when some corrected rectangle differs from its BoundsRect_r.
bool CorrectMonitorPositions(std::vector<RMonitorInfo>& monitors, bool LCD_b8i);

// The corrected arrangement in the order it is stored: the first primary
// monitor, then every non-primary one in list order.
std::vector<platform::MonitorPlacement> correctedPlacements(
    const std::vector<RMonitorInfo>& monitors);

// The remaining monitor with the smallest left (top) edge, the first in list
// order among equal edges; nullptr for an empty list.
const RMonitorInfo* FindLeftmostMonitor(const std::vector<const RMonitorInfo*>& working);
const RMonitorInfo* FindTopmostMonitor(const std::vector<const RMonitorInfo*>& working);

}  // namespace viewers
