#pragma once
// What the video renderer draws through: handles on native windows that take
// planar YUV 4:2:0 pictures and stretch them to the window's client area.
// An implementation may be called from the render thread and from the thread
// that stops the renderer; a handle closed during another thread's draw must
// make that draw give -1 and free nothing under it.
#include <cstdint>
#include <optional>

#include "platform/window_painter.h"

namespace mediaengine {

// One picture as the presenter takes it: the planes in YV12 order (Y, then
// Cr, then Cb), each with its own line size in bytes.
struct RYV12Picture {
    int32_t Width_n32 = 0;
    int32_t Height_n32 = 0;
    const uint8_t* YData_pu8 = nullptr;
    int32_t YLineSize_n32 = 0;
    const uint8_t* CrData_pu8 = nullptr;
    int32_t CrLineSize_n32 = 0;
    const uint8_t* CbData_pu8 = nullptr;
    int32_t CbLineSize_n32 = 0;
};

enum EPresentResult : int32_t {
    kPresentDone = 0,
    kPresentFailed = -1,        // bad or closed handle, missing plane, window gone
    kPresentSizeChanged = -2,   // the client size differs from the one at open: reopen
};

class IFramePresenter {
public:
    virtual ~IFramePresenter() = default;
    // A handle on the window, 0 when none can be opened (no display, window gone).
    virtual uint64_t OpenD3D(uint64_t window) = 0;
    virtual int32_t StretchDraw(uint64_t handle, const RYV12Picture& picture) = 0;
    // The window's client size now; nullopt for a bad handle or a gone window.
    virtual std::optional<platform::WindowSize> ClientSize(uint64_t handle) = 0;
    virtual void CloseD3D(uint64_t handle) = 0;
};

}  // namespace mediaengine
