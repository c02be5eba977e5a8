/*
 * Converts rectangles between pixels and fractions of a reference, and reads and writes the
 * fractions as four doubles. Conversions back to pixels end in clampToI32, so that a huge or NaN
 * product cannot reach the integer cast.
 */
#include "host/viewers/geometry/coordinate_rect.h"

#include <cmath>
#include <limits>

namespace viewers {

namespace {

double fraction(int32_t edge, int32_t origin, int32_t size) {
    if (size == 0) return 0;
    // Widened to double before subtracting, since the difference of two distant i32 edges may not
    // fit in 32 bits.
    return (static_cast<double>(edge) - origin) / size;
}

int32_t clampToI32(double v) {
    // NaN must go first: it would fail both range tests below and reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (v <= lo) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace

RCoordinateRect fractionsOf(const TRect& r, const TRect& reference) {
    return {fraction(r.Left, reference.Left, reference.Width()), fraction(r.Top, reference.Top, reference.Height()),
            fraction(r.Right, reference.Left, reference.Width()),
            fraction(r.Bottom, reference.Top, reference.Height())};
}

// 2.5 gives 2 and 3.5 gives 4.
int32_t roundHalfEven(double v) {
    // std::nearbyint follows the rounding mode; the default mode is half to even.
    return clampToI32(std::nearbyint(v));
}

TRect pixelsRounded(const RCoordinateRect& f, const TRect& reference) {
    const double w = reference.Width();
    const double h = reference.Height();
    return {reference.Left + roundHalfEven(w * f.Left_f64), reference.Top + roundHalfEven(h * f.Top_f64),
            reference.Left + roundHalfEven(w * f.Right_f64), reference.Top + roundHalfEven(h * f.Bottom_f64)};
}

// No origin is added, so the result is relative to the parent. Truncation goes toward zero: width
// 5 with fraction 0.5 gives 2, and with -0.5 gives -2.
TRect pixelsTruncated(const RCoordinateRect& f, int32_t width, int32_t height) {
    return {clampToI32(std::trunc(width * f.Left_f64)), clampToI32(std::trunc(height * f.Top_f64)),
            clampToI32(std::trunc(width * f.Right_f64)), clampToI32(std::trunc(height * f.Bottom_f64))};
}

void writeCoordinateRect(common::ByteWriter& w, const RCoordinateRect& f) {
    w.f64(f.Left_f64);
    w.f64(f.Top_f64);
    w.f64(f.Right_f64);
    w.f64(f.Bottom_f64);
}

std::optional<RCoordinateRect> readCoordinateRect(common::ByteReader& r) {
    // Braces guarantee evaluation from left to right, so the reads follow the order in which
    // writeCoordinateRect wrote.
    RCoordinateRect f{r.f64(), r.f64(), r.f64(), r.f64()};
    if (r.failed()) return std::nullopt;
    for (double v : {f.Left_f64, f.Top_f64, f.Right_f64, f.Bottom_f64})
        if (!std::isfinite(v)) return std::nullopt;
    return f;
}

}  // namespace viewers
