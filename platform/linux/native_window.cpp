#include "platform/native_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "platform/linux/x_error_trap.h"
#include "platform/process.h"

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

std::optional<int> windowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return std::nullopt;
    detail::XErrorTrap trap(display);  // the window may be gone already
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                      &format, &count, &after, &data);
    const bool failed = trap.sync() != 0 || rc != Success;
    std::optional<int> pid;
    if (!failed && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<int>(*reinterpret_cast<const unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

}  // namespace

std::optional<std::filesystem::path> windowExecutablePath(uint64_t windowId) {
    const char* name = std::getenv("DISPLAY");
    if (windowId == 0 || !name || !*name) return std::nullopt;
    std::unique_ptr<Display, DisplayCloser> display{XOpenDisplay(nullptr)};
    if (!display) return std::nullopt;
    const auto pid = windowPid(display.get(), static_cast<Window>(windowId));
    if (!pid || *pid <= 0) return std::nullopt;
    return processExecutablePath(*pid);
}

}  // namespace platform
