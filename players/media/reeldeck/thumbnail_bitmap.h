#pragma once
// The thumbnail as the depot's lists show it: a bottom-up 24-bit bitmap made
// from a planar 4:2:0 picture with the fixed-point colour tables below, and the
// information text beside it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace reeldeck {

// One 4:2:0 picture: luma, Cb, Cr, each with its own line size in bytes.
struct PlanarPicture {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int32_t lineSize[3] = {0, 0, 0};
};

// Entry x = k * (x - 128), rounded to the nearest integer, halves to even.
struct ColourTables {
    std::array<int32_t, 256> TR{}, TGU{}, TGV{}, TB{};
};
const ColourTables& colourTables();

constexpr size_t kBitmapHeadBytes = 54;
inline size_t bitmapRowBytes(int32_t width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

// The whole file (both heads and the pixel rows, last picture row first);
// empty for a picture without size or planes.
std::vector<uint8_t> makeBitmap(const PlanarPicture& picture);

struct VideoFacts {
    int64_t durationMs = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;
};
// "hh:mm:ss WxH Ffps", each time field the last two digits of its number.
std::u16string infoText(const VideoFacts& facts);
// UTF-16LE without byte-order mark or terminator.
std::vector<uint8_t> utf16leBytes(const std::u16string& text);

}  // namespace reeldeck
