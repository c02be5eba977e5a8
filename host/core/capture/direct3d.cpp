/*
 * Gives each native window a numbered handle and draws in-memory frames into it. The StretchDraw
 * calls all end in Draw, which finds the handle, takes its lock, rebuilds the surface if a size or
 * kind changed, scales into the painter's canvas and paints. CloseD3D drops the device at once,
 * while the table entry stays until OnTimer has aged it enough. The table's lock and a handle's
 * lock are never held together, so the two cannot deadlock; keep it that way in new methods.
 */
#include "host/core/capture/direct3d.h"

#include <QCoreApplication>

#include <vector>

#include "platform/log.h"
#include "platform/window_painter.h"

namespace {

using namespace std::chrono_literals;

const platform::Log gLog("renderer");

// Counts bytes in the first plane only, so YV12 gives 1 for its luma. A 1920 pixel wide ARGB frame
// needs lines of at least 7680 bytes.
int32_t bytesPerPixel(EFrameKind kind) {
    switch (kind) {
    case EFrameKind::YV12: return 1;
    case EFrameKind::ARGB: return 4;
    case EFrameKind::YUY2: return 2;
    }
    return 4;
}

// A frame that would make the scaler read past its planes is refused whole.
bool usable(EFrameKind kind, const RDecoded_YV12* f) {
    // Zero sizes pass here and are turned down later by the scaler's set-up, so an empty frame
    // gives kDrawSetupFailed and not kDrawRefused.
    if (!f || !f->YData_pu8 || f->Width_n32 < 0 || f->Height_n32 < 0) return false;
    if (f->YLineSize_n32 < f->Width_n32 * bytesPerPixel(kind)) return false;
    if (kind != EFrameKind::YV12) return true;
    // Rounded up, since an odd width still has a chroma sample for its last column: 1919 pixels
    // need 960.
    const int32_t chromaWidth = (f->Width_n32 + 1) / 2;
    return f->UData_pu8 && f->VData_pu8 && f->ULineSize_n32 >= chromaWidth && f->VLineSize_n32 >= chromaWidth;
}

}  // namespace

// State of one window. Shared ownership lets a draw that has already found it finish after the
// table has dropped its entry. Once the handle is in the table, everything except Age is used
// under CS.
struct TDirect3D::THandle {
    std::mutex CS;  // serialises draws and the close of this handle
    bool Closed = false;
    int Age = 0;  // ticks since the close; guarded by HandleCS_tm
    uint64_t Window = 0;
    common::TRect Target;  // at the last device or surface set-up
    EFrameKind SurfaceKind = EFrameKind::ARGB;
    // 0 x 0 means that no surface is set up.
    int32_t SurfaceWidth = 0;
    int32_t SurfaceHeight = 0;
    // Null after a close, or when reopening the window for a new target size failed.
    std::unique_ptr<platform::WindowPainter> Device;
    TFrameScaler Scaler;
};

TDirect3D::TDirect3D() : D3D_im(platform::nativeWindowsAvailable()) {
    if (!D3D_im) gLog.info("no display to draw on: every renderer handle fails to open");
    Timer_tm.setInterval(1000);
    Timer_tm.callOnTimeout([this] { OnTimer(); });
    // Without an event loop (tools, some tests) the owner calls OnTimer itself.
    if (QCoreApplication::instance()) Timer_tm.start();
}

TDirect3D::~TDirect3D() = default;

// The caller must hold HandleCS_tm, as this reads the table and advances LastHandle_n32m. After
// INT32_MAX the count goes on at 1; if 1 is still in the table, the loop moves on to 2.
int32_t TDirect3D::NextHandleValue() {
    // Counting up, never 0 and never one in use: a freed value comes back only
    // after two thousand million opens.
    do LastHandle_n32m = LastHandle_n32m == INT32_MAX ? 1 : LastHandle_n32m + 1;
    while (Handles_tm.count(LastHandle_n32m));
    return LastHandle_n32m;
}

