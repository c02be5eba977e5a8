/*
 * Asks the server for a new window size over a short-lived connection and polls until exactly that
 * size is reported.
 */
#include "testsupport/x_window_size.h"

#include <X11/Xlib.h>

#include "testsupport/wait.h"

namespace testsupport {

bool resizeWindow(const std::string& display, uint64_t window, int width, int height) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XResizeWindow(d, Window(window), unsigned(width), unsigned(height));
    XSync(d, False);
    // XSync alone is no proof of the new size: a window manager may carry out the request later or
    // alter it.
    const bool reached = waitFor(
        [&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(d, Window(window), &a) && a.width == width && a.height == height;
        },
        std::chrono::seconds(5));
    XCloseDisplay(d);
    return reached;
}

}  // namespace testsupport
