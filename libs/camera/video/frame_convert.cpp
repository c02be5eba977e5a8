/*
 * Maps a FourCC to a table row that tells how a frame's bytes are laid out and, for the YUV kinds,
 * which function turns them into BGR. The converters find the samples by offsets worked out from
 * the frame's size, widen the area to whole chroma samples and run each pixel through the shared
 * YuvTables. Output goes to the pixel's place in a full width x height picture, so bytes outside
 * the widened area keep what the buffer held.
 */
#include "libs/camera/video/frame_convert.h"

#include <iterator>

#include "libs/camera/include/camvideo.h"
#include "libs/camera/video/yuv_tables.h"

namespace camvideo {
namespace {

// Whole pairs of columns (and of rows, for 4:2:0) around the area.
ConvertArea widened(const ConvertArea& a, bool pairRows) {
    // Clearing the low bit rounds down, adding 1 first rounds up: columns 3 to 7 become 2 to 8,
    // and with pairRows rows 5 to 8 become 4 to 8. In an even-sized picture the result stays
    // inside.
    return {a.left & ~1, (a.right + 1) & ~1, pairRows ? a.top & ~1 : a.top, pairRows ? (a.bottom + 1) & ~1 : a.bottom};
}

// Planar 4:2:0, one U and one V sample for each 2 x 2 block.
void convert420(const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane, int width, const ConvertArea& area,
                uint8_t* bgr) {
    const YuvTables& t = yuvTables();
    const int chromaWidth = width / 2;
    const ConvertArea a = widened(area, true);
    // Two rows share one chroma row per turn, and y1 needs a row below y0, hence the even height
    // demanded in kLayouts.
    for (int row = a.top; row < a.bottom; row += 2) {
        const uint8_t* y0 = yPlane + static_cast<size_t>(row) * width;
        const uint8_t* y1 = y0 + width;
        // In a 4 x 4 frame row 2 starts at chroma offset 1 * 2 = 2, so its column 2 uses index 3
        // of each plane.
        const uint8_t* u = uPlane + static_cast<size_t>(row / 2) * chromaWidth;
        const uint8_t* v = vPlane + static_cast<size_t>(row / 2) * chromaWidth;
        uint8_t* out0 = bgr + static_cast<size_t>(row) * width * 3;
        uint8_t* out1 = out0 + static_cast<size_t>(width) * 3;
        for (int col = a.left; col < a.right; col += 2) {
            const uint8_t cu = u[col / 2], cv = v[col / 2];
            t.pixel(y0[col], cu, cv, out0 + col * 3);
            t.pixel(y0[col + 1], cu, cv, out0 + col * 3 + 3);
            t.pixel(y1[col], cu, cv, out1 + col * 3);
            t.pixel(y1[col + 1], cu, cv, out1 + col * 3 + 3);
        }
    }
}

void convertYuv4(const uint8_t* f, int w, int h, const ConvertArea& area, uint8_t* bgr) {
    // For 720 x 576 luma is 414720 bytes, so U starts at 414720 and V at 518400.
    const size_t luma = static_cast<size_t>(w) * h;
    convert420(f, f + luma, f + luma + luma / 4, w, area, bgr);
}

void convertYvu4(const uint8_t* f, int w, int h, const ConvertArea& area, uint8_t* bgr) {
    // Here V lies directly behind the luma and U a quarter of the luma size later.
    const size_t luma = static_cast<size_t>(w) * h;
    convert420(f, f + luma + luma / 4, f + luma, w, area, bgr);
}

// Packed 4:2:2: Y0 U Y1 V for each pair of pixels.
void convertYuyv(const uint8_t* f, int w, int h, const ConvertArea& area, uint8_t* bgr) {
    const YuvTables& t = yuvTables();
    const ConvertArea a = widened(area, false);
    for (int row = a.top; row < a.bottom; ++row)
        for (int col = a.left; col < a.right; col += 2) {
            // Width and col are even, so the division is exact: width 8, row 1, column 2 gives
            // pair 5, read from byte 20 and written to byte 30.
            const size_t pair = (static_cast<size_t>(row) * w + col) / 2;
            const uint8_t* p = f + pair * 4;
            t.pixel(p[0], p[1], p[3], bgr + pair * 6);
            t.pixel(p[2], p[1], p[3], bgr + pair * 6 + 3);
        }
}

// Planar 4:2:2: the chroma planes advance one sample per pair of pixels over all rows.
void convert422Planar(const uint8_t* yPlane, const uint8_t* uPlane, const uint8_t* vPlane, int w,
                      const ConvertArea& area, uint8_t* bgr) {
    const YuvTables& t = yuvTables();
    const ConvertArea a = widened(area, false);
    for (int row = a.top; row < a.bottom; ++row)
        for (int col = a.left; col < a.right; col += 2) {
            const size_t i = (static_cast<size_t>(row) * w + col) / 2;
            t.pixel(yPlane[2 * i], uPlane[i], vPlane[i], bgr + i * 6);
            t.pixel(yPlane[2 * i + 1], uPlane[i], vPlane[i], bgr + i * 6 + 3);
        }
}

void convertUyvy(const uint8_t* f, int w, int h, const ConvertArea& area, uint8_t* bgr) {
    // Read as planes, not as packed pairs: a 4 x 2 frame has 8 luma bytes, then U at 8 and V at
    // 12.
    const size_t luma = static_cast<size_t>(w) * h;
    convert422Planar(f, f + luma, f + luma + luma / 2, w, area, bgr);
}

void convertVyuy(const uint8_t* f, int w, int h, const ConvertArea& area, uint8_t* bgr) {
    const size_t luma = static_cast<size_t>(w) * h;
    convert422Planar(f, f + luma + luma / 2, f + luma, w, area, bgr);
}

// The chroma planes cover whole pairs (and pairs of rows) only, so an odd
// size would read past the frame: those frames are not drawn.
constexpr FrameLayout kLayouts[] = {
    {CAM_FOURCC('R', 'G', 'B', '3'), false, 4, nullptr, false, false},
    {CAM_FOURCC('R', 'G', 'B', 'A'), false, 3, nullptr, false, false},
    {CAM_FOURCC('B', 'G', 'R', 'A'), false, 3, nullptr, false, false},
    {CAM_FOURCC('Y', 'U', 'V', '4'), true, 3, convertYuv4, true, true},
    {CAM_FOURCC('Y', 'V', 'U', '4'), true, 3, convertYvu4, true, true},
    {CAM_FOURCC('Y', 'U', 'Y', 'V'), true, 3, convertYuyv, true, false},
    {CAM_FOURCC('U', 'Y', 'V', 'Y'), true, 3, convertUyvy, true, false},
    {CAM_FOURCC('V', 'Y', 'U', 'Y'), true, 3, convertVyuy, true, false},
};

}  // namespace

// The row belongs to a constant table, so the pointer stays valid and needs no release.
const FrameLayout* frameLayout(uint32_t fourcc) {
    for (const FrameLayout& layout : kLayouts)
        if (layout.fourcc == fourcc) return &layout;
    return nullptr;
}

}  // namespace camvideo
