#pragma once
// Limited-range BT.601 YCbCr to 24-bit BGR in 16.16 fixed point, with the
// clamp as a table, as every converter of the part zoom uses it.
#include <array>
#include <cstdint>

namespace camvideo {

struct YuvTables {
    std::array<int32_t, 256> yTerm;  // 1.164 (Y - 16)
    std::array<int32_t, 256> rFromV;  // 1.596 (V - 128)
    std::array<int32_t, 256> gFromV;  // 0.813 (V - 128)
    std::array<int32_t, 256> gFromU;  // 0.392 (U - 128)
    std::array<int32_t, 256> bFromU;  // 2.017 (U - 128)
    std::array<uint8_t, 1024> clamp;  // index value + kClampOffset
    static constexpr int kClampOffset = 384;

    // Writes blue, green, red.
    void pixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* bgr) const {
        const int32_t yt = yTerm[y];
        bgr[0] = clamp[((yt + bFromU[u]) >> 16) + kClampOffset];
        bgr[1] = clamp[((yt - gFromU[u] - gFromV[v]) >> 16) + kClampOffset];
        bgr[2] = clamp[((yt + rFromV[v]) >> 16) + kClampOffset];
    }
};

// Built once, on first use, for the whole library.
const YuvTables& yuvTables();

}  // namespace camvideo
