#pragma once
// A window of the X display that DISPLAY names, and stretching a top-down BGR
// picture over its whole client area. Each target has its own connection, so
// targets on different threads never share one.
#include <cstdint>
#include <vector>

#include "libs/camera/video/frame_convert.h"

typedef struct _XDisplay Display;

namespace camvideo {

struct PictureRect {
    int left = 0;
    int top = 0;  // first row, top-down
    int width = 0;
    int height = 0;
};

class XTarget {
public:
    XTarget() = default;
    ~XTarget();
    XTarget(const XTarget&) = delete;
    XTarget& operator=(const XTarget&) = delete;

    // false when the display cannot be opened.
    bool attach(uintptr_t window);
    void detach();
    uintptr_t window() const { return window_; }

    // Stretches part of a picture of pictureWidth pixels a row over the window
    // (nearest pixel, as colour-on-colour stretching does). false when the
    // window is gone.
    bool stretch(const SourcePicture& picture, int pictureWidth, const PictureRect& part);

private:
    Display* display_ = nullptr;
    uintptr_t window_ = 0;
    void* gc_ = nullptr;
    std::vector<uint32_t> pixels_;  // kept between draws
};

}  // namespace camvideo