int32_t TDirect3D::OpenD3D(uint64_t PlayWND_u64i) {
    if (!D3D_im) return 0;
    auto h = std::make_shared<THandle>();
    h->Window = PlayWND_u64i;
    h->Device = platform::WindowPainter::open(PlayWND_u64i);
    // An open that failed and a window whose size cannot be read both end up as an empty size, so
    // one check covers them.
    const auto size = h->Device ? h->Device->clientSize() : std::nullopt;
    if (!size) {
        gLog.warnEvery(30s, "window 0x%llx cannot be drawn into: no renderer handle",
                       static_cast<unsigned long long>(PlayWND_u64i));
        return 0;
    }
    // Starting from the window's own size lets a first draw of that size keep this device; only
    // the scaler is then set up.
    h->Target = {0, 0, size->width, size->height};
    std::lock_guard lock(HandleCS_tm);
    const int32_t value = NextHandleValue();
    Handles_tm.emplace(value, std::move(h));
    return value;
}

// Closed handles are still found until OnTimer erases them, so callers must test Closed under the
// handle's lock.
std::shared_ptr<TDirect3D::THandle> TDirect3D::Find(int32_t handle) const {
    std::lock_guard lock(HandleCS_tm);
    const auto it = Handles_tm.find(handle);
    return it == Handles_tm.end() ? nullptr : it->second;
}

void TDirect3D::CloseD3D(int32_t D3DHandle_n32i) {
    const auto h = Find(D3DHandle_n32i);
    if (!h) return;
    {
        // Waits for a draw in progress on this handle, so once the close returns no draw is using
        // the device any more.
        std::lock_guard lock(h->CS);
        // A second close stops here, which keeps each handle in List_ClosedHandle_tm once and its
        // age from being reset.
        if (h->Closed) return;
        h->Closed = true;
        h->Device.reset();
    }
    // The handle's lock is never held while taking the table's.
    std::lock_guard lock(HandleCS_tm);
    h->Age = 0;
    List_ClosedHandle_tm.push_back(D3DHandle_n32i);
}

void TDirect3D::OnTimer() {
    std::lock_guard lock(HandleCS_tm);
    // Each tick adds one to every closed handle. The first tick after a close makes the age 1 and
    // the tenth makes it 10, when the loop below erases the entry: between nine and ten seconds at
    // the one-second interval.
    for (int32_t value : List_ClosedHandle_tm) {
        const auto it = Handles_tm.find(value);
        if (it != Handles_tm.end()) ++it->second->Age;
    }
    while (!List_ClosedHandle_tm.empty()) {
        const auto it = Handles_tm.find(List_ClosedHandle_tm.front());
        // Handles are queued in the order they were closed, so none behind the first one that is
        // too young can be due.
        if (it != Handles_tm.end() && it->second->Age < kFreeAfterTicks) break;
        if (it != Handles_tm.end()) Handles_tm.erase(it);
        List_ClosedHandle_tm.pop_front();
    }
}

size_t TDirect3D::HandleCount() const {
    std::lock_guard lock(HandleCS_tm);
    return Handles_tm.size();
}

bool TDirect3D::SetupSurface(THandle& h, EFrameKind kind, int32_t width, int32_t height,
                             const common::TRect& dest) {
    // Zeroed before anything can fail, so after a failed set-up SurfaceSize reports 0 x 0 instead
    // of the previous frame's size.
    h.SurfaceWidth = h.SurfaceHeight = 0;
    if (!h.Device || dest.Width() != h.Target.Width() || dest.Height() != h.Target.Height()) {
        // A new target size is a new device, as a resized window needed before.
        h.Device.reset();
        h.Device = platform::WindowPainter::open(h.Window);
        if (!h.Device) return false;
    }
    // Kept even if the scaler then refuses: the device already suits this size, and the next draw
    // need not open it again.
    h.Target = dest;
    if (!h.Scaler.Setup(kind, width, height, dest.Width(), dest.Height())) return false;
    h.SurfaceKind = kind;
    h.SurfaceWidth = width;
    h.SurfaceHeight = height;
    return true;
}

