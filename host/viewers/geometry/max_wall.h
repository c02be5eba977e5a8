#pragma once
// Which monitors form the wall: all of them, or all but the operator's own
// screen standing beside the wall.
#include <vector>

#include "host/viewers/geometry/monitor_info.h"
#include "host/viewers/geometry/rect.h"

namespace viewers {

struct MaxWall {
    TRect bounds;                        // the maximal wall rectangle
    std::vector<RMonitorInfo> monitors;  // those that form it, in list order
};

// monitors: the attached ones in enumeration order (at least one); desktop: the
// desktop rectangle they make up.
MaxWall findMaxWall(const std::vector<RMonitorInfo>& monitors, const TRect& desktop);

// The first monitor in list order whose rectangle holds the point; nullptr also
// when the list holds fewer than two monitors.
const RMonitorInfo* FindMonitorAtPoint(const std::vector<RMonitorInfo>& monitors, TPoint point);

}  // namespace viewers
