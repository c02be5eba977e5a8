/*
 * Draws the zoomed part of a frame into a window. setWnd comes first: without a window
 * setZoomPoint refuses and draw does nothing. Each draw picks the source square from the zoom
 * point, converts that part if its layout needs it and stretches it onto the target. One mutex
 * covers all of this, so close() waits for a draw under way.
 */
#include "libs/camera/video/part_zoom.h"

#include <new>

#include "libs/camera/video/frame_convert.h"
#include "libs/camera/video/zoom_geometry.h"

namespace camvideo {
namespace {

PartZoomObject* self(PartZoom* p) { return static_cast<PartZoomObject*>(p); }

// Destroy deletes the object, so a PartZoomObject used through this table has to come from new.
const PartZoomOps kPartZoomOps = {
    [](PartZoom* p) { delete self(p); },
    [](PartZoom* p, const VideoFrameInfo* frame) { self(p)->draw(frame); },
    [](PartZoom* p, CamWindow window) { return self(p)->setWnd(window); },
    [](PartZoom* p, const CamPoint* point) { return self(p)->setZoomPoint(point); },
    [](PartZoom* p) { self(p)->close(); },
};

}  // namespace

PartZoomObject::PartZoomObject() : PartZoom{&kPartZoomOps} {}

int32_t PartZoomObject::setWnd(CamWindow window) {
    std::lock_guard lock(mutex_);
    window_ = window;
    // Setting a window resets the zoom point, so the point has to be set afterwards.
    zoom_ = {0, 0};
    if (window == 0) {
        target_.detach();
        return 0;
    }
    target_.attach(window);
    return 0;
}

int32_t PartZoomObject::setZoomPoint(const CamPoint* point) {
    std::lock_guard lock(mutex_);
    if (window_ == 0 || !point) return -1;
    zoom_ = *point;
    return 0;
}

void PartZoomObject::close() {
    std::lock_guard lock(mutex_);
    window_ = 0;
    target_.detach();
}

bool PartZoomObject::ensureBuffer(int width, int height) {
    // Only the pixel count matters: 576 x 720 fits the room of 720 x 576. buffer_ is tested too
    // because the capacity has its starting values before anything is allocated and keeps the old
    // ones when an allocation fails.
    if (buffer_ && static_cast<int64_t>(capacityWidth_) * capacityHeight_ >= static_cast<int64_t>(width) * height)
        return true;
    buffer_.reset();
    buffer_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 3]);
    if (!buffer_) return false;
    capacityWidth_ = width;
    capacityHeight_ = height;
    return true;
}

void PartZoomObject::draw(const VideoFrameInfo* frame) {
    std::lock_guard lock(mutex_);
    if (window_ == 0 || !frame || !frame->data) return;
    const int w = frame->width, h = frame->height;
    // At the limit, 16384 * 16384 * 3 = 805306368 still fits an int.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
    const FrameLayout* layout = frameLayout(frame->fourcc);
    if (!layout || (layout->evenWidth && w % 2) || (layout->evenHeight && h % 2)) return;

    const SourceSquare square = sourceSquare(w, h, zoom_.x, zoom_.y);
    const PictureRect part{square.x, square.topRow(h), square.width, square.height};
    SourcePicture picture{frame->data, layout->bytesPerPixel};
    if (layout->converted) {
        if (!ensureBuffer(w, h)) return;
        layout->convert(frame->data, w, h, {part.left, part.left + part.width, part.top, part.top + part.height},
                        buffer_.get());
        picture = {buffer_.get(), 3};
    }
    target_.stretch(picture, w, part);
}

int PartZoomObject::capacityWidth() {
    std::lock_guard lock(mutex_);
    return capacityWidth_;
}

int PartZoomObject::capacityHeight() {
    std::lock_guard lock(mutex_);
    return capacityHeight_;
}

// The pointer outlives the lock: a later draw that needs a larger buffer frees this one.
const uint8_t* PartZoomObject::buffer() {
    std::lock_guard lock(mutex_);
    return buffer_.get();
}

}  // namespace camvideo
