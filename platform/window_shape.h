#pragma once
// Translucent windows of the on-wall helpers (titles, clock, weather panel):
// with a compositor an ARGB visual blends them; without one the window's own
// shape is cut to what it draws, so the wall shows through everywhere else.
#include <cstdint>
#include <span>

namespace platform {

struct ShapeRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Whether a compositing manager runs on the display (it owns _NET_WM_CM_S<n>);
// false without a display.
bool compositorRunning();

// Cuts the window's visible (bounding) shape to the rectangles, in window
// coordinates; no rectangles leave nothing visible. False without a display or
// for a window that is gone.
bool setWindowShape(uint64_t windowId, std::span<const ShapeRect> rects);
// Gives the window back its whole rectangle.
bool clearWindowShape(uint64_t windowId);
// The colour (0x00RRGGBB, on a 24-bit visual) the server itself fills into
// what becomes visible of the window, before its owner paints: a shape that
// grows shows that colour at once instead of what lay beneath.
bool setWindowBackground(uint64_t windowId, uint32_t rgb);

}  // namespace platform
