#include "platform/window_painter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "platform/linux/x_error_trap.h"
#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("window-painter");

bool displayNamed() {
    const char* name = std::getenv("DISPLAY");
    return name && *name;
}

}  // namespace

struct WindowPainter::Impl {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;

    ~Impl() {
        if (gc) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);
    }

    std::optional<XWindowAttributes> attributes() {
        XWindowAttributes a{};
        detail::XErrorTrap trap(display);
        const bool ok = XGetWindowAttributes(display, window, &a) != 0;
        if (trap.sync() != 0 || !ok) return std::nullopt;
        return a;
    }
};

WindowPainter::WindowPainter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowPainter::~WindowPainter() = default;

std::unique_ptr<WindowPainter> WindowPainter::open(uint64_t windowId) {
    if (windowId == 0 || !displayNamed()) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(nullptr);
    if (!impl->display) {
        gLog.warnEvery(std::chrono::seconds(30), "display %s does not open: nothing is drawn",
                       std::getenv("DISPLAY"));
        return nullptr;
    }
    impl->window = Window(windowId);
    const auto a = impl->attributes();
    if (!a) return nullptr;
    impl->visual = a->visual;
    impl->depth = a->depth;
    if (impl->visual->c_class != TrueColor || impl->visual->red_mask != 0xff0000 ||
        impl->visual->green_mask != 0xff00 || impl->visual->blue_mask != 0xff) {
        gLog.warnEvery(std::chrono::seconds(30), "window 0x%lx is not 24-bit true colour: nothing is drawn",
                       impl->window);
        return nullptr;
    }
    {
        detail::XErrorTrap trap(impl->display);
        impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
        if (impl->gc && trap.sync() != 0) {
            XFreeGC(impl->display, impl->gc);
            impl->gc = nullptr;
        }
    }
    if (!impl->gc) return nullptr;
    return std::unique_ptr<WindowPainter>(new WindowPainter(std::move(impl)));
}

uint64_t WindowPainter::window() const { return impl_->window; }

std::optional<WindowSize> WindowPainter::clientSize() {
    const auto a = impl_->attributes();
    if (!a) return std::nullopt;
    return WindowSize{a->width, a->height};
}

bool WindowPainter::paint(const uint32_t* pixels, size_t stride, int32_t width, int32_t height,
                          int32_t x, int32_t y) {
    if (!pixels || width <= 0 || height <= 0) return false;
    XImage* image = XCreateImage(impl_->display, impl_->visual, impl_->depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), width, height,
                                 32, int(stride));
    if (!image) return false;
    bool ok = image->bits_per_pixel == 32;
    if (ok) {
        detail::XErrorTrap trap(impl_->display);
        XPutImage(impl_->display, impl_->window, impl_->gc, image, 0, 0, x, y, width, height);
        ok = trap.sync() == 0;
    }
    image->data = nullptr;  // the caller's pixels
    XDestroyImage(image);
    return ok;
}

bool nativeWindowsAvailable() {
    if (!displayNamed()) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace platform