int32_t TDirect3D::Draw(EFrameKind kind, int32_t handle, PRDecoded_YV12 f, const common::TRect& dest) {
    if (handle == 0 || !usable(kind, f)) return kDrawRefused;
    const auto h = Find(handle);
    if (!h) return kDrawRefused;
    std::lock_guard lock(h->CS);
    // The handle may have been closed between Find and taking the lock.
    if (h->Closed) return kDrawRefused;
    // Only the size counts. A target that merely moved keeps device and scaler, as its position is
    // used in paintCanvas alone.
    const bool sameTarget = dest.Width() == h->Target.Width() && dest.Height() == h->Target.Height();
    const bool sameSurface = kind == h->SurfaceKind && f->Width_n32 == h->SurfaceWidth &&
                             f->Height_n32 == h->SurfaceHeight && h->Scaler.Ready();
    // Going from a 1920x1080 frame to a 1280x720 one for the same target rebuilds the scaler only;
    // changing the target from 800x600 to 640x480 also reopens the device. A steady stream with
    // equal sizes skips the set-up.
    if (!(sameTarget && sameSurface && h->Device) &&
        !SetupSurface(*h, kind, f->Width_n32, f->Height_n32, dest)) {
        gLog.warnEvery(30s, "handle %d: no surface for a %dx%d frame into %dx%d", handle, f->Width_n32,
                       f->Height_n32, dest.Width(), dest.Height());
        return kDrawSetupFailed;
    }
    // Scaled straight into the painter's picture, which the server may read in place.
    const auto canvas = h->Device->canvas(dest.Width(), dest.Height());
    if (!canvas.pixels || !h->Scaler.Scale(*f, canvas.pixels, canvas.stride)) return kDrawSetupFailed;
    if (!h->Device->paintCanvas(dest.Left, dest.Top)) return kDrawPaintFailed;
    return 0;
}

int32_t TDirect3D::StretchDraw(int32_t D3DHandle_n32i, PRDecoded_YV12 YV12_pri, const common::TRect& DestRect_ri) {
    return Draw(EFrameKind::YV12, D3DHandle_n32i, YV12_pri, DestRect_ri);
}

int32_t TDirect3D::StretchDraw_ARGB(int32_t D3DHandle_n32i, PRDecoded_YV12 ARGB_pri,
                                    const common::TRect& DestRect_ri) {
    return Draw(EFrameKind::ARGB, D3DHandle_n32i, ARGB_pri, DestRect_ri);
}

int32_t TDirect3D::StretchDraw_YUYV(int32_t D3DHandle_n32i, PRDecoded_YV12 YUYV_pri,
                                    const common::TRect& DestRect_ri) {
    return Draw(EFrameKind::YUY2, D3DHandle_n32i, YUYV_pri, DestRect_ri);
}

std::optional<common::TRect> TDirect3D::ClientRect(int32_t D3DHandle_n32i) {
    const auto h = Find(D3DHandle_n32i);
    if (!h) return std::nullopt;
    // Needed even for this query, since a draw on another thread may be replacing Device in
    // SetupSurface.
    std::lock_guard lock(h->CS);
    if (h->Closed || !h->Device) return std::nullopt;
    const auto size = h->Device->clientSize();
    if (!size) return std::nullopt;
    return common::TRect{0, 0, size->width, size->height};
}

std::optional<common::TPoint> TDirect3D::SurfaceSize(int32_t D3DHandle_n32i) {
    const auto h = Find(D3DHandle_n32i);
    if (!h) return std::nullopt;
    std::lock_guard lock(h->CS);
    if (h->Closed) return std::nullopt;
    return common::TPoint{h->SurfaceWidth, h->SurfaceHeight};
}
