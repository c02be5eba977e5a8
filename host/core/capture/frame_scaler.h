#pragma once
// Turns a frame of one of the renderer's kinds into 0xffRRGGBB pixels of a
// target size, with bilinear filtering. One scaler per renderer handle, set up
// again whenever a size changes.
#include <cstddef>
#include <cstdint>

#include "host/core/capture/decoded_frame.h"

struct SwsContext;

enum class EFrameKind {
    YV12,       // planar 4:2:0, Y, U and V planes
    ARGB,       // 32-bit 0xAARRGGBB pixels in YData_pu8, bottom row first
    YUY2,       // packed 4:2:2 Y0 U Y1 V in YData_pu8, top row first
};

class TFrameScaler {
public:
    TFrameScaler() = default;
    ~TFrameScaler();
    TFrameScaler(const TFrameScaler&) = delete;
    TFrameScaler& operator=(const TFrameScaler&) = delete;

    // False for an empty size on either side or a conversion swscale refuses.
    bool Setup(EFrameKind kind, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);
    bool Ready() const { return context_ != nullptr; }
    // The frame must have the set-up source size and kind.
    bool Scale(const RDecoded_YV12& frame, uint32_t* dest, size_t destStride) const;

private:
    void Release();

    SwsContext* context_ = nullptr;
    EFrameKind kind_ = EFrameKind::ARGB;
    int32_t srcHeight_ = 0;
    int32_t dstHeight_ = 0;
};
