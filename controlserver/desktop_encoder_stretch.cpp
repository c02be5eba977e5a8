/*
 * Scales a rectangle of one BGRA bitmap over the whole of another with libswscale. The scaling
 * context stays between calls and is rebuilt only when the cut or target size changes, so repeated
 * calls of one size pay for its setup once. Because calls share that context, one stretcher serves
 * one thread at a time.
 */
#include "controlserver/desktop_encoder_stretch.h"

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

namespace controlserver {

struct BitmapStretcher::Impl {
    SwsContext* context = nullptr;
    int srcW = 0, srcH = 0, dstW = 0, dstH = 0;

    ~Impl() { sws_freeContext(context); }

    bool prepare(int sw, int sh, int dw, int dh) {
        // After a failed creation the context is null, so the sizes stored below do not count as a
        // match and the next call tries again.
        if (context && sw == srcW && sh == srcH && dw == dstW && dh == dstH) return true;
        sws_freeContext(context);
        // Area averaging: the closest to the halftone stretching the consoles
        // were made for, and cheap for the large reductions of a wall.
        context = sws_getContext(sw, sh, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
        srcW = sw, srcH = sh, dstW = dw, dstH = dh;
        return context != nullptr;
    }
};

BitmapStretcher::BitmapStretcher() : impl_(std::make_unique<Impl>()) {}
BitmapStretcher::~BitmapStretcher() = default;

bool BitmapStretcher::stretch(const RDesktopBitmap& source, const common::TRect& from, RDesktopBitmap& target) {
    // Clips to the source: {-10, 0, 100, 50} on an 80x40 bitmap becomes {0, 0, 80, 40}. What
    // remains still fills the whole target, without padding.
    const common::TRect cut{std::max(from.Left, 0), std::max(from.Top, 0), std::min(from.Right, source.Width),
                            std::min(from.Bottom, source.Height)};
    if (source.empty() || target.empty() || cut.Width() <= 0 || cut.Height() <= 0) return false;
    if (!impl_->prepare(cut.Width(), cut.Height(), target.Width, target.Height)) return false;
    const uint8_t* src[4] = {source.Pixels.data() + source.stride() * static_cast<size_t>(cut.Top) +
                                 static_cast<size_t>(cut.Left) * 4,
                             nullptr, nullptr, nullptr};
    // The full row length of the source, not of the cut, so that each step down lands on the cut's
    // left edge again.
    const int srcStride[4] = {static_cast<int>(source.stride()), 0, 0, 0};
    uint8_t* dst[4] = {target.Pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(target.stride()), 0, 0, 0};
    return sws_scale(impl_->context, src, srcStride, 0, cut.Height(), dst, dstStride) == target.Height;
}

}  // namespace controlserver
