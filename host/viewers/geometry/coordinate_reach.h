#pragma once
// How far from the wall a peer's command may place something. A viewer may
// hang over the wall's edges, but a value more than one wall beyond an edge
// names no place at all: such a command is refused where it is read, so the
// i32 pixel arithmetic after it stays far from overflowing.
#include <optional>

#include "common/base/bytes.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/geometry/rect.h"

namespace viewers {

// A fraction of the wall (or of a parent viewer) within -1 .. 2.
constexpr double kFractionReach = 1.0;

// False for NaN and the infinities too.
bool fractionInReach(double f);
bool fractionsInReach(const RCoordinateRect& f);
// Every edge of r lies within one wall width (height) of the wall's edges.
bool pixelsInReach(const TRect& r, const TRect& wall);

// readCoordinateRect for commands: nullopt also when a fraction is out of reach.
std::optional<RCoordinateRect> readRectInReach(common::ByteReader& r);

}  // namespace viewers
