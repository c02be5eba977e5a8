#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <set>

#include "platform/foreign_window.h"
#include "platform/linux/x_error_trap.h"
#include "platform/linux/x_thread_connection.h"

namespace platform {
namespace {

using detail::threadDisplay;
using detail::XErrorTrap;

// Redirected windows keep an off-screen copy of their contents, which is what
// lets a covered or off-desktop window be read. The redirection holds while
// this thread's connection lives; windows that are gone are simply stale ids.
thread_local std::set<Window> tRedirected;
thread_local uint64_t tRedirectedGeneration = 0;

// Runs under the caller's trap (traps do not nest).
bool redirect(Display* d, Window w, XErrorTrap& trap) {
    if (tRedirectedGeneration != detail::threadConnectionGeneration()) {
        tRedirected.clear();
        tRedirectedGeneration = detail::threadConnectionGeneration();
    }
    if (tRedirected.count(w)) return true;
    int event = 0, error = 0;
    if (!XCompositeQueryExtension(d, &event, &error)) return false;
    XCompositeRedirectWindow(d, w, CompositeRedirectAutomatic);
    // The new copy starts from what the screen showed: ask for a repaint so
    // the parts that were covered are drawn into it.
    XClearArea(d, w, 0, 0, 0, 0, True);
    if (trap.sync() != 0) return false;
    tRedirected.insert(w);
    return true;
}

uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return bits == 0xff ? uint32_t(value) : uint32_t(value * 255 / bits);
}

// An image of a pixmap carries no colour masks: they are the window's visual's.
WindowPicture toPicture(XImage* image, const Visual* visual, int width, int height) {
    WindowPicture picture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    image->red_mask = visual->red_mask;
    image->green_mask = visual->green_mask;
    image->blue_mask = visual->blue_mask;
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                       image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = picture.pixels.data() + size_t(y) * width;
        if (plain) {
            const auto* src = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
            for (int x = 0; x < width; ++x) row[x] = src[x] & 0xffffff;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            row[x] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                     channel(p, image->blue_mask);
        }
    }
    return picture;
}

}  // namespace

std::optional<WindowPicture> captureForeignWindow(uint64_t windowId) {
    Display* d = threadDisplay();
    if (!d || windowId == 0) return std::nullopt;
    const Window w = Window(windowId);
    XErrorTrap trap(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || trap.sync() != 0) return std::nullopt;
    if (a.map_state != IsViewable || a.width <= 0 || a.height <= 0 || a.c_class != InputOutput || !a.visual)
        return std::nullopt;
    if (!redirect(d, w, trap)) return std::nullopt;
    const Pixmap pixmap = XCompositeNameWindowPixmap(d, w);
    if (trap.sync() != 0) return std::nullopt;
    XImage* image = XGetImage(d, pixmap, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    const bool failed = trap.sync() != 0 || !image;
    XFreePixmap(d, pixmap);
    trap.sync();
    if (failed) {
        if (image) XDestroyImage(image);
        return std::nullopt;
    }
    auto picture = toPicture(image, a.visual, a.width, a.height);
    XDestroyImage(image);
    return picture;
}

}  // namespace platform
