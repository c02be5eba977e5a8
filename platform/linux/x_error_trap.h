#pragma once
// Xlib reports a request's failure later, to one process-wide handler whose
// default ends the program: a window closed while a frame is drawn into it
// would take the whole host down. A trap catches the errors of one connection
// for the span of a few requests instead.
#include <X11/Xlib.h>

namespace platform::detail {

class XErrorTrap {
public:
    // Flushes what the connection sent before, so earlier errors are not ours.
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server's answers to everything sent since the trap was set;
    // the X error code of the first failure, 0 when none failed.
    int sync();

private:
    Display* display_;
};

}  // namespace platform::detail
