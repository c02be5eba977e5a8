/*
 * Divides a rectangle into rows and columns of cells, pulling inner edges onto nearby monitor
 * edges. splitCells computes and snaps each cell on its own, row by row, the order in which
 * alignRowsAndColumns indexes them. That last pass is needed because cells snapped separately may
 * disagree about a shared border.
 */
#include "host/viewers/splits/split_grid.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace viewers {

namespace {

// Right and Bottom lie outside the monitor, so a point inside gives 0, and X 1930 beside a monitor
// ending at 1920 is 11 away, not 10. The 64-bit type gives the squares room.
int64_t distanceSquared(const TRect& m, TPoint p) {
    const int64_t dx = p.X < m.Left ? m.Left - p.X : (p.X >= m.Right ? p.X - (m.Right - 1) : 0);
    const int64_t dy = p.Y < m.Top ? m.Top - p.Y : (p.Y >= m.Bottom ? p.Y - (m.Bottom - 1) : 0);
    return dx * dx + dy * dy;
}

// Cell edges as the original computed them: a single-precision step, sums in
// extended precision, truncated toward zero.
int32_t edge(int32_t origin, long double index, float step, float extra = 0) {
    return static_cast<int32_t>(std::trunc(static_cast<long double>(origin) + index * step + extra));
}

}  // namespace

void snapCellToMonitors(TRect& c, const TRect& r, std::span<const TRect> monitors) {
    auto near = [](int32_t a, int32_t b) { return std::abs(a - b) <= kMonitorSnapPx; };
    // The point is taken 3 pixels inside the corner, so a cell starting on the border of two
    // monitors finds the one it extends over. Edges shared with r are not moved.
    if (const TRect* m = nearestMonitor(monitors, {c.Left + 3, c.Top + 3})) {
        if (c.Left != r.Left && near(c.Left, m->Left)) c.Left = m->Left;
        if (c.Top != r.Top && near(c.Top, m->Top)) c.Top = m->Top;
    }
    if (const TRect* m = nearestMonitor(monitors, {c.Right - 3, c.Bottom - 3})) {
        if (c.Right != r.Right && near(c.Right, m->Right)) c.Right = m->Right;
        if (c.Bottom != r.Bottom && near(c.Bottom, m->Bottom)) c.Bottom = m->Bottom;
    }
}

namespace {

void alignRowsAndColumns(std::vector<TRect>& cells, int rows, int columns) {
    auto at = [&](int i, int j) -> TRect& { return cells[static_cast<size_t>(i * columns + j)]; };
    for (int i = 0; i < rows; ++i)
        for (int j = 1; j < columns; ++j) {
            at(i, j).Top = at(i, 0).Top;
            at(i, j).Bottom = at(i, 0).Bottom;
        }
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < columns; ++j) at(i + 1, j).Top = at(i, j).Bottom;
    for (int j = 0; j < columns; ++j)
        for (int i = 1; i < rows; ++i) {
            at(i, j).Left = at(0, j).Left;
            at(i, j).Right = at(0, j).Right;
        }
    for (int j = 0; j + 1 < columns; ++j)
        for (int i = 0; i < rows; ++i) at(i, j + 1).Left = at(0, j).Right;
    // Comes last because the passes above copy edges: columns 0-333 and 333-666 become 0-333 and
    // 334-666, while Right and Bottom stay.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            if (j > 0) ++at(i, j).Left;
            if (i > 0) ++at(i, j).Top;
        }
}

}  // namespace

const TRect* nearestMonitor(std::span<const TRect> monitors, TPoint p) {
    const TRect* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const TRect& m : monitors) {
        const int64_t d = distanceSquared(m, p);
        // Strictly less, so the first of equally near monitors wins; an empty span leaves nullptr.
        if (d < bestDistance) {
            best = &m;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<TRect> splitCells(const TRect& r, int rows, int columns, std::span<const TRect> monitors) {
    if (r.Width() <= 0 || r.Height() <= 0 || rows < 1 || rows > kMaxSplit || columns < 1 || columns > kMaxSplit)
        return {};
    const float w = static_cast<float>(r.Width()) / static_cast<float>(columns);
    const float h = static_cast<float>(r.Height()) / static_cast<float>(rows);
    std::vector<TRect> cells;
    cells.reserve(static_cast<size_t>(rows * columns));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The last column and row take r's own edge, so truncation loses nothing there: 1000
            // pixels in three columns give 0-333, 333-666 and 666-1000.
            TRect c{edge(r.Left, j, w), edge(r.Top, i, h), j == columns - 1 ? r.Right : edge(r.Left, j, w, w),
                    i == rows - 1 ? r.Bottom : edge(r.Top, i, h, h)};
            if (!monitors.empty()) snapCellToMonitors(c, r, monitors);
            cells.push_back(c);
        }
    alignRowsAndColumns(cells, rows, columns);
    return cells;
}

}  // namespace viewers
