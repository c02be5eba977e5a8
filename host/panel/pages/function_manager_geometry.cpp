/*
 * Works out the panel's position and size from plain integers, keeping no state, so each result
 * depends only on the arguments passed in.
 */
#include "host/panel/pages/function_manager_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace panel {

namespace {
constexpr int32_t kBarMargin = 13;
constexpr int32_t kLowestHeight = 725;
}  // namespace

// The upper limit is applied last, which lets it win: low 0, high 100, size 120 gives -20. The
// 64-bit difference cannot overflow.
int32_t clampPanelEdge(int32_t value, int32_t low, int32_t high, int32_t size) {
    const int64_t far = static_cast<int64_t>(high) - size;
    const int64_t v = std::min<int64_t>(std::max<int64_t>(value, low), far);
    return static_cast<int32_t>(v);
}

int32_t panelMinimumHeight(int32_t lastBarBottom, int32_t barPanelHeight) {
    return std::max(kLowestHeight, lastBarBottom + barPanelHeight + kBarMargin);
}

// Top and height change by opposite amounts, so the bottom edge stays put: top 50, bounds top 0,
// dy -80 is cut to -50, adding 50 to the height.
PanelSpan dragTopGrip(PanelSpan now, int32_t dy, int32_t boundsTop, int32_t minHeight) {
    dy = std::max(dy, boundsTop - now.top);
    if (now.height - dy < minHeight) return {now.top, minHeight};
    return {now.top + dy, now.height - dy};
}

PanelSpan dragBottomGrip(PanelSpan now, int32_t dy, int32_t boundsBottom, int32_t minHeight) {
    dy = std::min(dy, boundsBottom - (now.top + now.height));
    return {now.top, std::max(now.height + dy, minHeight)};
}

common::TRect keepPanelInside(const common::TRect& panel, const common::TRect& bounds) {
    // Shrinking first leaves room for the clamp, so the far edge does not override the near one.
    const int32_t w = std::min(panel.Width(), bounds.Width());
    const int32_t h = std::min(panel.Height(), bounds.Height());
    const int32_t left = clampPanelEdge(panel.Left, bounds.Left, bounds.Right, w);
    const int32_t top = clampPanelEdge(panel.Top, bounds.Top, bounds.Bottom, h);
    return {left, top, left + w, top + h};
}

// Either axis suffices, and the comparison is strict: 8 is still a click, 9 a move.
bool panelDragMoved(common::TPoint begin, common::TPoint now) {
    return std::abs(static_cast<int64_t>(now.X) - begin.X) > kPanelMoveThreshold ||
           std::abs(static_cast<int64_t>(now.Y) - begin.Y) > kPanelMoveThreshold;
}

}  // namespace panel
