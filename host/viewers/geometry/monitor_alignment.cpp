/*
 * Straightens slightly misaligned monitors by computing corrected rectangles beside the real ones.
 * CorrectMonitorPositions starts from the real bounds and either snaps columns and then rows, or
 * gives the monitors one common top edge. It reports whether anything changed, and
 * correctedPlacements then turns the corrected rectangles into a list for the platform, so it has
 * to run second.
 */
#include "host/viewers/geometry/monitor_alignment.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace viewers {
namespace {

// One direction of the snapping: columns (left edges, widths) or rows.
struct Axis {
    int32_t (*start)(const TRect&);
    int32_t (*size)(const TRect&);
    // Writes the two edges of its own direction and leaves the others, so the column and row
    // passes do not disturb each other.
    void (*place)(TRect& corrected, int32_t start, int32_t size);
    const RMonitorInfo* (*first)(const std::vector<const RMonitorInfo*>&);
};

constexpr Axis kColumns{
    [](const TRect& r) { return r.Left; },
    [](const TRect& r) { return r.Width(); },
    [](TRect& c, int32_t start, int32_t size) {
        c.Left = start;
        c.Right = start + size;
    },
    FindLeftmostMonitor,
};

constexpr Axis kRows{
    [](const TRect& r) { return r.Top; },
    [](const TRect& r) { return r.Height(); },
    [](TRect& c, int32_t start, int32_t size) {
        c.Top = start;
        c.Bottom = start + size;
    },
    FindTopmostMonitor,
};

const RMonitorInfo* findFirst(const std::vector<const RMonitorInfo*>& working,
                              int32_t (*edge)(const TRect&)) {
    // The strict comparison lets the earlier monitor in the list win a tie. An empty list gives
    // nullptr.
    const RMonitorInfo* best = nullptr;
    for (const RMonitorInfo* m : working)
        if (!best || edge(m->BoundsRect_r) < edge(best->BoundsRect_r)) best = m;
    return best;
}

// Needs at least one monitor, as the anchor is used unchecked; CorrectMonitorPositions returns
// early for fewer than two.
void snap(std::vector<RMonitorInfo>& monitors, const Axis& axis) {
    std::vector<const RMonitorInfo*> working;
    for (const RMonitorInfo& m : monitors) working.push_back(&m);
    const RMonitorInfo* anchor = axis.first(working);
    int32_t start = axis.start(anchor->BoundsRect_r);
    int32_t step = axis.size(anchor->BoundsRect_r);
    while (true) {
        // Each round takes out at least the monitor that set start, because start is either its
        // own edge or within tolerance of it. That is what ends the loop.
        std::erase_if(working, [&](const RMonitorInfo* m) {
            const int32_t edge = axis.start(m->BoundsRect_r);
            if (edge < start - kAlignTolerancePx || edge > start + kAlignTolerancePx) return false;
            // The working list holds const pointers into monitors, so the distance from data()
            // gives the index of the writable entry. The vector must not grow or shrink meanwhile.
            auto& own = monitors[static_cast<size_t>(m - monitors.data())];
            axis.place(own.BoundsRect_Correct_r, start, axis.size(own.BoundsRect_r));
            return true;
        });
        if (working.empty()) return;
        const RMonitorInfo* next = axis.first(working);
        // Measured from the corrected start, not the real one. With widths of 1920 and left edges
        // 0, 1923 and 3846, the second is expected at 1920; if a gap of 3 is below the tolerance
        // it snaps there, and the third is then compared with 3840, a gap of 6. A larger gap
        // counts as intended and keeps its real edge.
        const int32_t expected = start + step;
        const int32_t edge = axis.start(next->BoundsRect_r);
        start = std::abs(edge - expected) < kAlignTolerancePx ? expected : edge;
        step = axis.size(next->BoundsRect_r);
    }
}

// The first non-primary monitor, in list order after the first non-primary one,
// whose size differs from that one's.
std::optional<TRect> mixedSizeAnchor(const std::vector<RMonitorInfo>& monitors) {
    // The guide sets the common size. With non-primary sizes 1920 x 1080, 1920 x 1080 and 1080 x
    // 1920, the third one is returned.
    const RMonitorInfo* guide = nullptr;
    for (const RMonitorInfo& m : monitors) {
        if (m.Primary_b8) continue;
        if (!guide) {
            guide = &m;
        } else if (m.BoundsRect_r.Width() != guide->BoundsRect_r.Width() ||
                   m.BoundsRect_r.Height() != guide->BoundsRect_r.Height()) {
            return m.BoundsRect_r;
        }
    }
    return std::nullopt;
}

}  // namespace

const RMonitorInfo* FindLeftmostMonitor(const std::vector<const RMonitorInfo*>& working) {
    return findFirst(working, kColumns.start);
}

const RMonitorInfo* FindTopmostMonitor(const std::vector<const RMonitorInfo*>& working) {
    return findFirst(working, kRows.start);
}

bool CorrectMonitorPositions(std::vector<RMonitorInfo>& monitors, bool LCD_b8i) {
    if (monitors.size() < 2) return false;
    const auto anchor = LCD_b8i ? mixedSizeAnchor(monitors) : std::nullopt;
    // Starting from the real bounds keeps the horizontal edges unchanged in the anchor case, which
    // sets rows only.
    for (RMonitorInfo& m : monitors) m.BoundsRect_Correct_r = m.BoundsRect_r;
    // Every monitor, the primary included, moves to the anchor's top and keeps its own height.
    if (anchor) {
        for (RMonitorInfo& m : monitors)
            kRows.place(m.BoundsRect_Correct_r, anchor->Top, m.BoundsRect_r.Height());
    } else {
        snap(monitors, kColumns);
        snap(monitors, kRows);
    }
    return std::any_of(monitors.begin(), monitors.end(), [](const RMonitorInfo& m) {
        return m.BoundsRect_Correct_r != m.BoundsRect_r;
    });
}

std::vector<platform::MonitorPlacement> correctedPlacements(
    const std::vector<RMonitorInfo>& monitors) {
    std::vector<platform::MonitorPlacement> out;
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const RMonitorInfo& m) { return m.Primary_b8; });
    // The primary monitor leads the list and the others follow in their existing order; without a
    // primary the list simply starts with the others.
    if (primary != monitors.end())
        out.push_back({primary->deviceName, toScreenRect(primary->BoundsRect_Correct_r)});
    for (const RMonitorInfo& m : monitors)
        if (!m.Primary_b8) out.push_back({m.deviceName, toScreenRect(m.BoundsRect_Correct_r)});
    return out;
}

}  // namespace viewers
