#pragma once
// The part zoom: an enlarged square of a raw picture, drawn into a window.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "libs/camera/include/camvideo.h"
#include "libs/camera/video/x_target.h"

namespace camvideo {

class PartZoomObject : public PartZoom {
public:
    PartZoomObject();

    void draw(const VideoFrameInfo* frame);
    int32_t setWnd(CamWindow window);
    int32_t setZoomPoint(const CamPoint* point);
    void close();

    // What the conversion buffer holds room for, and where it lies.
    int capacityWidth();
    int capacityHeight();
    const uint8_t* buffer();

    // Larger pictures are refused before any size arithmetic.
    static constexpr int kMaxSide = 16384;

private:
    bool ensureBuffer(int width, int height);

    std::mutex mutex_;  // guards everything below: Draw may run on a play thread
    XTarget target_;
    CamWindow window_ = 0;
    CamPoint zoom_{0, 0};
    int capacityWidth_ = 720;
    int capacityHeight_ = 576;
    std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace camvideo
