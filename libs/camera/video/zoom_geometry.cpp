#include "libs/camera/video/zoom_geometry.h"

#include <algorithm>

namespace camvideo {

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -static_cast<int64_t>(c) : c);
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

SourceSquare sourceSquare(int width, int height, int zoomX, int zoomY) {
    SourceSquare s;
    s.width = mulDiv(128, width, 352);
    s.height = mulDiv(128, height, 288);
    // In 64 bits: a zoom point far outside the picture would overflow.
    int64_t x = int64_t{mulDiv(zoomX, width, 352)} - mulDiv(128, 176, width);
    int64_t y = int64_t{height} - mulDiv(zoomY, height, 288) - mulDiv(128, 144, height);
    x = std::min<int64_t>(std::max<int64_t>(x, 0), width - s.width);
    y = std::min<int64_t>(std::max<int64_t>(y, 0), height - s.height);
    s.x = static_cast<int>(x);
    s.yFromBottom = static_cast<int>(y);
    return s;
}

}  // namespace camvideo
