/*
 * Converts and scales frames through one swscale context. Setup builds the context for a fixed
 * kind and pair of sizes, and Scale can then run for any number of matching frames. A Setup that
 * fails leaves no context, so Ready and Scale both return false until one succeeds.
 */
#include "host/core/capture/frame_scaler.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

AVPixelFormat sourceFormat(EFrameKind kind) {
    switch (kind) {
    case EFrameKind::YV12: return AV_PIX_FMT_YUV420P;
    case EFrameKind::ARGB: return AV_PIX_FMT_BGRA;  // 0xAARRGGBB in little-endian memory
    case EFrameKind::YUY2: return AV_PIX_FMT_YUYV422;
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace

TFrameScaler::~TFrameScaler() { Release(); }

void TFrameScaler::Release() {
    sws_freeContext(context_);
    context_ = nullptr;
}

bool TFrameScaler::Setup(EFrameKind kind, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                         int32_t dstHeight) {
    // Released before the size check, so a refused size cannot leave the previous conversion in
    // use.
    Release();
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return false;
    // Full chroma interpolation keeps edges of colour where a plain bilinear
    // pass would bleed half a pixel of chroma into the neighbour.
    context_ = sws_getContext(srcWidth, srcHeight, sourceFormat(kind), dstWidth, dstHeight,
                              AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                              nullptr, nullptr, nullptr);
    kind_ = kind;
    srcHeight_ = srcHeight;
    dstHeight_ = dstHeight;
    return context_ != nullptr;
}

// dest must have room for the set-up target height in rows of destStride bytes.
bool TFrameScaler::Scale(const RDecoded_YV12& f, uint32_t* dest, size_t destStride) const {
    if (!context_) return false;
    const uint8_t* planes[4] = {f.YData_pu8, f.UData_pu8, f.VData_pu8, nullptr};
    int strides[4] = {f.YLineSize_n32, f.ULineSize_n32, f.VLineSize_n32, 0};
    if (kind_ == EFrameKind::ARGB) {
        // Walking the stored rows backwards turns the bottom-up frame upright.
        planes[0] = f.YData_pu8 + size_t(srcHeight_ - 1) * size_t(f.YLineSize_n32);
        // With 4 rows of 40 bytes, reading starts at byte 120 and goes on at 80, 40 and 0.
        strides[0] = -f.YLineSize_n32;
    }
    uint8_t* out[4] = {reinterpret_cast<uint8_t*>(dest), nullptr, nullptr, nullptr};
    const int outStrides[4] = {int(destStride), 0, 0, 0};
    // swscale returns the number of rows it wrote; anything but the full target height counts as a
    // failure.
    return sws_scale(context_, planes, strides, 0, srcHeight_, out, outStrides) == dstHeight_;
}
