/*
 * Finds the monitors of the desktop and the rectangle they cover. A layout held in memory comes
 * first, then the RandR monitors of the X display, then one built-in monitor of 1920x1080. The
 * source is chosen anew at each query and logged when it changes. The layout is set by the program
 * or read from WALL_MONITORS, and only such a layout can be rearranged. One mutex guards the
 * shared state and is released while the X server is asked.
 */
#include "platform/screens.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/linux/screens_randr.h"
#include "platform/log.h"

namespace platform {
namespace {

const Log& screensLog() {
    static const Log instance{"screens"};
    return instance;
}

enum class LayoutOrigin { None, Code, Environment };

struct Chosen {
    MonitorSource source = MonitorSource::Default;
    // nullopt means the query failed; an empty list is a valid answer with no monitors.
    std::optional<std::vector<Monitor>> monitors;
    std::string detail;  // for the log: where the list came from
};

// The layout and what was last logged, for every thread of the process.
struct State {
    std::mutex mutex;  // guards the fields below
    LayoutOrigin layoutOrigin = LayoutOrigin::None;
    std::vector<Monitor> layout;
    bool environmentRead = false;
    std::optional<MonitorSource> lastSource;
    std::string lastDetail;
};
State state;

void keepOnePrimary(std::vector<Monitor>& monitors) {
    auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    // With no monitor marked, the first becomes primary. An empty list is left as it is, since
    // begin() equals end() and the loop below does not run.
    if (primary == monitors.end()) primary = monitors.begin();
    for (auto it = monitors.begin(); it != monitors.end(); ++it) it->primary = it == primary;
}

// Reads WALL_MONITORS once per clearMonitorLayout, so that an arrangement
// applied to it lasts. Called with state.mutex held.
void readEnvironmentLayout() {
    if (state.layoutOrigin != LayoutOrigin::None || state.environmentRead) return;
    // Set before parsing, so that a missing or malformed value is not read, or warned about, again
    // at each query.
    state.environmentRead = true;
    const char* text = std::getenv("WALL_MONITORS");
    if (!text) return;
    auto parsed = parseMonitorLayout(text);
    if (!parsed) {
        screensLog().warn("WALL_MONITORS=\"%s\" is not a monitor layout (WxH+X+Y,...), ignored",
                          text);
        return;
    }
    keepOnePrimary(*parsed);
    state.layout = std::move(*parsed);
    state.layoutOrigin = LayoutOrigin::Environment;
}

Chosen choose() {
    {
        std::lock_guard lock(state.mutex);
        readEnvironmentLayout();
        if (state.layoutOrigin != LayoutOrigin::None)
            return {MonitorSource::Layout, state.layout,
                    state.layoutOrigin == LayoutOrigin::Code ? "layout set by the program"
                                                             : "layout in WALL_MONITORS"};
    }
    // Asked without the mutex, so a slow X server does not hold up threads that only need the
    // layout.
    auto read = detail::readRandRMonitors();
    switch (read.outcome) {
    case detail::RandRMonitors::Outcome::NoDisplay: break;
    case detail::RandRMonitors::Outcome::Failed:
        screensLog().warn("display %s: %s; no monitor list", read.display.c_str(),
                          read.failure.c_str());
        // A display that is there but cannot be queried yields no list; the default monitor stands
        // in only where no display could be opened.
        return {MonitorSource::RandR, std::nullopt, "RandR monitors of " + read.display};
    case detail::RandRMonitors::Outcome::Read:
        keepOnePrimary(read.monitors);
        return {MonitorSource::RandR, std::move(read.monitors),
                "RandR monitors of " + read.display};
    }
    return {MonitorSource::Default, std::vector<Monitor>{{"DEFAULT", {0, 0, 1920, 1080}, true}},
            "default monitor"};
}

void logChoice(const Chosen& chosen) {
    std::lock_guard lock(state.mutex);
    // An empty lastSource equals no source, so the first choice is always logged. A different
    // monitor count alone is not.
    if (state.lastSource == chosen.source && state.lastDetail == chosen.detail) return;
    state.lastSource = chosen.source;
    state.lastDetail = chosen.detail;
    const size_t count = chosen.monitors ? chosen.monitors->size() : 0;
    if (chosen.source == MonitorSource::Default)
        screensLog().warn(
            "no layout and no X display with RandR: one default monitor 1920x1080+0+0");
    else
        screensLog().info("monitors from the %s: %zu", chosen.detail.c_str(), count);
}

}  // namespace

std::optional<std::vector<Monitor>> attachedMonitors() {
    auto chosen = choose();
    logChoice(chosen);
    return std::move(chosen.monitors);
}

ScreenRect desktopRect() {
    const auto monitors = attachedMonitors();
    if (!monitors || monitors->empty()) return {};
    // Starts from a real monitor and not from a zero rectangle, which would pull the origin into a
    // desktop that does not touch it. Monitors 1920x1080+0+0 and 1280x1024-1280+0 give left -1280,
    // top 0, right 1920, bottom 1080.
    ScreenRect out = monitors->front().bounds;
    for (const Monitor& m : *monitors) {
        out.left = std::min(out.left, m.bounds.left);
        out.top = std::min(out.top, m.bounds.top);
        out.right = std::max(out.right, m.bounds.right);
        out.bottom = std::max(out.bottom, m.bounds.bottom);
    }
    return out;
}

MonitorSource lastMonitorSource() {
    std::lock_guard lock(state.mutex);
    // Reflects the latest attachedMonitors or desktopRect call; setting or clearing a layout does
    // not change it by itself.
    return state.lastSource.value_or(MonitorSource::Default);
}

bool arrangeMonitors(std::span<const MonitorPlacement> placements) {
    std::lock_guard lock(state.mutex);
    // Lets a layout from WALL_MONITORS be rearranged even before the first query.
    readEnvironmentLayout();
    if (state.layoutOrigin == LayoutOrigin::None) {
        // Changing real outputs' modes from the wall program could leave an
        // operator with a dark screen; desktops here arrange outputs edge to edge.
        screensLog().info(
            "new arrangement of %zu monitors not applied: only a layout is rearranged",
            placements.size());
        return false;
    }
    // Matches by name and changes bounds only; names not in the layout are passed over, and order
    // and primary stay.
    for (const MonitorPlacement& p : placements) {
        auto it = std::find_if(state.layout.begin(), state.layout.end(),
                               [&](const Monitor& m) { return m.name == p.name; });
        if (it != state.layout.end()) it->bounds = p.bounds;
    }
    screensLog().info("layout rearranged: %zu monitors placed", placements.size());
    return true;
}

void setMonitorLayout(std::vector<Monitor> monitors) {
    keepOnePrimary(monitors);
    std::lock_guard lock(state.mutex);
    state.layout = std::move(monitors);
    state.layoutOrigin = LayoutOrigin::Code;
}

void clearMonitorLayout() {
    std::lock_guard lock(state.mutex);
    state.layout.clear();
    state.layoutOrigin = LayoutOrigin::None;
    // Makes the next query or arrangement read WALL_MONITORS again, which drops earlier
    // rearrangements.
    state.environmentRead = false;
}

}  // namespace platform
