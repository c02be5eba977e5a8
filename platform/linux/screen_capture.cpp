#include "platform/screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdlib>
#include <cstring>

#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_shared_segment.h"
#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("screen-capture");

// The layout every grab copies without conversion: 0x00RRGGBB in 32 bits.
bool isPlainTrueColour(const Visual* v, int depth) {
    return (depth == 24 || depth == 32) && v->c_class == TrueColor && v->red_mask == 0xff0000 &&
           v->green_mask == 0xff00 && v->blue_mask == 0xff;
}

void copyRows(const XImage& image, uint32_t* dest, size_t destStride) {
    auto* out = reinterpret_cast<uint8_t*>(dest);
    for (int y = 0; y < image.height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(image.data + size_t(y) * image.bytes_per_line);
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * destStride);
        // The pad byte of a depth-24 pixel is undefined; callers get it opaque.
        for (int x = 0; x < image.width; ++x) row[x] = src[x] | 0xff000000u;
    }
}

bool copyable(const XImage& image) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst;
}

}  // namespace

struct ScreenGrabber::Impl {
    Display* display = nullptr;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    ScreenGrabPath path = ScreenGrabPath::GetImage;
    std::unique_ptr<detail::XSharedSegment> segment;

    ~Impl() {
        segment.reset();
        if (display) XCloseDisplay(display);
    }

    // A segment of at least bytes; false makes every later grab use XGetImage.
    bool ensureSegment(size_t bytes) {
        const char* why = "";
        if (segment->ensure(bytes, &why)) return true;
        return leaveSharedMemory(why);
    }

    bool leaveSharedMemory(const char* why) {
        gLog.warn("shared-memory grabs off (%s): using XGetImage", why);
        path = ScreenGrabPath::GetImage;
        return false;
    }

    bool grabShared(const ScreenRect& r, uint32_t* dest, size_t destStride) {
        XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment->info(),
                                        r.width(), r.height());
        if (!image) return false;
        bool ok = copyable(*image) && ensureSegment(size_t(image->bytes_per_line) * image->height);
        if (ok) {
            image->data = segment->info().shmaddr;
            detail::XErrorTrap trap(display);
            ok = XShmGetImage(display, root, image, r.left, r.top, AllPlanes) && trap.sync() == 0;
            if (ok) copyRows(*image, dest, destStride);
        }
        XDestroyImage(image);  // frees the header only: the data is the segment
        return ok;
    }

    bool grabPlain(const ScreenRect& r, uint32_t* dest, size_t destStride) {
        XImage* image = nullptr;
        {
            detail::XErrorTrap trap(display);
            image = XGetImage(display, root, r.left, r.top, r.width(), r.height(), AllPlanes, ZPixmap);
            if (trap.sync() != 0 && image) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
        if (!image) return false;
        const bool ok = copyable(*image);
        if (ok) copyRows(*image, dest, destStride);
        XDestroyImage(image);
        return ok;
    }
};

ScreenGrabber::ScreenGrabber(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ScreenGrabber::~ScreenGrabber() = default;

ScreenGrabber::Opened ScreenGrabber::open(ScreenGrabPath preferred) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return {nullptr, ScreenGrabFailure::NoDisplay, "DISPLAY is not set (headless run)"};
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(nullptr);
    if (!impl->display)
        return {nullptr, ScreenGrabFailure::DisplayDoesNotOpen, std::string("display ") + name + " does not open"};
    const int screen = DefaultScreen(impl->display);
    impl->root = RootWindow(impl->display, screen);
    impl->visual = DefaultVisual(impl->display, screen);
    impl->depth = DefaultDepth(impl->display, screen);
    impl->segment = std::make_unique<detail::XSharedSegment>(impl->display);
    if (!isPlainTrueColour(impl->visual, impl->depth))
        return {nullptr, ScreenGrabFailure::UnsupportedVisual,
                std::string("display ") + name + ": the root window is not 24-bit true colour"};
    impl->path = preferred == ScreenGrabPath::SharedMemory && XShmQueryExtension(impl->display) ? ScreenGrabPath::SharedMemory : ScreenGrabPath::GetImage;
    std::string detail = std::string("display ") + name +
                         (impl->path == ScreenGrabPath::SharedMemory ? " with MIT-SHM" : " without MIT-SHM");
    return {std::unique_ptr<ScreenGrabber>(new ScreenGrabber(std::move(impl))), ScreenGrabFailure::Ok,
            std::move(detail)};
}

ScreenRect ScreenGrabber::rootRect() const {
    Window rootBack;
    int x, y;
    unsigned int w = 0, h = 0, border, depth;
    if (!XGetGeometry(impl_->display, impl_->root, &rootBack, &x, &y, &w, &h, &border, &depth)) return {};
    return {0, 0, int32_t(w), int32_t(h)};
}

ScreenGrabPath ScreenGrabber::path() const { return impl_->path; }

bool ScreenGrabber::grab(const ScreenRect& r, uint32_t* dest, size_t destStride) {
    const ScreenRect root = rootRect();
    if (r.width() <= 0 || r.height() <= 0 || r.left < root.left || r.top < root.top ||
        r.right > root.right || r.bottom > root.bottom)
        return false;
    if (impl_->path == ScreenGrabPath::SharedMemory && impl_->grabShared(r, dest, destStride)) return true;
    return impl_->grabPlain(r, dest, destStride);
}

const char* describe(ScreenGrabFailure failure) {
    switch (failure) {
    case ScreenGrabFailure::Ok: return "no failure";
    case ScreenGrabFailure::NoDisplay: return "no display (DISPLAY is not set)";
    case ScreenGrabFailure::DisplayDoesNotOpen: return "the display does not open";
    case ScreenGrabFailure::UnsupportedVisual: return "the desktop is not 24-bit true colour";
    }
    return "unknown";
}

}  // namespace platform
