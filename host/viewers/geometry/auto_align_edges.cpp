/*
 * Compares one edge of the sizing rectangle with the same edge of each cell lying across it, keeps
 * the nearest and returns that cell's coordinate if it is close enough.
 */
#include "host/viewers/geometry/auto_align_edges.h"

#include <cstdlib>

namespace viewers {

namespace {

int32_t edgeOf(const TRect& r, EEdge edge) {
    switch (edge) {
    case EEdge::Left: return r.Left;
    case EEdge::Top: return r.Top;
    case EEdge::Right: return r.Right;
    case EEdge::Bottom: return r.Bottom;
    }
    return 0;
}

// A cell counts only where it lies across the edge, not beside it.
bool across(const TRect& cell, const TRect& r, EEdge edge) {
    if (edge == EEdge::Top || edge == EEdge::Bottom) return cell.Left < r.Right && cell.Right > r.Left;
    return cell.Top < r.Bottom && cell.Bottom > r.Top;
}

}  // namespace

int32_t autoAlignEdge(std::span<const TRect> cells, const TRect& sizing, EEdge edge, int32_t desktopExtent,
                      int32_t distance) {
    // For a 1920 pixel wide desktop this starts at 11920, far beyond the default snapping
    // distance, so without a cell across the edge the result is -1.
    int32_t best = desktopExtent + 10000;
    int32_t snapped = -1;
    for (const TRect& cell : cells) {
        if (!across(cell, sizing, edge)) continue;
        const int32_t d = edgeOf(sizing, edge) - edgeOf(cell, edge);
        if (std::abs(d) < std::abs(best)) {  // the first of equal distances wins
            best = d;
            snapped = edgeOf(cell, edge);
        }
    }
    // The comparison is strict: at distance 32, an edge at 131 snaps to a cell edge at 100, one at
    // 132 does not.
    return std::abs(best) < distance ? snapped : -1;
}

}  // namespace viewers
