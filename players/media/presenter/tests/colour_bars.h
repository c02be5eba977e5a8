#pragma once
// Pictures of vertical colour bars in YV12 and the window pixels they must
// give (limited-range BT.601, what swscale assumes for untagged pictures).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "players/media/presenter/yv12_picture.h"

namespace presentertest {

struct YuvColour {
    uint8_t y, cb, cr;
};

// Grey, red, green, blue: Cb and Cr differ in each, so swapped chroma planes show.
constexpr YuvColour kBars[] = {{180, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
constexpr int kBarCount = 4;

inline uint32_t rgbOf(YuvColour c) {
    auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    const double y = 1.164 * (c.y - 16), u = c.cb - 128.0, v = c.cr - 128.0;
    return clamp(y + 1.596 * v) << 16 | clamp(y - 0.813 * v - 0.391 * u) << 8 | clamp(y + 2.018 * u);
}

struct Bars {
    std::vector<uint8_t> y, cr, cb;
    presenter::TYV12Picture picture;
};

// width x height (even) in kBarCount bars; rows pad bytes longer than the
// picture (chroma rows pad / 2), the padding a colour of its own so a row
// read with the wrong step shows.
inline Bars makeBars(int width, int height, int pad, const YuvColour* bars = kBars) {
    Bars b;
    const int yLine = width + pad, cLine = width / 2 + pad / 2;
    b.y.assign(size_t(yLine) * height, 235);
    b.cr.assign(size_t(cLine) * (height / 2), 16);
    b.cb.assign(b.cr.size(), 240);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) b.y[size_t(row) * yLine + x] = bars[x * kBarCount / width].y;
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x) {
            b.cr[size_t(row) * cLine + x] = bars[x * 2 * kBarCount / width].cr;
            b.cb[size_t(row) * cLine + x] = bars[x * 2 * kBarCount / width].cb;
        }
    b.picture = {width, height, b.y.data(), yLine, b.cr.data(), cLine, b.cb.data(), cLine};
    return b;
}

inline testing::AssertionResult near(uint32_t got, uint32_t want) {
    for (int shift : {16, 8, 0}) {
        const int g = (got >> shift) & 0xff, w = (want >> shift) & 0xff;
        if (std::abs(g - w) > 4)
            return testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    return testing::AssertionSuccess();
}

// Every pixel of a width x height read-back shows its bar, except within
// three pixels of a seam between bars (the bilinear blend).
inline testing::AssertionResult showsBars(const std::vector<uint32_t>& pixels, int width, int height,
                                          const YuvColour* bars = kBars) {
    if (pixels.size() != size_t(width) * height) return testing::AssertionFailure() << "no read-back";
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const bool nearSeam = [&] {
                for (int seam = 1; seam < kBarCount; ++seam)
                    if (std::abs(x - seam * width / kBarCount) <= 3) return true;
                return false;
            }();
            if (nearSeam) continue;
            auto ok = near(pixels[size_t(row) * width + x], rgbOf(bars[x * kBarCount / width]));
            if (!ok) return ok << " at " << std::dec << x << ", " << row;
        }
    return testing::AssertionSuccess();
}

}  // namespace presentertest
