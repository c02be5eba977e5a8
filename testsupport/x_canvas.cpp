/*
 * Paints and reads pixels over one Xlib connection that is opened in the constructor and shared by
 * all methods. A caller checks opened() before drawing, because most methods use the connection
 * without testing it. Pixel arrays run row by row, without padding between rows. Drawing ends in
 * XSync, so that the server has handled the requests before a test reads the screen.
 */
#include "testsupport/x_canvas.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

#include "testsupport/wait.h"

namespace testsupport {

// Closing the connection also makes the server destroy the windows showWindow created through it,
// so they do not outlive the canvas.
struct XCanvas::Impl {
    Display* display = nullptr;
    ~Impl() {
        if (display) XCloseDisplay(display);
    }
};

XCanvas::XCanvas(const std::string& display) : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(display.c_str());
}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
XCanvas::~XCanvas() = default;

bool XCanvas::opened() const { return impl_->display != nullptr; }

void XCanvas::paintRoot(const CanvasRect& r, const std::function<uint32_t(int, int)>& colour) {
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    // For r = {100, 50, 4, 2} this holds 8 pixels, and the one at x = 1, y = 1 has index 5 and the
    // colour of desktop point (101, 51).
    std::vector<uint32_t> pixels(size_t(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) pixels[size_t(y) * r.width + x] = colour(r.left + x, r.top + y);
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), r.width, r.height, 32, r.width * 4);
    GC gc = XCreateGC(d, RootWindow(d, screen), 0, nullptr);
    XPutImage(d, RootWindow(d, screen), gc, image, 0, 0, r.left, r.top, r.width, r.height);
    XSync(d, False);
    XFreeGC(d, gc);
    // The pixels belong to the vector; XDestroyImage would otherwise free them as well.
    image->data = nullptr;
    XDestroyImage(image);
}

uint64_t XCanvas::showWindow(const CanvasRect& r, uint32_t colour) {
    Display* d = impl_->display;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    // Keeps a window manager from framing or moving the window, so it lies exactly at r.
    a.override_redirect = True;
    // The test wall's visual is 24-bit TrueColor: a pixel value is 0x00RRGGBB.
    a.background_pixel = colour == 0 ? BlackPixel(d, screen) : colour;
    const Window w = XCreateWindow(d, RootWindow(d, screen), r.left, r.top, r.width, r.height, 0,
                                   CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, w);
    XSync(d, False);
    const bool shown = waitFor(
        [&] {
            XWindowAttributes wa{};
            return XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable;
        },
        std::chrono::seconds(5));
    // The window is removed on a timeout, so the 0 returned leaves nothing behind that might still
    // appear later.
    if (!shown) {
        XDestroyWindow(d, w);
        return 0;
    }
    return w;
}

void XCanvas::destroyWindow(uint64_t window) {
    XDestroyWindow(impl_->display, Window(window));
    XSync(impl_->display, False);
}

std::vector<uint32_t> XCanvas::readWindow(uint64_t window, int width, int height) {
    XImage* image = XGetImage(impl_->display, Window(window), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> out(size_t(width) * height);
    // XGetPixel takes care of the image's own row padding and byte order; the mask clears the pad
    // byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[size_t(y) * width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
    return out;
}

std::vector<uint32_t> XCanvas::readScreen(const CanvasRect& r) {
    // r must lie within the root window, as the server answers an area reaching beyond it with a
    // BadMatch error.
    if (!impl_->display || r.width <= 0 || r.height <= 0) return {};
    XImage* image = XGetImage(impl_->display, DefaultRootWindow(impl_->display), r.left, r.top, unsigned(r.width),
                              unsigned(r.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> out(size_t(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) out[size_t(y) * r.width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
    return out;
}

std::optional<std::pair<int, int>> XCanvas::pointer() {
    Display* d = impl_->display;
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // False also means that the pointer is on another screen of the display.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask)) return std::nullopt;
    return std::pair{x, y};
}

}  // namespace testsupport
