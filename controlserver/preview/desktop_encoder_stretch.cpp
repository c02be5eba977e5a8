#include "controlserver/preview/desktop_encoder_stretch.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace controlserver {
namespace {

// Averages kx x ky blocks of source pixels (from its top left corner) into
// each pixel of target, which is floor(width / kx) x floor(height / ky).
// Cheap where the library's area filter is not: a 3840 x 2160 wall reduced
// to a preview this way costs a few milliseconds instead of some forty.
void boxReduce(const uint8_t* src, size_t srcStride, int kx, int ky, RDesktopBitmap& target) {
    const int w = target.Width;
    const size_t columns = static_cast<size_t>(w * kx) * 4;  // bytes of the source rows that are used
    std::vector<uint32_t> column(columns);
    const uint32_t area = static_cast<uint32_t>(kx * ky);
    // Dividing by the area is the slowest step; a multiply by its 16-bit
    // reciprocal (rounded down, so 255 stays the largest value) is exact enough.
    const uint32_t inverse = 65536u / area;
    const auto average = [&](uint32_t sum) { return static_cast<uint8_t>(((sum + area / 2) * inverse) >> 16); };
    for (int oy = 0; oy < target.Height; ++oy) {
        // Rows first: a straight sum over whole rows, which the compiler vectorises.
        std::fill(column.begin(), column.end(), 0);
        for (int dy = 0; dy < ky; ++dy) {
            const uint8_t* row = src + srcStride * static_cast<size_t>(oy * ky + dy);
            for (size_t i = 0; i < columns; ++i) column[i] += row[i];
        }
        uint8_t* out = target.Pixels.data() + target.stride() * static_cast<size_t>(oy);
        for (int ox = 0; ox < w; ++ox) {
            const uint32_t* c = &column[static_cast<size_t>(ox * kx) * 4];
            uint32_t b = 0, g = 0, r = 0, a = 0;
            for (int dx = 0; dx < kx; ++dx, c += 4) b += c[0], g += c[1], r += c[2], a += c[3];
            uint8_t* o = out + static_cast<size_t>(ox) * 4;
            o[0] = average(b), o[1] = average(g), o[2] = average(r), o[3] = average(a);
        }
    }
}

}  // namespace

struct BitmapStretcher::Impl {
    SwsContext* context = nullptr;
    int srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    RDesktopBitmap reduced;  // the box-averaged step, when the reduction is 2 or more

    ~Impl() { sws_freeContext(context); }

    bool prepare(int sw, int sh, int dw, int dh) {
        if (context && sw == srcW && sh == srcH && dw == dstW && dh == dstH) return true;
        sws_freeContext(context);
        // What is left after the box step is less than halving, where
        // bilinear filtering averages every source pixel.
        context = sws_getContext(sw, sh, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
        srcW = sw, srcH = sh, dstW = dw, dstH = dh;
        return context != nullptr;
    }

    bool scale(const uint8_t* src, size_t srcStride, int sw, int sh, RDesktopBitmap& target) {
        if (sw == target.Width && sh == target.Height) {
            for (int y = 0; y < sh; ++y)
                std::copy_n(src + srcStride * static_cast<size_t>(y), target.stride(),
                            target.Pixels.data() + target.stride() * static_cast<size_t>(y));
            return true;
        }
        if (!prepare(sw, sh, target.Width, target.Height)) return false;
        const uint8_t* s[4] = {src, nullptr, nullptr, nullptr};
        const int ss[4] = {static_cast<int>(srcStride), 0, 0, 0};
        uint8_t* d[4] = {target.Pixels.data(), nullptr, nullptr, nullptr};
        const int ds[4] = {static_cast<int>(target.stride()), 0, 0, 0};
        return sws_scale(context, s, ss, 0, sh, d, ds) == target.Height;
    }
};

BitmapStretcher::BitmapStretcher() : impl_(std::make_unique<Impl>()) {}
BitmapStretcher::~BitmapStretcher() = default;

bool BitmapStretcher::stretch(const RDesktopBitmap& source, const common::TRect& from, RDesktopBitmap& target) {
    const common::TRect cut{std::max(from.Left, 0), std::max(from.Top, 0), std::min(from.Right, source.Width),
                            std::min(from.Bottom, source.Height)};
    if (source.empty() || target.empty() || cut.Width() <= 0 || cut.Height() <= 0) return false;
    const uint8_t* src = source.Pixels.data() + source.stride() * static_cast<size_t>(cut.Top) +
                         static_cast<size_t>(cut.Left) * 4;
    const int kx = std::max(1, cut.Width() / target.Width);
    const int ky = std::max(1, cut.Height() / target.Height);
    if (kx == 1 && ky == 1) return impl_->scale(src, source.stride(), cut.Width(), cut.Height(), target);
    auto& reduced = impl_->reduced;
    if (reduced.Width != cut.Width() / kx || reduced.Height != cut.Height() / ky)
        reduced.resize(cut.Width() / kx, cut.Height() / ky);
    boxReduce(src, source.stride(), kx, ky, reduced);
    return impl_->scale(reduced.Pixels.data(), reduced.stride(), reduced.Width, reduced.Height, target);
}

}  // namespace controlserver
