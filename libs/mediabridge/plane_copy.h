#pragma once
// Caller planes into a video frame: a plain byte copy laid out with the
// frame's own line sizes, cut to the size of the frame's plane.
extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>

namespace mediabridge {

// Bytes the frame's plane holds (0 for a plane the pixel format lacks).
size_t planeBytes(const AVFrame* frame, int plane);

// Copies nothing when data is null or length <= 0.
void copyIntoPlane(AVFrame* frame, int plane, const uint8_t* data, int32_t length);

}  // namespace mediabridge
