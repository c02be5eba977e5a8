#pragma once
// Which part of a picture the part zoom shows: the 128 x 128 square of a CIF
// (352 x 288) picture around the zoom point, scaled to the frame.
#include <cstdint>

namespace camvideo {

// a * b / c rounded half away from zero, in 64 bits; -1 when c is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

struct SourceSquare {
    int x = 0;
    int yFromBottom = 0;
    int width = 0;
    int height = 0;
    // Its first row in the top-down picture.
    int topRow(int pictureHeight) const { return pictureHeight - yFromBottom - height; }
};

// width and height above 0.
SourceSquare sourceSquare(int width, int height, int zoomX, int zoomY);

}  // namespace camvideo
