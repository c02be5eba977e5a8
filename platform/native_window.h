#pragma once
// Native windows of other programs and of our own widgets, by X window id.
#include <cstdint>
#include <filesystem>
#include <optional>

class QWidget;

namespace platform {

// The executable of the process that owns the window, from the window's
// _NET_WM_PID; nullopt without a display, for an unknown window or one that
// does not name its process.
std::optional<std::filesystem::path> windowExecutablePath(uint64_t windowId);

// The X window id of a widget that has a native window of its own on the X
// display (a top-level, or a child asked for one); 0 for any other widget, for
// nullptr, and when the programs draw offscreen.
uint64_t nativeWindowIdOf(const QWidget* widget);

}  // namespace platform
