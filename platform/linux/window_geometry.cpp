#include "platform/window_geometry.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "platform/linux/x_error_trap.h"

namespace platform {

namespace {
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
}  // namespace

std::optional<WindowGeometry> windowGeometry(uint64_t windowId) {
    const char* name = std::getenv("DISPLAY");
    if (windowId == 0 || !name || !*name) return std::nullopt;
    std::unique_ptr<Display, DisplayCloser> display{XOpenDisplay(nullptr)};
    if (!display) return std::nullopt;
    detail::XErrorTrap trap(display.get());  // the window may be gone already
    XWindowAttributes a{};
    const Status got = XGetWindowAttributes(display.get(), static_cast<Window>(windowId), &a);
    int x = 0, y = 0;
    Window child = 0;
    const Bool translated = got ? XTranslateCoordinates(display.get(), static_cast<Window>(windowId),
                                                        DefaultRootWindow(display.get()), 0, 0, &x, &y, &child)
                                : False;
    if (trap.sync() != 0 || !got || !translated) return std::nullopt;
    return WindowGeometry{x, y, a.width, a.height};
}

}  // namespace platform
