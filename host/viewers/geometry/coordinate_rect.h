#pragma once
// Rectangles as fractions of a reference area: how viewers keep their place
// when the area changes size, and how rectangles travel between programs
// (four f64, left, top, right, bottom).
#include <cstdint>
#include <optional>

#include "common/base/bytes.h"
#include "host/viewers/geometry/rect.h"

namespace viewers {

struct RCoordinateRect {
    double Left_f64 = 0;
    double Top_f64 = 0;
    double Right_f64 = 0;
    double Bottom_f64 = 0;
    bool operator==(const RCoordinateRect&) const = default;
};

constexpr size_t kCoordinateRectSize = 32;

// (edge - reference.Left) / reference.Width and likewise for top and bottom;
// an empty reference gives zeros rather than infinities.
RCoordinateRect fractionsOf(const TRect& r, const TRect& reference);

// Nearest integer, halves to even; clamped to the i32 range (NaN gives 0).
int32_t roundHalfEven(double v);

// What a peer's fractions mean in pixels: reference origin + size x fraction,
// rounded half to even.
TRect pixelsRounded(const RCoordinateRect& f, const TRect& reference);
// The viewers' own re-placement inside a parent: Trunc(size x fraction).
TRect pixelsTruncated(const RCoordinateRect& f, int32_t width, int32_t height);

void writeCoordinateRect(common::ByteWriter& w, const RCoordinateRect& f);
// nullopt when the data runs short or a value is not finite.
std::optional<RCoordinateRect> readCoordinateRect(common::ByteReader& r);

}  // namespace viewers
