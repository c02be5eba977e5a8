#include "libs/camera/video/video_out.h"

namespace camvideo {
namespace {

VideoOutObject* self(VideoOut* p) { return static_cast<VideoOutObject*>(p); }

const VideoOutOps kVideoOutOps = {
    [](VideoOut* p) { delete self(p); },
    [](VideoOut* p, CamWindow window) { self(p)->setWnd(window); },
    [](VideoOut* p) { return self(p)->wnd(); },
    [](VideoOut* p, const CamRect* rect) { self(p)->setRect(rect); },
    [](VideoOut* p) { return self(p)->rect(); },
};

}  // namespace

VideoOutObject::VideoOutObject() : VideoOut{&kVideoOutOps} {}

void VideoOutObject::setWnd(CamWindow window) {
    std::lock_guard lock(mutex_);
    window_ = window;
}

CamWindow VideoOutObject::wnd() {
    std::lock_guard lock(mutex_);
    return window_;
}

void VideoOutObject::setRect(const CamRect* rect) {
    if (!rect) return;
    std::lock_guard lock(mutex_);
    rect_ = *rect;
}

const CamRect* VideoOutObject::rect() { return &rect_; }

}  // namespace camvideo
