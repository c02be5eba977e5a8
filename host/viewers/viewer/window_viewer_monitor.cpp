// The place a viewer takes in the full-monitor state: the monitor under its
// centre, or with joint monitors a block of monitors around it.
#include <optional>

#include "host/viewers/geometry/background.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/viewer/window_viewer.h"

namespace viewers {

namespace {

TRect inset(const TRect& m) { return {m.Left + 1, m.Top + 1, m.Right - 2, m.Bottom - 2}; }

bool inside(const TRect& r, const TRect& area) {
    return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

std::optional<TRect> firstInside(std::initializer_list<TRect> tries, const TRect& area) {
    for (const TRect& r : tries)
        if (inside(r, area)) return r;
    return std::nullopt;
}

// A viewer that fills its monitors grows to a block two monitors wide and high.
TRect growTwoByTwo(const TRect& r, const TRect& a, const TRect& b, const TRect& area) {
    const auto grown = firstInside({{r.Left, r.Top, r.Right + b.Width(), r.Bottom + b.Height()},
                                    {r.Left - a.Width(), r.Top, r.Right, r.Bottom + b.Height()},
                                    {r.Left, r.Top - a.Height(), r.Right + b.Width(), r.Bottom},
                                    {r.Left - a.Width(), r.Top - a.Height(), r.Right, r.Bottom}},
                                   area);
    return grown.value_or(r);
}

// A row or a column of monitors grows by one monitor across it.
TRect growAcross(const TRect& r, const TRect& c, const TRect& area) {
    const bool wider = r.Width() > c.Width();
    const bool higher = r.Height() > c.Height();
    std::optional<TRect> grown;
    if (wider && !higher)
        grown = firstInside({{r.Left, r.Top, r.Right, r.Bottom + c.Height()},
                             {r.Left, r.Top - c.Height(), r.Right, r.Bottom}},
                            area);
    else if (higher && !wider)
        grown = firstInside({{r.Left, r.Top, r.Right + c.Width(), r.Bottom},
                             {r.Left - c.Width(), r.Top, r.Right, r.Bottom}},
                            area);
    return grown.value_or(r);
}

}  // namespace

void TWindowViewer::computeMonitorRect(const TRect& split) {
    const auto& monitors = context_.monitors;
    const TBackground& bg = context_.background;
    const QWidget* parent = parentWidget();
    auto screenOf = [&](TPoint p) { return bg.widgetToScreen(parent, p); };
    auto clientOf = [&](const TRect& r) {
        const TPoint a = bg.screenToWidget(parent, {r.Left, r.Top});
        return TRect{a.X, a.Y, a.X + r.Width(), a.Y + r.Height()};
    };
    const TRect* c = nearestMonitor(monitors, screenOf({(split.Left + split.Right) / 2, (split.Top + split.Bottom) / 2}));
    const TRect* a = nearestMonitor(monitors, screenOf({split.Left, split.Top}));
    // The bottom-right pixel, not the exclusive corner, which lies on the next monitor.
    const TRect* b = nearestMonitor(monitors, screenOf({split.Right - 1, split.Bottom - 1}));
    if (!c || !a || !b) {
        WindowRect_Monitor_rm = split;
        return;
    }
    WindowRect_Monitor_rm = clientOf(inset(*c));
    if (!context_.config.jointMonitor()) return;
    const TRect area = referenceArea();
    if (a == b) {
        if (WindowRect_Monitor_rm == split) WindowRect_Monitor_rm = growTwoByTwo(split, *a, *b, area);
        return;
    }
    const TRect ia = clientOf(inset(*a));
    const TRect ib = clientOf(inset(*b));
    const TRect joined{ia.Left, ia.Top, ib.Right, ib.Bottom};
    WindowRect_Monitor_rm = joined == split ? growTwoByTwo(joined, *a, *b, area) : growAcross(joined, *c, area);
}

}  // namespace viewers
