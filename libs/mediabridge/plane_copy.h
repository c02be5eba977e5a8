#pragma once
// Caller planes into a video frame. Callers hand tightly packed lines (a BGRA
// wall bitmap is width x 4 bytes a line), while FFmpeg pads each line of the
// frame to its alignment, so the copy goes line by line at the frame's width.
extern "C" {
#include <libavutil/frame.h>
}

#include <cstddef>
#include <cstdint>

namespace mediabridge {

struct PlaneCopy {
    bool cutShort = false;  // the caller's plane ended before the frame's
};

// Copies at most length bytes, so a short plane fills only the first lines
// (the rest keeps the previous picture); a longer one is cut to the frame.
// Copies nothing when data is null or length <= 0.
PlaneCopy copyIntoPlane(AVFrame* frame, int plane, const uint8_t* data, int32_t length);

}  // namespace mediabridge
