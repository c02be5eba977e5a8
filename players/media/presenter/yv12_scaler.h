#pragma once
// Scales YV12 pictures to 0xffRRGGBB pixels of a target size with bilinear
// filtering, through the program's bound swscale: without it nothing scales.
// Set up again only when a size changes.
#include <cstddef>
#include <cstdint>

#include "players/media/presenter/yv12_picture.h"

struct SwsContext;

namespace presenter {

class TYV12Scaler {
public:
    TYV12Scaler() = default;
    ~TYV12Scaler();
    TYV12Scaler(const TYV12Scaler&) = delete;
    TYV12Scaler& operator=(const TYV12Scaler&) = delete;

    // Scales picture (already checked with usable()) into dest, dstWidth x
    // dstHeight pixels rows destStride bytes apart. False when swscale is not
    // bound or refuses the sizes.
    bool scale(const TYV12Picture& picture, uint32_t* dest, size_t destStride, int32_t dstWidth,
               int32_t dstHeight);

private:
    bool setup(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);
    void release();

    SwsContext* context_ = nullptr;
    int32_t srcWidth_ = 0;
    int32_t srcHeight_ = 0;
    int32_t dstWidth_ = 0;
    int32_t dstHeight_ = 0;
};

}  // namespace presenter
