#pragma once
// The player engine's presenter: one handle per play window, each drawing
// YV12 pictures stretched over the window's whole client area. Handles are
// slot-and-generation numbers (common::HandleTable), never addresses: a
// closed, stale or made-up handle draws nothing, and a close while another
// thread draws waits for that draw, so nothing is freed under it.
//
// Results of StretchDraw: 0 drawn; -1 bad or closed handle, missing plane, or
// a window that is gone or refused the picture (the Linux form of a lost
// device: the caller closes and reopens); -2 the client size changed since
// the open (the caller reopens for the new size); kHeldForReset while a size
// reset is requested (nothing drawn, the handle stays good).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/base/handle_table.h"
#include "platform/window_painter.h"

namespace presenter {

class TDirect3D {
public:
    static constexpr int32_t kDrawFailed = -1;
    static constexpr int32_t kClientSizeChanged = -2;
    // Positive, so a caller that reopens on -1, -2 and the lost-device code
    // keeps its handle (and with it the reset request) through a resize.
    static constexpr int32_t kHeldForReset = 1;
    // ResetForSize(true) gives up after this when no draw comes: a paused
    // player draws nothing and must not hang the window's resize.
    static constexpr std::chrono::milliseconds kResetWait{500};

    TDirect3D();
    ~TDirect3D();
    TDirect3D(const TDirect3D&) = delete;
    TDirect3D& operator=(const TDirect3D&) = delete;

    // A display to draw on was there at creation; without one every open gives 0.
    bool Available() const { return D3D_im; }
    uint32_t AdapterCount_u32p() const { return AdapterCount_u32m; }

    // A handle for the native window (an X window id); 0 headless or for a
    // window that does not exist.
    uint64_t OpenD3D(uint64_t PlayWND_u64i);
    int32_t StretchDraw(uint64_t D3DHandle_u64i, int32_t Width_n32i, int32_t Height_n32i, const uint8_t* YData_pu8i,
                        int32_t YLineSize_n32i, const uint8_t* UData_pu8i, int32_t ULineSize_n32i,
                        const uint8_t* VData_pu8i, int32_t VLineSize_n32i);
    // Refuses every later draw; waits for a draw running on the handle.
    void CloseD3D(uint64_t D3DHandle_u64i);
    // With true waits (at most kResetWait) until the drawing side has seen the
    // request, so the window may then change size while nothing is drawn.
    // True when the drawing side saw it, false when the wait gave up.
    bool ResetForSize(uint64_t D3DHandle_u64i, bool Reset_b8i);
    bool IsReseting(uint64_t D3DHandle_u64i) const;
    // For a drawing side that has no picture this pass (paused): sees a
    // pending reset request as a draw would.
    void AcknowledgeReset(uint64_t D3DHandle_u64i);

    // The window's client size now; nullopt for a handle that is not open or
    // a window that is gone.
    std::optional<platform::WindowSize> ClientSize(uint64_t D3DHandle_u64i);

    size_t OpenCount() const { return Handles_tm.size(); }

private:
    struct THandle;
    std::shared_ptr<THandle> Find(uint64_t handle) const;

    bool D3D_im = false;
    uint32_t AdapterCount_u32m = 0;
    common::HandleTable<THandle> Handles_tm;
};

}  // namespace presenter
