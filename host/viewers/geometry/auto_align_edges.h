#pragma once
// Snapping one edge of a sizing rectangle onto the same edge of a split
// viewer's grid cell, so that a viewer resized by hand lines up with the grid
// (and so with the monitors the cells follow) when it ends close to a line.
#include <cstdint>
#include <span>

#include "host/viewers/geometry/rect.h"

namespace viewers {

enum class EEdge { Left, Top, Right, Bottom };

// Closer than this many pixels snaps (the wall's own sizing; a mirror of
// the wall, drawn smaller, gives a shorter distance of its own).
constexpr int32_t kSnapDistance = 32;

// cells: the grid cells of the split viewers in list order; desktopExtent:
// the desktop's width for left and right, its height for top and bottom.
// The snapped coordinate, or -1 when no cell across the edge is close enough.
int32_t autoAlignEdge(std::span<const TRect> cells, const TRect& sizing, EEdge edge, int32_t desktopExtent,
                      int32_t distance = kSnapDistance);

inline int32_t AutoAlign_GetTop(std::span<const TRect> cells, const TRect& r, int32_t height) {
    return autoAlignEdge(cells, r, EEdge::Top, height);
}
inline int32_t AutoAlign_GetLeft(std::span<const TRect> cells, const TRect& r, int32_t width) {
    return autoAlignEdge(cells, r, EEdge::Left, width);
}
inline int32_t AutoAlign_GetRight(std::span<const TRect> cells, const TRect& r, int32_t width) {
    return autoAlignEdge(cells, r, EEdge::Right, width);
}
inline int32_t AutoAlign_GetBottom(std::span<const TRect> cells, const TRect& r, int32_t height) {
    return autoAlignEdge(cells, r, EEdge::Bottom, height);
}

}  // namespace viewers
