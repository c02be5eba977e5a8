#include "platform/input_cover.h"

#include <X11/Xlib.h>

#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_thread_connection.h"

namespace platform {

using detail::threadDisplay;
using detail::XErrorTrap;

uint64_t createInputCover(uint64_t parent, int width, int height) {
    Display* d = threadDisplay();
    if (!d || parent == 0) return 0;
    XErrorTrap trap(d);
    XSetWindowAttributes a{};
    a.event_mask = NoEventMask;
    const Window w = XCreateWindow(d, Window(parent), 0, 0, unsigned(width > 0 ? width : 1),
                                   unsigned(height > 0 ? height : 1), 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
    XMapRaised(d, w);
    if (trap.sync() != 0) {
        XErrorTrap again(d);
        XDestroyWindow(d, w);
        again.sync();
        return 0;
    }
    return w;
}

bool showInputCover(uint64_t cover, bool shown) {
    Display* d = threadDisplay();
    if (!d || cover == 0) return false;
    XErrorTrap trap(d);
    if (shown) XMapRaised(d, Window(cover));
    else XUnmapWindow(d, Window(cover));
    return trap.sync() == 0;
}

bool resizeInputCover(uint64_t cover, int width, int height) {
    Display* d = threadDisplay();
    if (!d || cover == 0 || width <= 0 || height <= 0) return false;
    XErrorTrap trap(d);
    XResizeWindow(d, Window(cover), unsigned(width), unsigned(height));
    return trap.sync() == 0;
}

bool lowerInputCover(uint64_t cover) {
    Display* d = threadDisplay();
    if (!d || cover == 0) return false;
    XErrorTrap trap(d);
    XLowerWindow(d, Window(cover));
    return trap.sync() == 0;
}

void destroyInputCover(uint64_t cover) {
    Display* d = threadDisplay();
    if (!d || cover == 0) return;
    XErrorTrap trap(d);
    XDestroyWindow(d, Window(cover));
    trap.sync();
}

}  // namespace platform
