#include "controlserver/preview/desktop_encoder_sizes.h"

#include <algorithm>

namespace controlserver {
namespace {

constexpr int32_t kBlock = 16;
constexpr int32_t kRangeLongLimit = 1440;
constexpr int32_t kRangeShortLimit = 720;
constexpr int32_t kVeryLongSide = 2560;

int32_t downToBlock(int64_t v) { return static_cast<int32_t>(v / kBlock * kBlock); }

}  // namespace

PictureSize widePictureSize(int32_t w, int32_t h, int32_t longSide) {
    if (w <= 0 || h <= 0) return {};
    if (w > h) return {downToBlock(longSide), downToBlock(static_cast<int64_t>(longSide) * h / w)};
    return {downToBlock(static_cast<int64_t>(longSide) * w / h), downToBlock(longSide)};
}

PictureSize rangePictureSize(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return {};
    const int32_t longSide = std::max(w, h);
    const int32_t shortSide = std::min(w, h);
    const bool veryLong = longSide > kVeryLongSide && longSide > 2 * shortSide;
    // Scale as the fraction num / den, never above 1.
    int64_t num = 1, den = 1;
    if (veryLong && shortSide > kRangeShortLimit) num = kRangeShortLimit, den = shortSide;
    else if (!veryLong && longSide > kRangeLongLimit) num = kRangeLongLimit, den = longSide;
    const auto side = [&](int32_t v) { return std::max(kBlock, downToBlock(v * num / den)); };
    return {side(w), side(h)};
}

}  // namespace controlserver
