#include "players/media/presenter/yv12_scaler.h"

#include "media/binding/bound_libraries.h"
#include "platform/log.h"

namespace presenter {
namespace {

using namespace std::chrono_literals;

const platform::Log gLog("presenter");

const TFFMpeg_SWScale& swscale() { return binding::boundLibraries().swScale; }

bool swscaleBound() {
    const auto& s = swscale();
    return s.sws_getContext_fm && s.sws_scale_fm && s.sws_freeContext_fm;
}

}  // namespace

bool usable(const TYV12Picture& p) {
    if (p.Width_n32 <= 0 || p.Height_n32 <= 0) return false;
    if (!p.YData_pu8 || !p.CrData_pu8 || !p.CbData_pu8) return false;
    const int32_t chromaWidth = p.Width_n32 / 2 + p.Width_n32 % 2;
    return p.YLineSize_n32 >= p.Width_n32 && p.CrLineSize_n32 >= chromaWidth && p.CbLineSize_n32 >= chromaWidth;
}

TYV12Scaler::~TYV12Scaler() { release(); }

void TYV12Scaler::release() {
    if (context_) swscale().sws_freeContext_fm(context_);
    context_ = nullptr;
    srcWidth_ = srcHeight_ = dstWidth_ = dstHeight_ = 0;
}

bool TYV12Scaler::setup(int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight) {
    release();
    if (!swscaleBound()) {
        gLog.warnEvery(30s, "swscale is not bound: no picture is drawn");
        return false;
    }
    // Plain bilinear: at the window's size swscale converts in one pass with
    // its vector code and no filter, the picture as sharp as it was decoded.
    // Accurate rounding and full chroma interpolation would take it off that
    // path for a difference no one sees on a wall, at several times the cost.
    context_ = swscale().sws_getContext_fm(srcWidth, srcHeight, AV_PIX_FMT_YUV420P, dstWidth, dstHeight,
                                          AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                          nullptr, nullptr, nullptr);
    if (!context_) {
        gLog.warnEvery(30s, "swscale refuses %dx%d to %dx%d", srcWidth, srcHeight, dstWidth, dstHeight);
        return false;
    }
    srcWidth_ = srcWidth;
    srcHeight_ = srcHeight;
    dstWidth_ = dstWidth;
    dstHeight_ = dstHeight;
    return true;
}

bool TYV12Scaler::scale(const TYV12Picture& p, uint32_t* dest, size_t destStride, int32_t dstWidth,
                        int32_t dstHeight) {
    if (!dest || dstWidth <= 0 || dstHeight <= 0) return false;
    const bool same = context_ && p.Width_n32 == srcWidth_ && p.Height_n32 == srcHeight_ &&
                      dstWidth == dstWidth_ && dstHeight == dstHeight_;
    if (!same && !setup(p.Width_n32, p.Height_n32, dstWidth, dstHeight)) return false;
    // swscale's 4:2:0 order is Y, Cb, Cr; the picture holds Cr second.
    const uint8_t* planes[4] = {p.YData_pu8, p.CbData_pu8, p.CrData_pu8, nullptr};
    const int strides[4] = {p.YLineSize_n32, p.CbLineSize_n32, p.CrLineSize_n32, 0};
    uint8_t* out[4] = {reinterpret_cast<uint8_t*>(dest), nullptr, nullptr, nullptr};
    const int outStrides[4] = {int(destStride), 0, 0, 0};
    return swscale().sws_scale_fm(context_, planes, strides, 0, p.Height_n32, out, outStrides) == dstHeight;
}

}  // namespace presenter
