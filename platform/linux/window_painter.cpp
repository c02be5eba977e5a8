#include "platform/window_painter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_shared_segment.h"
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
    bool shared = false;  // the server takes MIT-SHM segments from us
    std::unique_ptr<detail::XSharedSegment> segment;
    XImage* image = nullptr;  // the canvas's header; its data is the segment's or plain's
    bool imageShared = false;
    std::vector<uint32_t> plain;  // the canvas without shared memory

    ~Impl() {
        dropImage();
        segment.reset();
        if (gc) XFreeGC(display, gc);
        if (display) XCloseDisplay(display);
    }

    void dropImage() {
        if (!image) return;
        image->data = nullptr;  // the segment's or plain's
        XDestroyImage(image);
        image = nullptr;
        imageShared = false;
    }

    bool makeSharedImage(int32_t width, int32_t height) {
        image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment->info(), width, height);
        const char* why = "no image";
        char* data = image && image->bits_per_pixel == 32
                         ? segment->ensure(size_t(image->bytes_per_line) * image->height, &why)
                         : nullptr;
        if (data) {
            image->data = data;
            imageShared = true;
            return true;
        }
        dropImage();
        gLog.warn("window 0x%lx: shared-memory puts off (%s): pictures go through the connection", window, why);
        shared = false;
        return false;
    }

    bool makePlainImage(int32_t width, int32_t height) {
        plain.assign(size_t(width) * size_t(height), 0);
        image = XCreateImage(display, visual, depth, ZPixmap, 0, reinterpret_cast<char*>(plain.data()), width,
                             height, 32, width * 4);
        if (image && image->bits_per_pixel == 32) return true;
        dropImage();
        return false;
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
    impl->shared = XShmQueryExtension(impl->display);
    impl->segment = std::make_unique<detail::XSharedSegment>(impl->display);
    return std::unique_ptr<WindowPainter>(new WindowPainter(std::move(impl)));
}

uint64_t WindowPainter::window() const { return impl_->window; }

std::optional<WindowSize> WindowPainter::clientSize() {
    const auto a = impl_->attributes();
    if (!a) return std::nullopt;
    return WindowSize{a->width, a->height};
}

WindowPainter::Canvas WindowPainter::canvas(int32_t width, int32_t height) {
    Impl& p = *impl_;
    if (width <= 0 || height <= 0) return {};
    if (!p.image || p.image->width != width || p.image->height != height) {
        p.dropImage();
        if (!(p.shared && p.makeSharedImage(width, height)) && !p.makePlainImage(width, height)) return {};
    }
    return {reinterpret_cast<uint32_t*>(p.image->data), size_t(p.image->bytes_per_line), width, height};
}

bool WindowPainter::paintCanvas(int32_t x, int32_t y) {
    Impl& p = *impl_;
    if (!p.image) return false;
    detail::XErrorTrap trap(p.display);
    // The sync waits until the server has read the picture: the next one may
    // be drawn into the same memory right after.
    if (p.imageShared)
        XShmPutImage(p.display, p.window, p.gc, p.image, 0, 0, x, y, p.image->width, p.image->height, False);
    else
        XPutImage(p.display, p.window, p.gc, p.image, 0, 0, x, y, p.image->width, p.image->height);
    return trap.sync() == 0;
}

bool nativeWindowsAvailable() {
    if (!displayNamed()) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

}  // namespace platform
