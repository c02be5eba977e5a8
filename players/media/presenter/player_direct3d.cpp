/*
 * Draws pictures into windows that callers name by number. Each call looks its handle up in
 * Handles_tm and keeps a shared_ptr to the entry, whose own lock serialises draw, size query and
 * close, so different windows do not wait for each other's draws. A size reset is a handshake on
 * two atomics outside that lock: ResetForSize raises the request and polls, and StretchDraw or
 * AcknowledgeReset answers it.
 */
#include "players/media/presenter/player_direct3d.h"

#include <atomic>
#include <mutex>

#include "platform/clock.h"
#include "platform/log.h"
#include "players/media/presenter/window_drawer.h"

namespace presenter {
namespace {

using namespace std::chrono_literals;

const platform::Log gLog("presenter");

}  // namespace

struct TDirect3D::THandle {
    std::mutex CS;  // serialises draws and the close of this handle
    bool Closed = false;
    std::unique_ptr<TWindowDrawer> Device;
    platform::WindowSize ClientSize;  // at the open
    std::atomic<bool> ResetForSize{false};
    std::atomic<bool> ResetingForSize{false};
};

TDirect3D::TDirect3D() : D3D_im(platform::nativeWindowsAvailable()), AdapterCount_u32m(D3D_im ? 1 : 0) {
    if (!D3D_im) gLog.info("no display to draw on: every presenter handle fails to open");
}

TDirect3D::~TDirect3D() = default;

std::shared_ptr<TDirect3D::THandle> TDirect3D::Find(uint64_t handle) const {
    if (handle > uint64_t(INT64_MAX)) return nullptr;  // never handed out
    return Handles_tm.find(static_cast<int64_t>(handle));
}

uint64_t TDirect3D::OpenD3D(uint64_t PlayWND_u64i) {
    if (!D3D_im) return 0;
    auto h = std::make_shared<THandle>();
    h->Device = TWindowDrawer::open(PlayWND_u64i);
    const auto size = h->Device ? h->Device->clientSize() : std::nullopt;
    if (!size) {
        gLog.warnEvery(30s, "window 0x%llx cannot be drawn into: no presenter handle",
                       static_cast<unsigned long long>(PlayWND_u64i));
        return 0;
    }
    h->ClientSize = *size;
    const int64_t handle = Handles_tm.add(std::move(h));
    // Only positive numbers go out, which leaves 0 free to mean failure.
    return handle > 0 ? static_cast<uint64_t>(handle) : 0;
}

int32_t TDirect3D::StretchDraw(uint64_t D3DHandle_u64i, int32_t Width_n32i, int32_t Height_n32i,
                               const uint8_t* YData_pu8i, int32_t YLineSize_n32i, const uint8_t* UData_pu8i,
                               int32_t ULineSize_n32i, const uint8_t* VData_pu8i, int32_t VLineSize_n32i) {
    // The parameters named U carry Cr and those named V carry Cb, the order of the picture's
    // fields.
    const TYV12Picture picture{Width_n32i, Height_n32i, YData_pu8i, YLineSize_n32i,
                               UData_pu8i, ULineSize_n32i, VData_pu8i, VLineSize_n32i};
    const auto h = Find(D3DHandle_u64i);
    if (!h || !picture.YData_pu8 || !picture.CrData_pu8 || !picture.CbData_pu8) return kDrawFailed;
    // Answered before the lock is taken and before anything is drawn. With a single drawing
    // thread, the previous draw is therefore over once the requester sees the answer.
    if (h->ResetForSize) {
        h->ResetingForSize = true;
        return kHeldForReset;
    }
    std::lock_guard lock(h->CS);
    // Checked again under the lock, because CloseD3D may have run between the lookup and here.
    if (h->Closed || !h->Device) return kDrawFailed;
    const auto size = h->Device->clientSize();
    if (!size) return kDrawFailed;  // the window is gone
    if (*size != h->ClientSize) return kClientSizeChanged;
    if (!usable(picture)) {
        gLog.warnEvery(30s, "a %dx%d picture with line sizes %d, %d, %d is refused", Width_n32i, Height_n32i,
                       YLineSize_n32i, ULineSize_n32i, VLineSize_n32i);
        return kDrawFailed;
    }
    return h->Device->draw(picture, h->ClientSize) ? 0 : kDrawFailed;
}

std::optional<platform::WindowSize> TDirect3D::ClientSize(uint64_t D3DHandle_u64i) {
    const auto h = Find(D3DHandle_u64i);
    if (!h) return std::nullopt;
    std::lock_guard lock(h->CS);
    if (h->Closed || !h->Device) return std::nullopt;
    return h->Device->clientSize();
}

void TDirect3D::CloseD3D(uint64_t D3DHandle_u64i) {
    if (D3DHandle_u64i > uint64_t(INT64_MAX)) return;  // never handed out
    // Removal comes first so that new lookups fail; the lock then waits for a draw already
    // running. That draw's own shared_ptr keeps the entry and its mutex alive, and h outlives the
    // guard here.
    const auto h = Handles_tm.remove(static_cast<int64_t>(D3DHandle_u64i));
    if (!h) return;
    std::lock_guard lock(h->CS);
    h->Closed = true;
    h->Device.reset();
}

bool TDirect3D::ResetForSize(uint64_t D3DHandle_u64i, bool Reset_b8i) {
    const auto h = Find(D3DHandle_u64i);
    if (!h) return false;
    // The old answer is cleared before the request is raised: a leftover true would end the wait
    // at once, and clearing afterwards could erase a fresh answer.
    h->ResetingForSize = false;
    h->ResetForSize = Reset_b8i;
    if (!Reset_b8i) return true;
    const uint64_t until = platform::GetTickCount64() + uint64_t(kResetWait.count());
    while (!h->ResetingForSize && platform::GetTickCount64() < until) platform::Sleep(1);
    // After a timeout the request still stands, so draws return kHeldForReset until a call with
    // false lifts it.
    return h->ResetingForSize;
}

bool TDirect3D::IsReseting(uint64_t D3DHandle_u64i) const {
    const auto h = Find(D3DHandle_u64i);
    return h && h->ResetForSize;
}

void TDirect3D::AcknowledgeReset(uint64_t D3DHandle_u64i) {
    const auto h = Find(D3DHandle_u64i);
    if (h && h->ResetForSize) h->ResetingForSize = true;
}

}  // namespace presenter
