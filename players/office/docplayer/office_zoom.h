#pragma once
// Zoom steps from a console: the step is added to the current zoom, the sum
// kept within the kind's range, and a result within 19 of 100 becomes 100.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace docplayer {

constexpr int kZoomMin = 10;
constexpr int kZoomMaxText = 500;
constexpr int kZoomMaxWorkbook = 400;

constexpr int zoomAfterStep(int current, int step, int maxZoom) {
    const int64_t sum = std::clamp<int64_t>(int64_t{current} + step, kZoomMin, maxZoom);
    const int64_t off = sum > 100 ? sum - 100 : 100 - sum;
    return off <= 19 ? 100 : static_cast<int>(sum);
}

}  // namespace docplayer
