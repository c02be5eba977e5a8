#include "libs/camera/video/x_target.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>
#include <set>

#include "libs/camera/util/logger.h"

namespace camvideo {
namespace {

// Xlib's default error handler ends the process; a library must not end its
// host for a window that went away. Errors on the library's own connections
// are dropped; any other goes on to the handler that was there before.
std::mutex gDisplaysMutex;
std::set<Display*> gDisplays;
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard lock(gDisplaysMutex);
        if (gDisplays.count(display)) return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

Display* openDisplay() {
    static std::once_flag installed;
    std::call_once(installed, [] { gPreviousHandler = XSetErrorHandler(onXError); });
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    std::lock_guard lock(gDisplaysMutex);
    gDisplays.insert(display);
    return display;
}

void closeDisplay(Display* display) {
    {
        std::lock_guard lock(gDisplaysMutex);
        gDisplays.erase(display);
    }
    XCloseDisplay(display);
}

}  // namespace

XTarget::~XTarget() { detach(); }

bool XTarget::attach(uintptr_t window) {
    detach();
    display_ = openDisplay();
    if (!display_) {
        CAM_ERR("XOpenDisplay() failed, window[%lu]", static_cast<unsigned long>(window));
        return false;
    }
    window_ = window;
    gc_ = XCreateGC(display_, static_cast<Window>(window), 0, nullptr);
    return true;
}

void XTarget::detach() {
    if (!display_) return;
    if (gc_) XFreeGC(display_, static_cast<GC>(gc_));
    closeDisplay(display_);
    display_ = nullptr;
    gc_ = nullptr;
    visual_ = nullptr;
    window_ = 0;
}

bool XTarget::windowSize(int* width, int* height) {
    if (!display_) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, static_cast<Window>(window_), &attributes)) return false;
    if (attributes.width <= 0 || attributes.height <= 0 || attributes.depth < 24) return false;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

uint32_t* XTarget::canvas(int width, int height) {
    pixels_.resize(static_cast<size_t>(width) * height);
    return pixels_.data();
}

bool XTarget::stretch(const SourcePicture& picture, int pictureWidth, const PictureRect& part) {
    if (part.width <= 0 || part.height <= 0) return false;
    int dw = 0, dh = 0;
    if (!windowSize(&dw, &dh)) return false;
    uint32_t* pixels = canvas(dw, dh);
    std::vector<size_t> columns(static_cast<size_t>(dw));
    for (int dx = 0; dx < dw; ++dx)
        columns[dx] = static_cast<size_t>(part.left + static_cast<int64_t>(dx) * part.width / dw) * picture.bytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(pictureWidth) * picture.bytesPerPixel;
    for (int dy = 0; dy < dh; ++dy) {
        const int sy = part.top + static_cast<int>(static_cast<int64_t>(dy) * part.height / dh);
        const uint8_t* row = picture.bits + static_cast<size_t>(sy) * rowBytes;
        uint32_t* out = pixels + static_cast<size_t>(dy) * dw;
        for (int dx = 0; dx < dw; ++dx) {
            const uint8_t* p = row + columns[dx];
            out[dx] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }
    return putCanvas(dw, dh);
}

bool XTarget::putCanvas(int dw, int dh) {
    if (!display_ || !visual_ || pixels_.size() < static_cast<size_t>(dw) * dh) return false;
    XImage* image = XCreateImage(display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(dw),
                                 static_cast<unsigned>(dh), 32, dw * 4);
    if (!image) return false;
    const bool native = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    if (!native) {
        // A visual of another layout: let Xlib place each pixel.
        std::vector<uint32_t> copy = pixels_;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const uint32_t c = copy[static_cast<size_t>(y) * dw + x];
                const unsigned long v = ((c >> 16 & 0xFF) * image->red_mask / 0xFF & image->red_mask) |
                                        ((c >> 8 & 0xFF) * image->green_mask / 0xFF & image->green_mask) |
                                        ((c & 0xFF) * image->blue_mask / 0xFF & image->blue_mask);
                XPutPixel(image, x, y, v);
            }
    }
    XPutImage(display_, static_cast<Window>(window_), static_cast<GC>(gc_), image, 0, 0, 0, 0,
              static_cast<unsigned>(dw), static_cast<unsigned>(dh));
    image->data = nullptr;  // pixels_ is ours
    XDestroyImage(image);
    XSync(display_, False);
    return true;
}

}  // namespace camvideo
