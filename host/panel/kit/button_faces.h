#pragma once
// Where the owner-drawn button's corners, chevrons and bar lie: pure geometry
// over the button's size, so the faces and their tests share one source.
#include <QPoint>

#include <array>
#include <cstdint>

namespace panel {

// The corner ellipse's size for one side: small buttons keep a visible
// corner, large ones stop growing at 16.
int32_t cornerSizeOf(int32_t side);
// The button's corner ellipse (both width and height): the smaller side's.
int32_t buttonCornerSize(int32_t width, int32_t height);

using Polyline3 = std::array<QPoint, 3>;
// Two chevrons, each drawn twice one pixel apart; pointing up while open.
std::array<Polyline3, 4> onOffBarChevrons(int32_t width, int32_t height, bool opened);
std::array<Polyline3, 4> simpleBarChevrons(int32_t width, int32_t height, bool opened);
// The line across the simple bar with its 80-wide (top) and 140-wide (base)
// trapezoid step in the middle; the step rises while open.
std::array<QPoint, 6> simpleBarLine(int32_t width, int32_t height, bool opened);

}  // namespace panel
