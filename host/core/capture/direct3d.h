#pragma once
// The host's one frame renderer: draws frames held in memory into native
// windows, each scaled to fill the window's client area. Every window gets a
// handle of its own; handles are numbers from a table (never addresses), so a
// stale or made-up handle is refused instead of followed. Closed handles stay
// in the table, refused, for ten ticks of the one-second timer before they go:
// a draw that found the handle just before the close still finishes on live
// memory. Draws may come from any thread (one capture thread per input); open,
// close and the timer run on the main thread.
#include <QTimer>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/base/rect.h"
#include "host/core/capture/decoded_frame.h"
#include "host/core/capture/frame_scaler.h"

class TDirect3D {
public:
    // Results of the draws besides 0 (drawn). A caller whose draw fails closes
    // the handle and opens a new one.
    static constexpr int32_t kDrawRefused = -1;      // 0, unknown, closed or freed handle; frame without its planes
    static constexpr int32_t kDrawSetupFailed = -2;  // empty frame or target, or no conversion for it
    static constexpr int32_t kDrawPaintFailed = -3;  // the window is gone or the display refused the picture
    static constexpr int kFreeAfterTicks = 10;

    // Probes the display once: without one (headless) every open fails.
    TDirect3D();
    ~TDirect3D();
    TDirect3D(const TDirect3D&) = delete;
    TDirect3D& operator=(const TDirect3D&) = delete;

    bool Available() const { return D3D_im; }

    // A handle for drawing into the native window PlayWND_u64i (an X window id,
    // QWidget::winId()); 0 when there is no display or the window does not exist.
    int32_t OpenD3D(uint64_t PlayWND_u64i);
    // Refuses every later draw on the handle (nothing for 0 or an unknown one).
    void CloseD3D(int32_t D3DHandle_n32i);

    int32_t StretchDraw(int32_t D3DHandle_n32i, PRDecoded_YV12 YV12_pri, const common::TRect& DestRect_ri);
    int32_t StretchDraw_ARGB(int32_t D3DHandle_n32i, PRDecoded_YV12 ARGB_pri, const common::TRect& DestRect_ri);
    int32_t StretchDraw_YUYV(int32_t D3DHandle_n32i, PRDecoded_YV12 YUYV_pri, const common::TRect& DestRect_ri);

    // The window's client rectangle now (left, top 0); nullopt for a handle that
    // is not open or a window that is gone. Safe from the drawing threads.
    std::optional<common::TRect> ClientRect(int32_t D3DHandle_n32i);
    // The frame size the handle's surface was last set up for (0 x 0 before
    // the first draw); nullopt for a handle that is not open.
    std::optional<common::TPoint> SurfaceSize(int32_t D3DHandle_n32i);
    // Handles in the table, open and closed.
    size_t HandleCount() const;

    // The timer's tick: ages the closed handles and frees those closed
    // kFreeAfterTicks ticks ago, oldest first.
    void OnTimer();

private:
    struct THandle;
    std::shared_ptr<THandle> Find(int32_t handle) const;
    int32_t Draw(EFrameKind kind, int32_t handle, PRDecoded_YV12 frame, const common::TRect& dest);
    bool SetupSurface(THandle& h, EFrameKind kind, int32_t width, int32_t height, const common::TRect& dest);
    int32_t NextHandleValue();

    bool D3D_im = false;  // a display to draw on was there at creation
    mutable std::mutex HandleCS_tm;  // guards Handles_tm, List_ClosedHandle_tm and LastHandle_n32m
    std::map<int32_t, std::shared_ptr<THandle>> Handles_tm;
    std::deque<int32_t> List_ClosedHandle_tm;  // oldest first
    int32_t LastHandle_n32m = 0;
    QTimer Timer_tm;
};
