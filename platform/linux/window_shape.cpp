#include "platform/window_shape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/x_error_trap.h"

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Its own connection: the callers are the helpers' main threads, and a shape
// request must not interleave with Qt's own connection state.
DisplayPtr openDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    return DisplayPtr{XOpenDisplay(nullptr)};
}

// The titles cut their shape at every step of their movement: one
// connection is kept for the process instead of one opened per call.
struct ShapeConnection {
    std::mutex mutex;  // guards display
    DisplayPtr display;
};
ShapeConnection& shapeConnection() {
    static ShapeConnection* connection = new ShapeConnection;  // lives until the process ends
    return *connection;
}

// Runs request on the kept connection, for a window that may be gone; false
// without a display or on an X error.
template <typename Request>
bool onShapeConnection(uint64_t windowId, Request request) {
    if (windowId == 0) return false;
    auto& connection = shapeConnection();
    std::lock_guard lock(connection.mutex);
    if (!connection.display) connection.display = openDisplay();
    Display* display = connection.display.get();
    if (!display) return false;
    detail::XErrorTrap trap(display);
    if (!request(display, static_cast<Window>(windowId))) return false;
    return trap.sync() == 0;
}

bool shapeWith(uint64_t windowId, const std::vector<XRectangle>* rects) {
    return onShapeConnection(windowId, [&](Display* display, Window window) {
        int eventBase = 0, errorBase = 0;
        if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return false;
        if (rects) {
            XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, const_cast<XRectangle*>(rects->data()),
                                    static_cast<int>(rects->size()), ShapeSet, Unsorted);
        } else {
            XShapeCombineMask(display, window, ShapeBounding, 0, 0, None, ShapeSet);
        }
        return true;
    });
}

// X rectangles hold 16-bit fields: anything outside is clipped, not wrapped.
std::optional<XRectangle> toX(const ShapeRect& r) {
    constexpr int kMin = -32768, kMax = 32767;
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    const long left = std::max<long>(r.x, kMin), top = std::max<long>(r.y, kMin);
    const long right = std::min<long>(static_cast<long>(r.x) + r.width, kMax);
    const long bottom = std::min<long>(static_cast<long>(r.y) + r.height, kMax);
    if (right <= left || bottom <= top) return std::nullopt;
    return XRectangle{static_cast<short>(left), static_cast<short>(top), static_cast<unsigned short>(right - left),
                      static_cast<unsigned short>(bottom - top)};
}

}  // namespace

bool compositorRunning() {
    auto display = openDisplay();
    if (!display) return false;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display.get()));
    const Atom selection = XInternAtom(display.get(), name.c_str(), False);
    return XGetSelectionOwner(display.get(), selection) != None;
}

bool setWindowShape(uint64_t windowId, std::span<const ShapeRect> rects) {
    std::vector<XRectangle> xRects;
    xRects.reserve(rects.size());
    for (const auto& r : rects)
        if (const auto x = toX(r)) xRects.push_back(*x);
    return shapeWith(windowId, &xRects);
}

bool clearWindowShape(uint64_t windowId) { return shapeWith(windowId, nullptr); }

bool setWindowBackground(uint64_t windowId, uint32_t rgb) {
    return onShapeConnection(windowId, [&](Display* display, Window window) {
        XSetWindowBackground(display, window, rgb & 0xFFFFFFu);
        return true;
    });
}

}  // namespace platform
