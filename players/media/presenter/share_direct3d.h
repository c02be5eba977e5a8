#pragma once
// The share receiver's presenter: one per sharer, opened on the viewer's
// window with the owner's context, drawing every YV12 picture stretched over
// the window's whole client area. When the window changes size (compared with
// the lowest bit of width and height cleared) the owner hears of it through
// OnResize_PlayWindow before the presenter is set up again for the new size.
// StretchDraw gives 0 when the picture was drawn and -1 otherwise; the owner
// closes the presenter on -1 and opens it again with the next picture.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "players/media/presenter/window_drawer.h"

namespace presenter::share {

// Called on the drawing thread with the presenter's lock held: it must not
// call back into the presenter.
using FD3DPlayWindowResizeEvent =
    std::function<void(uint16_t NewWidth_u16i, uint16_t NewHeight_u16i, uint64_t Context_u64i)>;

class TDirect3D {
public:
    // ResetForSize(true) gives up after this when no draw comes.
    static constexpr std::chrono::milliseconds kResetWait{500};

    TDirect3D();
    ~TDirect3D();
    TDirect3D(const TDirect3D&) = delete;
    TDirect3D& operator=(const TDirect3D&) = delete;

    // False headless, when already opened (the current window stays) or for a
    // window that cannot be drawn into.
    bool OpenD3D(uint64_t PlayWND_u64i, uint64_t Context_u64i);
    void CloseD3D();
    int32_t StretchDraw(int32_t Width_n32i, int32_t Height_n32i, const uint8_t* YData_pu8i, int32_t YLineSize_n32i,
                        const uint8_t* UData_pu8i, int32_t ULineSize_n32i, const uint8_t* VData_pu8i,
                        int32_t VLineSize_n32i);
    // With true waits (at most kResetWait) until the drawing side has seen it;
    // while set every draw gives -1 and nothing is shown.
    void ResetForSize(bool Reset_b8i);
    bool IsReseting() const { return Opened_b8m && ResetForSize_b8m; }

    bool Opened_b8p() const { return Opened_b8m; }
    int32_t Width_n32p() const;
    int32_t Height_n32p() const;
    uint32_t AdapterCount_u32p() const { return AdapterCount_u32m; }
    void SetOnResize_PlayWindow(FD3DPlayWindowResizeEvent handler);

private:
    int32_t RecreateDevice(int32_t evenWidth, int32_t evenHeight);
    int32_t PrepareSurface(int32_t width, int32_t height);
    void ClearLocked();

    bool D3D_im = false;  // a display to draw on was there at creation
    uint32_t AdapterCount_u32m = 0;
    mutable std::mutex CS_tm;  // guards open, close, draw and the fields below
    std::atomic<bool> Opened_b8m{false};
    std::unique_ptr<TWindowDrawer> Device_im;
    int32_t Width_n32m = 0;  // the picture size set up for; 0 before the first draw
    int32_t Height_n32m = 0;
    uint64_t PlayWND_u64m = 0;
    platform::WindowSize ClientRect_rm;  // even width and height at the last set-up
    uint64_t Context_u64m = 0;
    FD3DPlayWindowResizeEvent OnResize_PlayWindow_fm;
    // One writer each: the requester and the drawing side.
    std::atomic<bool> ResetForSize_b8m{false};
    std::atomic<bool> ResetingForSize_b8m{false};
};

}  // namespace presenter::share
