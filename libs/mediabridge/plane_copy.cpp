#include "libs/mediabridge/plane_copy.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>

namespace mediabridge {
namespace {

struct PackedPlane {
    size_t lineBytes = 0;
    size_t lines = 0;
};

PackedPlane packedPlane(const AVFrame* frame, int plane) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || plane < 0 || plane >= 4 || !frame->data[plane] || frame->height <= 0) return {};
    const int lineBytes = av_image_get_linesize(format, frame->width, plane);
    if (lineBytes <= 0) return {};
    // Chroma planes of subsampled formats have the rounded-up share of the lines.
    const bool chroma = plane == 1 || plane == 2;
    const int lines = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    return {size_t(lineBytes), size_t(lines)};
}

}  // namespace

PlaneCopy copyIntoPlane(AVFrame* frame, int plane, const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return {};
    const auto p = packedPlane(frame, plane);
    const size_t given = size_t(length);
    const size_t wanted = p.lineBytes * p.lines;
    const size_t bytes = std::min(given, wanted);
    uint8_t* to = frame->data[plane];
    const ptrdiff_t stride = frame->linesize[plane];
    for (size_t at = 0; at < bytes; at += p.lineBytes, to += stride)
        std::memcpy(to, data + at, std::min(p.lineBytes, bytes - at));
    return {given < wanted};
}

}  // namespace mediabridge
