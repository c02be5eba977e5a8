/*
 * Sets up a frameless window on top of the others and decides how its background disappears. The
 * mode prepareOverlayWindow returns must be handed to each later shapeOverlayWindow call.
 */
#include "players/small/helperbase/overlay_window.h"

#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/window_shape.h"

namespace helper {
namespace {
const platform::Log gLog("helper-window");
}

EBlend prepareOverlayWindow(QWidget& window) {
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    const bool composited = platform::compositorRunning();
    // Qt needs this attribute before the native window exists, because it decides the visual the
    // window is created with.
    if (composited) window.setAttribute(Qt::WA_TranslucentBackground);
    gLog.info("%s", composited ? "a compositor blends the window" : "no compositor: the window's shape is cut");
    return composited ? EBlend::Compositor : EBlend::Shape;
}

bool shapeOverlayWindow(QWidget& window, EBlend blend, const std::vector<QRect>& foreground) {
    const uint64_t id = platform::nativeWindowIdOf(&window);
    if (id == 0) return false;
    // The foreground rectangles are not used in this mode.
    if (blend == EBlend::Compositor) return platform::clearWindowShape(id);
    std::vector<platform::ShapeRect> rects;
    rects.reserve(foreground.size());
    for (const QRect& r : foreground) rects.push_back({r.x(), r.y(), r.width(), r.height()});
    return platform::setWindowShape(id, rects);
}

}  // namespace helper
