#pragma once
// The picture sizes of the wall preview: the main and sub pictures of the
// whole wall and the pictures of remote-viewed wall ranges. Encoders take
// sizes in multiples of 16 (whole macroblocks).
#include <cstdint>

namespace controlserver {

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

constexpr int32_t kMainPictureLongSide = 1280;
constexpr int32_t kSubPictureLongSide = 288;

// The long side becomes longSide, the other keeps the shape (fraction
// dropped), then rounded down to a multiple of 16. Zero for an empty source.
PictureSize widePictureSize(int32_t sourceWidth, int32_t sourceHeight, int32_t longSide);

// A range keeps its shape within 1440 on the long side; a very wide or very
// tall range (longer than 2560 and more than twice the short side) is limited
// by 720 on the short side instead, so its long side may pass 1440. Never
// enlarged; rounded down to multiples of 16, at least 16. Zero for an empty range.
PictureSize rangePictureSize(int32_t rangeWidth, int32_t rangeHeight);

}  // namespace controlserver
