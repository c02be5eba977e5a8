#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <algorithm>

#include "platform/foreign_window.h"
#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_thread_connection.h"

namespace platform {
namespace {

using detail::threadAtom;
using detail::threadDisplay;
using detail::XErrorTrap;

constexpr long kMaxListed = 65536;
constexpr long kMaxCaptionWords = 1024;

// Reads a property as items of its own format; empty when it is missing or of another type.
std::vector<unsigned long> readLongs(Display* d, Window w, Atom property, Atom wanted, long maxItems) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(d, w, property, 0, maxItems, False, wanted, &type, &format, &count, &after,
                                      &data);
    std::vector<unsigned long> out;
    if (rc == Success && data && type == wanted && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

std::string readText(Display* d, Window w, Atom property, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(d, w, property, 0, kMaxCaptionWords, False, wanted, &type, &format, &count,
                                      &after, &data);
    std::string out;
    if (rc == Success && data && type == wanted && format == 8) out.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
}

std::optional<int> serverPid(Display* d, Window w) {
    int event = 0, error = 0;
    if (!XResQueryExtension(d, &event, &error)) return std::nullopt;
    XResClientIdSpec spec{w, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(d, 1, &spec, &count, &values) != Success) return std::nullopt;
    std::optional<int> pid;
    for (long i = 0; i < count && !pid; ++i) {
        const pid_t p = XResGetClientPid(&values[i]);
        if (p > 0) pid = int(p);
    }
    XResClientIdsDestroy(count, values);
    return pid;
}

std::optional<int> propertyPid(Display* d, Window w) {
    const auto pid = readLongs(d, w, threadAtom(d, "_NET_WM_PID"), XA_CARDINAL, 1);
    if (pid.size() != 1 || pid[0] == 0 || pid[0] > 0x7fffffff) return std::nullopt;
    return int(pid[0]);
}

struct TypeName {
    const char* atom;
    WindowType type;
};
constexpr TypeName kTypes[] = {
    {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::Normal},
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::Desktop},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::Dock},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::Toolbar},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::Utility},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::Splash},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::Notification},
    {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::Dialog},
};

// The first type the window names that we know; the list is in order of preference.
WindowType windowType(Display* d, Window w) {
    const auto named = readLongs(d, w, threadAtom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 16);
    if (named.empty()) return WindowType::Normal;
    for (const unsigned long atom : named)
        for (const auto& t : kTypes)
            if (threadAtom(d, t.atom) == Atom(atom)) return t.type;
    return WindowType::Other;
}

std::string caption(Display* d, Window w) {
    auto name = readText(d, w, threadAtom(d, "_NET_WM_NAME"), threadAtom(d, "UTF8_STRING"));
    if (name.empty()) name = readText(d, w, XA_WM_NAME, XA_STRING);
    return name;
}

}  // namespace

std::optional<int> windowProcessId(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return std::nullopt;
    XErrorTrap trap(d);
    auto pid = serverPid(d, Window(windowId));
    if (!pid) pid = propertyPid(d, Window(windowId));
    if (trap.sync() != 0) return std::nullopt;
    return pid;
}

std::vector<uint64_t> topLevelWindows() {
    Display* d = threadDisplay();
    if (!d) return {};
    const Window root = DefaultRootWindow(d);
    XErrorTrap trap(d);
    const auto managed = readLongs(d, root, threadAtom(d, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW, kMaxListed);
    if (!managed.empty()) return {managed.begin(), managed.end()};
    const auto clients = readLongs(d, root, threadAtom(d, "_NET_CLIENT_LIST"), XA_WINDOW, kMaxListed);
    if (!clients.empty()) return {clients.begin(), clients.end()};
    Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<uint64_t> out;
    if (XQueryTree(d, root, &rootBack, &parent, &children, &count) && children) out.assign(children, children + count);
    if (children) XFree(children);
    trap.sync();
    return out;
}

std::optional<ForeignWindowFacts> foreignWindowFacts(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return std::nullopt;
    const Window w = Window(windowId);
    XErrorTrap trap(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || trap.sync() != 0) return std::nullopt;
    ForeignWindowFacts facts;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &facts.rect.left, &facts.rect.top, &child);
    facts.rect.width = a.width;
    facts.rect.height = a.height;
    facts.viewable = a.map_state == IsViewable;
    facts.overrideRedirect = a.override_redirect;
    Window owner = 0;
    facts.transient = XGetTransientForHint(d, w, &owner) && owner != 0;
    facts.type = windowType(d, w);
    facts.caption = caption(d, w);
    facts.pid = serverPid(d, w);
    if (!facts.pid) facts.pid = propertyPid(d, w);
    if (trap.sync() != 0) return std::nullopt;  // gone half-way
    return facts;
}

std::vector<uint64_t> windowsOfProcess(int pid) {
    std::vector<uint64_t> out;
    if (pid <= 0) return out;
    for (const uint64_t w : topLevelWindows()) {
        Display* d = threadDisplay();
        if (!d) break;
        XErrorTrap trap(d);
        XWindowAttributes a{};
        const bool got = XGetWindowAttributes(d, Window(w), &a);
        if (trap.sync() != 0 || !got) continue;
        if (a.map_state != IsViewable || a.width <= 0 || a.height <= 0 || a.override_redirect) continue;
        auto owner = serverPid(d, Window(w));
        if (!owner) owner = propertyPid(d, Window(w));
        if (trap.sync() == 0 && owner == pid) out.push_back(w);
    }
    return out;
}

uint64_t firstWindowOfProcess(int pid) {
    const auto windows = windowsOfProcess(pid);
    return windows.empty() ? 0 : windows.front();
}

}  // namespace platform
