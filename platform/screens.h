#pragma once
// The monitors attached to the desktop, as the display settings list them, and
// the one change the system makes to them: a new arrangement.
//
// Where the list comes from is chosen at each call, and logged when it changes:
// 1. a monitor layout set from code (setMonitorLayout), else the one in the
//    environment variable WALL_MONITORS: an explicit layout is a deliberate
//    request, so it also lets a wall be simulated on an ordinary desktop;
// 2. under X11 (DISPLAY opens and RandR 1.5 answers) the RandR monitors;
// 3. otherwise one default monitor of 1920 x 1080 at 0, 0, with a warning.
// Exactly one monitor is primary, as on the desktops the system was made for:
// the one the source marks, else the first in the list.
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Desktop pixels; right and bottom exclusive.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// WIDTHxHEIGHT+X+Y, for test output and logs.
inline void PrintTo(const ScreenRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << (r.left < 0 ? "" : "+") << r.left
        << (r.top < 0 ? "" : "+") << r.top;
}

struct Monitor {
    std::string name;   // the output's device name; addresses it in arrangeMonitors
    ScreenRect bounds;  // position and current pixel size on the desktop
    bool primary = false;
    bool operator==(const Monitor&) const = default;
};

struct MonitorPlacement {
    std::string name;
    ScreenRect bounds;  // new position and pixel size
};

enum class MonitorSource { Layout, RandR, Default };

// The attached monitors in enumeration order; nullopt when the source failed
// (the X server answered the connection but not the query).
std::optional<std::vector<Monitor>> attachedMonitors();
// The desktop (virtual screen): the bounding rectangle of the attached monitors,
// zero when there are none.
ScreenRect desktopRect();
// The source the last attachedMonitors or desktopRect call used.
MonitorSource lastMonitorSource();

// Stores the placements (unknown names are skipped) and applies them at once.
// Only a layout (set from code or from the environment) is changed: the next
// attachedMonitors sees the new arrangement. RandR outputs are left to the
// desktop's own tools, and the default monitor has nothing to move; both are
// logged and give false.
bool arrangeMonitors(std::span<const MonitorPlacement> placements);

// A layout: monitors separated by ',', each "WIDTHxHEIGHT+X+Y" ("-" in place of
// a "+" gives a negative position), optionally preceded by '*' for the primary
// one; spaces around a monitor are ignored. Sizes 1 to 32767, positions -32768
// to 32767, 1 to 256 monitors, at most one '*'. The monitors are named
// "LAYOUT-1", "LAYOUT-2" ... in list order. nullopt for anything else.
std::optional<std::vector<Monitor>> parseMonitorLayout(std::string_view text);

// Replaces WALL_MONITORS until clearMonitorLayout (for tests and tools); an
// empty list counts as no monitors at all, as a failed enumeration does not.
void setMonitorLayout(std::vector<Monitor> monitors);
// Forgets the layout set from code or read from the environment; the next call
// reads WALL_MONITORS again.
void clearMonitorLayout();

}  // namespace platform
