#include "platform/linux/screens_randr.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>

namespace platform::detail {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string atomName(Display* display, Atom atom) {
    char* name = atom != None ? XGetAtomName(display, atom) : nullptr;
    if (!name) return {};
    std::string out{name};
    XFree(name);
    return out;
}

// RandR 1.5 is the first with monitors; asking an older server for them would
// raise a protocol error, which Xlib's default handler answers by ending us.
bool hasMonitors(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

RandRMonitors readRandRMonitors() {
    RandRMonitors out;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return out;
    out.display = name;
    // A local display answers at once; the connection has no time-out of its own.
    DisplayPtr display{XOpenDisplay(nullptr)};
    if (!display) return out;
    out.outcome = RandRMonitors::Outcome::Failed;
    if (!hasMonitors(display.get())) {
        out.failure = "the server has no RandR 1.5";
        return out;
    }
    int count = 0;
    XRRMonitorInfo* list =
        XRRGetMonitors(display.get(), DefaultRootWindow(display.get()), True, &count);
    if (!list) {
        out.failure = "the monitor query failed";
        return out;
    }
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = list[i];
        out.monitors.push_back({atomName(display.get(), m.name),
                                {m.x, m.y, m.x + m.width, m.y + m.height},
                                m.primary != 0});
    }
    XRRFreeMonitors(list);
    out.outcome = RandRMonitors::Outcome::Read;
    return out;
}

}  // namespace platform::detail
