#pragma once
// A 32-bit picture as the desktop capture and the encoders keep it:
// rows of B, G, R, A bytes (the X server's 0xffRRGGBB pixels in memory order,
// which the encoder takes as its BGRA input), top row first, no padding.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace capture {

struct RDesktopBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;  // Width x Height x 4 bytes

    size_t stride() const { return static_cast<size_t>(Width) * 4; }
    size_t byteSize() const { return stride() * static_cast<size_t>(Height); }
    bool empty() const { return Width <= 0 || Height <= 0; }
    void resize(int32_t width, int32_t height) {
        Width = width;
        Height = height;
        Pixels.assign(byteSize(), 0);
    }
    uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(Pixels.data() + stride() * static_cast<size_t>(y)); }
    const uint32_t* row(int32_t y) const {
        return reinterpret_cast<const uint32_t*>(Pixels.data() + stride() * static_cast<size_t>(y));
    }
};

}  // namespace capture
