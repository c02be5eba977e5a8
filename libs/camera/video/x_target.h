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

    // For callers that fill the window's pixels themselves: its client size
    // (false when it is gone), a buffer of that many 0x00RRGGBB pixels, and
    // putting that buffer over the whole window.
    bool windowSize(int* width, int* height);
    uint32_t* canvas(int width, int height);
    bool putCanvas(int width, int height);

private:
    Display* display_ = nullptr;
    uintptr_t window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;  // of the window, from the last windowSize
    int depth_ = 0;
    std::vector<uint32_t> pixels_;  // kept between draws
};

}  // namespace camvideo
