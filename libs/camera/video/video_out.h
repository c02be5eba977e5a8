#pragma once
// The video output: only the window (and a rectangle) a decoder draws into.
#include <mutex>

#include "libs/camera/include/camvideo.h"

namespace camvideo {

class VideoOutObject : public VideoOut {
public:
    VideoOutObject();
    void setWnd(CamWindow window);
    CamWindow wnd();
    void setRect(const CamRect* rect);
    const CamRect* rect();

private:
    std::mutex mutex_;  // the client's thread sets what a play thread reads
    CamWindow window_ = 0;
    CamRect rect_{0, 0, 0, 0};
};

}  // namespace camvideo
