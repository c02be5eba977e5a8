#include "platform/foreign_window.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_thread_connection.h"

namespace platform {
namespace {

using detail::threadAtom;
using detail::threadDisplay;
using detail::XErrorTrap;

bool hasProperty(Display* d, Window w, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                      &after, &data);
    if (data) XFree(data);
    return rc == Success && type != None;
}

std::optional<Window> parentOf(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    return parent;
}

// Where the window goes back to: a window manager's frame is destroyed once
// the client is withdrawn, so a managed top-level returns to the root.
Window restoreParent(Display* d, Window w, Window parent) {
    const Window root = DefaultRootWindow(d);
    if (parent == root) return root;
    const auto grand = parentOf(d, parent);
    if (grand && *grand == root && hasProperty(d, w, threadAtom(d, "WM_STATE"))) return root;
    return parent;
}

// Whether a window manager still holds the window: WM_STATE set and not
// Withdrawn, or still inside the manager's frame.
bool stillManaged(Display* d, Window w, bool framed) {
    if (framed) {
        const auto parent = parentOf(d, w);
        if (parent && *parent != DefaultRootWindow(d)) return true;
    }
    const Atom state = threadAtom(d, "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(d, w, state, 0, 1, False, state, &type, &format, &count, &after, &data) ==
                      Success;
    const bool held = read && type == state && format == 32 && count == 1 &&
                      reinterpret_cast<const long*>(data)[0] != WithdrawnState;
    if (data) XFree(data);
    return held;
}

// ICCCM withdrawal: unmapped, and the synthetic UnmapNotify tells a window
// manager to release it. Its release (the frame given up, WM_STATE dropped)
// is awaited: a manager that let go only after the window was taken in had
// reparented it back to the desktop and restored its old size.
void withdraw(Display* d, Window w) {
    const auto parent = parentOf(d, w);
    const bool framed = parent && *parent != DefaultRootWindow(d);
    const bool managed = hasProperty(d, w, threadAtom(d, "WM_STATE"));
    XWithdrawWindow(d, w, DefaultScreen(d));
    XSync(d, False);
    if (!managed) return;
    constexpr int kSteps = 200;  // 5 ms each: a manager that never answers costs 1 s
    for (int i = 0; i < kSteps && stillManaged(d, w, framed); ++i) {
        ::usleep(5000);
        XSync(d, False);
    }
}

}  // namespace

uint64_t rootWindowId() {
    Display* d = threadDisplay();
    return d ? DefaultRootWindow(d) : 0;
}

std::optional<WindowRect> foreignWindowRect(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return std::nullopt;
    XErrorTrap trap(d);
    XWindowAttributes a{};
    const Status got = XGetWindowAttributes(d, Window(windowId), &a);
    Window child = 0;
    int x = 0, y = 0;
    const bool translated =
        got && XTranslateCoordinates(d, Window(windowId), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (trap.sync() != 0 || !got || !translated) return std::nullopt;
    return WindowRect{x, y, a.width, a.height};
}

std::optional<uint64_t> reparentForeignWindow(uint64_t windowId, uint64_t newParent, int x, int y) {
    Display* d = threadDisplay();
    if (!d || windowId == 0 || newParent == 0) return std::nullopt;
    const Window w = Window(windowId);
    XErrorTrap trap(d);
    XWindowAttributes a{};
    const auto parent = parentOf(d, w);
    if (!parent || !XGetWindowAttributes(d, w, &a) || trap.sync() != 0) return std::nullopt;
    const Window back = restoreParent(d, w, *parent);
    const bool topLevel = back == DefaultRootWindow(d);
    if (topLevel && a.map_state != IsUnmapped) withdraw(d, w);
    XReparentWindow(d, w, Window(newParent), x, y);
    XMapWindow(d, w);
    if (trap.sync() != 0) return std::nullopt;
    return back;
}

bool moveForeignWindow(uint64_t windowId, const WindowRect& r) {
    Display* d = threadDisplay();
    if (!d || windowId == 0 || r.width <= 0 || r.height <= 0) return false;
    XErrorTrap trap(d);
    XMoveResizeWindow(d, Window(windowId), r.left, r.top, unsigned(r.width), unsigned(r.height));
    return trap.sync() == 0;
}

bool lowerForeignWindow(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return false;
    XErrorTrap trap(d);
    XLowerWindow(d, Window(windowId));
    return trap.sync() == 0;
}

bool raiseForeignWindow(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return false;
    XErrorTrap trap(d);
    XRaiseWindow(d, Window(windowId));
    return trap.sync() == 0;
}

bool focusForeignWindow(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return false;
    XErrorTrap trap(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, Window(windowId), &a) || trap.sync() != 0 || a.map_state != IsViewable)
        return false;
    XSetInputFocus(d, Window(windowId), RevertToParent, CurrentTime);
    return trap.sync() == 0;
}

std::vector<uint64_t> childWindowsOf(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return {};
    XErrorTrap trap(d);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const Status got = XQueryTree(d, Window(windowId), &root, &parent, &children, &count);
    std::vector<uint64_t> out;
    for (unsigned int i = 0; got && i < count; ++i) out.push_back(children[i]);
    if (children) XFree(children);
    if (trap.sync() != 0) return {};
    return out;
}

CloseRequest askWindowToClose(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return CloseRequest::Gone;
    const Window w = Window(windowId);
    const Atom protocols = threadAtom(d, "WM_PROTOCOLS");
    const Atom deleteWindow = threadAtom(d, "WM_DELETE_WINDOW");
    XErrorTrap trap(d);
    Atom* list = nullptr;
    int count = 0;
    const Status got = XGetWMProtocols(d, w, &list, &count);
    bool takesPart = false;
    for (int i = 0; got && i < count; ++i) takesPart = takesPart || list[i] == deleteWindow;
    if (list) XFree(list);
    if (trap.sync() != 0) return CloseRequest::Gone;
    if (!takesPart) return CloseRequest::NotSupported;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(deleteWindow);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    return trap.sync() == 0 ? CloseRequest::Sent : CloseRequest::Gone;
}

}  // namespace platform
