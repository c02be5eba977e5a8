#pragma once
// Where another program's native window stands, by X window id: its client
// size and its top-left on the desktop. Foreign windows that a program docks
// into tell nothing through the toolkit, so this asks the X server.
#include <cstdint>
#include <optional>

namespace platform {

struct WindowGeometry {
    int left = 0, top = 0;  // desktop coordinates of the client area
    int width = 0, height = 0;
};

// nullopt without a display or for a window that does not exist (any more).
std::optional<WindowGeometry> windowGeometry(uint64_t windowId);

}  // namespace platform
