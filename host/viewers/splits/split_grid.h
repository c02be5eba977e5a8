#pragma once
// The cells of a grid split: rows x columns rectangles that tile a rectangle
// with a one-pixel gap between neighbours, edges near a monitor edge moved
// onto it so that cells do not straddle a bezel by a pixel or two.
#include <span>
#include <vector>

#include "host/viewers/geometry/rect.h"

namespace viewers {

constexpr int kMaxSplit = 16;  // rows and columns are 1..16
constexpr int kMonitorSnapPx = 2;

constexpr bool splitCountsValid(int rows, int columns) {
    return rows >= 1 && rows <= kMaxSplit && columns >= 1 && columns <= kMaxSplit;
}

// The monitor that contains the point, else the one nearest to it; nullptr
// for an empty list.
const TRect* nearestMonitor(std::span<const TRect> monitors, TPoint p);

// Moves the cell's edges that are not r's own onto a monitor edge within 2 px.
void snapCellToMonitors(TRect& cell, const TRect& r, std::span<const TRect> monitors);

// Row-major cells of r. Monitors in the same coordinates as r; an empty list
// skips the snapping. Empty when r is empty or a count is outside 1..16.
std::vector<TRect> splitCells(const TRect& r, int rows, int columns, std::span<const TRect> monitors);

}  // namespace viewers
