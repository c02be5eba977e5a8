/*
 * Tests whether fractions and pixel edges lie close enough to the wall, and applies the fraction
 * test to rectangles as they are read.
 */
#include "host/viewers/geometry/coordinate_reach.h"

#include <cstdint>

namespace viewers {

namespace {

// In 64 bits: a wall edge plus or minus its own size may not fit in 32.
bool inReach(int32_t v, int32_t low, int32_t high) {
    // For a wall from 0 to 1920 the size is 1920, so values from -1920 to 3840 pass, both ends
    // included.
    const int64_t size = int64_t{high} - low;
    return v >= low - size && v <= high + size;
}

}  // namespace

// Comparisons with NaN are false, so it fails here without a test of its own.
bool fractionInReach(double f) { return f >= -kFractionReach && f <= 1 + kFractionReach; }

bool fractionsInReach(const RCoordinateRect& f) {
    return fractionInReach(f.Left_f64) && fractionInReach(f.Top_f64) && fractionInReach(f.Right_f64) &&
           fractionInReach(f.Bottom_f64);
}

bool pixelsInReach(const TRect& r, const TRect& wall) {
    return inReach(r.Left, wall.Left, wall.Right) && inReach(r.Right, wall.Left, wall.Right) &&
           inReach(r.Top, wall.Top, wall.Bottom) && inReach(r.Bottom, wall.Top, wall.Bottom);
}

std::optional<RCoordinateRect> readRectInReach(common::ByteReader& r) {
    const auto f = readCoordinateRect(r);
    if (!f || !fractionsInReach(*f)) return std::nullopt;
    return f;
}

}  // namespace viewers
