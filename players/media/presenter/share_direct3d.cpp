/*
 * Draws one sharer's pictures into one window, with a single lock held through each open, close
 * and whole draw. StretchDraw first honours a pending reset, then checks the picture, then
 * compares the client size with the one last set up for; on a change it tells the owner and
 * replaces the drawer before drawing. ResetForSize uses atomics and does not take the lock, since
 * a draw needs that lock to give the answer being waited for.
 */
#include "players/media/presenter/share_direct3d.h"

#include "platform/clock.h"
#include "platform/log.h"

namespace presenter::share {
namespace {

using namespace std::chrono_literals;

const platform::Log gLog("share-presenter");

// 801x601 becomes 800x600, so a window growing from 800 to 801 does not count as resized.
platform::WindowSize madeEven(platform::WindowSize size) { return {evenSize(size.width), evenSize(size.height)}; }

}  // namespace

TDirect3D::TDirect3D() : D3D_im(platform::nativeWindowsAvailable()), AdapterCount_u32m(D3D_im ? 1 : 0) {
    if (!D3D_im) gLog.info("no display to draw on: shared desktops are not shown");
}

TDirect3D::~TDirect3D() { CloseD3D(); }

// The caller holds CS_tm. Dropping both reset flags keeps an old request from holding the draws of
// the next open; the resize handler stays set.
void TDirect3D::ClearLocked() {
    Device_im.reset();
    Width_n32m = Height_n32m = 0;
    PlayWND_u64m = 0;
    ClientRect_rm = {};
    ResetForSize_b8m = false;
    ResetingForSize_b8m = false;
}

bool TDirect3D::OpenD3D(uint64_t PlayWND_u64i, uint64_t Context_u64i) {
    std::lock_guard lock(CS_tm);
    if (!D3D_im || Opened_b8m) return false;
    ClearLocked();
    PlayWND_u64m = PlayWND_u64i;
    Context_u64m = Context_u64i;
    Device_im = TWindowDrawer::open(PlayWND_u64i);
    const auto size = Device_im ? Device_im->clientSize() : std::nullopt;
    if (!size) {
        gLog.warnEvery(30s, "window 0x%llx cannot be drawn into", static_cast<unsigned long long>(PlayWND_u64i));
        ClearLocked();
        return false;
    }
    ClientRect_rm = madeEven(*size);
    // Set last, because Opened_b8p and ResetForSize read it without the lock.
    Opened_b8m = true;
    return true;
}

void TDirect3D::CloseD3D() {
    std::lock_guard lock(CS_tm);
    if (!Opened_b8m) return;
    Opened_b8m = false;
    ClearLocked();
}

// A new painter for the window's new size; the old one stays on failure.
int32_t TDirect3D::RecreateDevice(int32_t evenWidth, int32_t evenHeight) {
    // The sizes are 0 until the first draw has passed PrepareSurface, so a window resized before
    // that makes the draw give -1, and the owner reopens.
    if (!Opened_b8m || Width_n32m == 0 || Height_n32m == 0) return -1;
    // Opened into a local first, so that a failed open leaves Device_im as it was.
    auto device = TWindowDrawer::open(PlayWND_u64m);
    if (!device) return -1;
    Device_im = std::move(device);
    ClientRect_rm = {evenWidth, evenHeight};
    return 0;
}

int32_t TDirect3D::PrepareSurface(int32_t width, int32_t height) {
    if (!Opened_b8m || width <= 0 || height <= 0) return -1;
    Width_n32m = width;
    Height_n32m = height;
    return 0;
}

int32_t TDirect3D::StretchDraw(int32_t Width_n32i, int32_t Height_n32i, const uint8_t* YData_pu8i,
                               int32_t YLineSize_n32i, const uint8_t* UData_pu8i, int32_t ULineSize_n32i,
                               const uint8_t* VData_pu8i, int32_t VLineSize_n32i) {
    std::lock_guard lock(CS_tm);
    if (!Opened_b8m || !Device_im || !YData_pu8i || !UData_pu8i || !VData_pu8i) return -1;
    if (ResetForSize_b8m) {
        ResetingForSize_b8m = true;
        return -1;
    }
    ResetingForSize_b8m = false;
    const TYV12Picture picture{Width_n32i, Height_n32i, YData_pu8i, YLineSize_n32i,
                               UData_pu8i, ULineSize_n32i, VData_pu8i, VLineSize_n32i};
    if (!usable(picture)) {
        gLog.warnEvery(30s, "a %dx%d picture with line sizes %d, %d, %d is refused", Width_n32i, Height_n32i,
                       YLineSize_n32i, ULineSize_n32i, VLineSize_n32i);
        return -1;
    }
    const auto size = Device_im->clientSize();
    if (!size) return -1;  // the window is gone: the owner closes
    const auto even = madeEven(*size);
    if (even != ClientRect_rm) {
        if (OnResize_PlayWindow_fm)
            OnResize_PlayWindow_fm(uint16_t(even.width), uint16_t(even.height), Context_u64m);
        if (RecreateDevice(even.width, even.height) != 0) return -1;
    }
    // Only the picture's size is recorded here; a new picture size does not replace the drawer.
    if ((Width_n32i != Width_n32m || Height_n32i != Height_n32m) && PrepareSurface(Width_n32i, Height_n32i) != 0)
        return -1;
    // Stretched over the whole client area, odd pixel included, as a back
    // buffer of the window's size would be.
    if (Device_im->draw(picture, *size)) return 0;
    // Sets up a fresh drawer for the next picture. This one is given up, so the outcome does not
    // change the -1.
    RecreateDevice(ClientRect_rm.width, ClientRect_rm.height);
    return -1;
}

void TDirect3D::ResetForSize(bool Reset_b8i) {
    if (!Opened_b8m) return;
    ResetingForSize_b8m = false;
    ResetForSize_b8m = Reset_b8i;
    // Lifting a request needs no answer, so it returns at once.
    if (!Reset_b8i) return;
    const uint64_t until = platform::GetTickCount64() + uint64_t(kResetWait.count());
    while (!ResetingForSize_b8m && platform::GetTickCount64() < until) platform::Sleep(1);
}

// Waits for a draw in progress, as the lock is held for the whole of it.
int32_t TDirect3D::Width_n32p() const {
    std::lock_guard lock(CS_tm);
    return Width_n32m;
}

int32_t TDirect3D::Height_n32p() const {
    std::lock_guard lock(CS_tm);
    return Height_n32m;
}

void TDirect3D::SetOnResize_PlayWindow(FD3DPlayWindowResizeEvent handler) {
    // The draw calls the handler under this same lock, so it cannot be replaced in the middle of a
    // call.
    std::lock_guard lock(CS_tm);
    OnResize_PlayWindow_fm = std::move(handler);
}

}  // namespace presenter::share
