#include "libs/mediabridge/plane_copy.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

namespace mediabridge {

size_t planeBytes(const AVFrame* frame, int plane) {
    if (plane < 0 || plane >= 4 || !frame->data[plane]) return 0;
    size_t sizes[4] = {};
    const ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    if (av_image_fill_plane_sizes(sizes, static_cast<AVPixelFormat>(frame->format), frame->height, lines) < 0)
        return 0;
    return sizes[plane];
}

void copyIntoPlane(AVFrame* frame, int plane, const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return;
    const size_t bytes = std::min(planeBytes(frame, plane), static_cast<size_t>(length));
    if (bytes > 0) std::memcpy(frame->data[plane], data, bytes);
}

}  // namespace mediabridge
