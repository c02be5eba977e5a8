#include "platform/cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("cursor");

// One connection of our own, opened on first use: the calls come from worker
// threads, so they share it under the mutex instead of relying on XInitThreads.
class PointerDisplay {
public:
    ~PointerDisplay() {
        if (display_) XCloseDisplay(display_);
    }

    template <class Body>
    bool with(Body&& body) {
        std::lock_guard lock(mutex_);
        if (!opened_) open();
        if (!display_) return false;
        return body(display_, DefaultRootWindow(display_));
    }

private:
    void open() {
        opened_ = true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            gLog.info("no DISPLAY: the pointer is neither placed nor kept inside the wall");
            return;
        }
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            gLog.warn("display %s does not open: the pointer is neither placed nor kept inside the wall", name);
        else
            gLog.info("pointer control on display %s", name);
    }

    std::mutex mutex_;  // guards display_ and opened_
    Display* display_ = nullptr;
    bool opened_ = false;
};

PointerDisplay& pointerDisplay() {
    static PointerDisplay display;
    return display;
}

}  // namespace

bool setCursorPos(int x, int y) {
    return pointerDisplay().with([&](Display* d, Window root) {
        XWarpPointer(d, None, root, 0, 0, 0, 0, x, y);
        XFlush(d);
        return true;
    });
}

bool keepCursorInside(const CursorBounds& b) {
    if (b.right <= b.left || b.bottom <= b.top) return false;
    return pointerDisplay().with([&](Display* d, Window root) {
        Window rootBack, child;
        int x, y, winX, winY;
        unsigned int mask;
        if (!XQueryPointer(d, root, &rootBack, &child, &x, &y, &winX, &winY, &mask)) return false;
        const int inX = std::clamp(x, b.left, b.right - 1);
        const int inY = std::clamp(y, b.top, b.bottom - 1);
        if (inX != x || inY != y) {
            XWarpPointer(d, None, root, 0, 0, 0, 0, inX, inY);
            XFlush(d);
        }
        return true;
    });
}

std::optional<uint32_t> cursorNameAtom(std::string_view name) {
    std::optional<uint32_t> atom;
    const std::string text(name);
    pointerDisplay().with([&](Display* d, Window) {
        atom = static_cast<uint32_t>(XInternAtom(d, text.c_str(), False));
        return true;
    });
    return atom;
}

std::optional<CursorNow> currentCursor() {
    std::optional<CursorNow> now;
    pointerDisplay().with([&](Display* d, Window) {
        // Asked once per process: the server's extensions do not change.
        static const bool names = [d] {
            int event = 0, error = 0, major = 0, minor = 0;
            const bool ok = XFixesQueryExtension(d, &event, &error) && XFixesQueryVersion(d, &major, &minor) &&
                            major >= 2;
            if (!ok) gLog.warn("the display has no cursor names (XFixes 2): the current cursor is unknown");
            return ok;
        }();
        if (!names) return false;
        XFixesCursorImage* image = XFixesGetCursorImage(d);
        if (!image) return false;
        now = CursorNow{image->x, image->y, static_cast<uint32_t>(image->atom)};
        XFree(image);
        return true;
    });
    return now;
}

}  // namespace platform
