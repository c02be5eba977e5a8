#pragma once
// Wall rectangles: desktop pixels, left and top inclusive, right and bottom
// exclusive, as the platform's RECT that the system's records carry.
#include <algorithm>
#include <cstdint>

#include "common/base/bytes.h"

namespace common {

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// As PtInRect: left and top inside, right and bottom outside.
inline bool PtInRect(const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Two rectangles share at least one pixel.
inline bool RectsOverlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Four i32 as records and messages carry them: left, top, right, bottom.
inline TRect readRectFields(ByteReader& r) {
    TRect out;
    out.Left = r.i32();
    out.Top = r.i32();
    out.Right = r.i32();
    out.Bottom = r.i32();
    return out;
}

inline void writeRectFields(ByteWriter& w, const TRect& r) {
    w.i32(r.Left);
    w.i32(r.Top);
    w.i32(r.Right);
    w.i32(r.Bottom);
}

inline TRect BoundingRect(const TRect& a, const TRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

}  // namespace common
