#pragma once
// An invisible window that takes the pointer above the windows of other
// programs docked into one of ours. It selects no events of its own, so the
// server hands a press on it to our window below it (its parent), never to
// the docked program; unmapped, the program gets its clicks again. It draws
// nothing, so it needs no compositor to stay see-through.
#include <cstdint>

namespace platform {

// A cover of width x height at (0, 0) in parent, mapped and above the
// parent's other children; 0 without a display or when parent is gone.
uint64_t createInputCover(uint64_t parent, int width, int height);
// Mapped and raised above its siblings again (a window docked later maps
// above it), or unmapped.
bool showInputCover(uint64_t cover, bool shown);
bool resizeInputCover(uint64_t cover, int width, int height);
// Below its siblings (those meant to lie above it are raised after it).
bool lowerInputCover(uint64_t cover);
void destroyInputCover(uint64_t cover);

}  // namespace platform
