/*
 * Puts a colour into another program's window, either with a child window that the server fills or
 * with a graphics context that paints the parent directly. Exactly one of window and gc is set in
 * a finished object, and fitParent and id choose their behaviour by it. Each object has its own
 * display connection, which its Impl closes.
 */
#include "testsupport/x_child_window.h"

#include <X11/Xlib.h>

namespace testsupport {

struct XChildWindow::Impl {
    Display* display = nullptr;
    Window parent = 0;
    Window window = 0;
    GC gc = nullptr;  // a painter's
    // Runs on the early returns of open and painter too, so each member may still be unset. The
    // connection closes last because the other two calls need it.
    ~Impl() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        if (gc) XFreeGC(display, gc);
        XCloseDisplay(display);
    }
};

namespace {
// Xlib's default handler ends the process on a protocol error, which a parent closed by its owner
// at any moment would cause. The handler is set for the whole process, so it covers other
// connections too, and it is not put back.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

std::unique_ptr<XChildWindow> XChildWindow::open(const std::string& name, uint64_t parent, uint32_t colour) {
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(name.c_str());
    if (!impl->display) return nullptr;
    XSetErrorHandler(ignoreErrors);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(impl->display, static_cast<Window>(parent), &a)) return nullptr;
    impl->parent = static_cast<Window>(parent);
    // X refuses a window with a width or height of 0, hence the minimum of 1.
    impl->window = XCreateSimpleWindow(impl->display, impl->parent, 0, 0, a.width > 0 ? a.width : 1,
                                       a.height > 0 ? a.height : 1, 0, 0, colour);
    if (!impl->window) return nullptr;
    XMapRaised(impl->display, impl->window);
    XSync(impl->display, False);
    return std::unique_ptr<XChildWindow>(new XChildWindow(std::move(impl)));
}

std::unique_ptr<XChildWindow> XChildWindow::painter(const std::string& name, uint64_t parent, uint32_t colour) {
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(name.c_str());
    if (!impl->display) return nullptr;
    XSetErrorHandler(ignoreErrors);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(impl->display, static_cast<Window>(parent), &a)) return nullptr;
    impl->parent = static_cast<Window>(parent);
    impl->gc = XCreateGC(impl->display, impl->parent, 0, nullptr);
    if (!impl->gc) return nullptr;
    XSetForeground(impl->display, impl->gc, colour);
    std::unique_ptr<XChildWindow> made(new XChildWindow(std::move(impl)));
    // Fills the parent once right away, so the colour is there before the first call from outside.
    made->fitParent();
    return made;
}

XChildWindow::XChildWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XChildWindow::~XChildWindow() = default;

uint64_t XChildWindow::id() const { return impl_->window ? impl_->window : impl_->parent; }

void XChildWindow::fitParent() {
    XWindowAttributes a{};
    // A parent that is gone leaves nothing to fit, so the call does nothing.
    if (!XGetWindowAttributes(impl_->display, impl_->parent, &a)) return;
    if (impl_->gc) {
        XFillRectangle(impl_->display, impl_->parent, impl_->gc, 0, 0, static_cast<unsigned>(a.width > 0 ? a.width : 1),
                       static_cast<unsigned>(a.height > 0 ? a.height : 1));
        XSync(impl_->display, False);
        return;
    }
    XMoveResizeWindow(impl_->display, impl_->window, 0, 0, a.width > 0 ? a.width : 1, a.height > 0 ? a.height : 1);
    // Siblings created after this window lie above it and would cover the colour.
    XRaiseWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

}  // namespace testsupport
