#pragma once
// The helpers' top-level window: frameless, above the wall's viewers, without
// a task-bar entry. With a compositor its ARGB visual blends the background at
// the set opacity; without one the window's shape is cut to what it draws in
// the foreground, so the wall shows through everywhere else.
#include <QRect>
#include <QWidget>

#include <vector>

namespace helper {

enum class EBlend { Compositor, Shape };

// Call before the window is first shown.
EBlend prepareOverlayWindow(QWidget& window);

// In Shape mode cuts the shown window to the rectangles (window coordinates);
// in Compositor mode gives it back its whole rectangle. False when the window
// has no native window yet (not shown, or drawn offscreen).
bool shapeOverlayWindow(QWidget& window, EBlend blend, const std::vector<QRect>& foreground);

}  // namespace helper
