#include "host/viewers/cases/case_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/viewers/splits/split_grid.h"

namespace viewers {
namespace {

constexpr int32_t kTolerance = 2;

// A fraction stored from whole pixels multiplies back to a hair below them
// (1921 / 7680 x 7680 = 1920.9999...); that hair must not cost a pixel.
int32_t truncated(int32_t origin, int32_t size, double fraction) {
    const double exact = static_cast<double>(size) * fraction;
    const double v = std::trunc(exact + (exact >= 0 ? 1e-6 : -1e-6));
    if (!std::isfinite(v)) return origin;
    return origin + static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
}

bool near(int32_t a, int32_t b) { return std::abs(a - b) <= kTolerance; }

bool isTopLevelRecord(const RPreviewCaseViewer& r) { return !(r.ParentID_u64 != 0 && r.ParentID_u64 != ~0ULL); }

// Cells that were laid out on another wall line up with this wall's bezels.
void snapToMonitors(TRect& s, std::span<const TRect> monitors, TPoint offset) {
    if (const TRect* m = nearestMonitor(monitors, {s.Left + 3 + offset.X, s.Top + 3 + offset.Y})) {
        if (near(s.Left, m->Left)) s.Left = m->Left;
        if (near(s.Top, m->Top)) s.Top = m->Top;
    }
    if (const TRect* m = nearestMonitor(monitors, {s.Right - 3 + offset.X, s.Bottom - 3 + offset.Y})) {
        if (near(s.Right, m->Right)) s.Right = m->Right;
        if (near(s.Bottom, m->Bottom)) s.Bottom = m->Bottom;
    }
}

// A split cell leaves a one-pixel line to the neighbour on its left (and above).
void closeSeams(std::vector<RPreviewCaseViewer>& records, bool overLeft) {
    for (RPreviewCaseViewer& r : records) {
        if (!isTopLevelRecord(r) || r.ManualCreate_b8) continue;
        TRect& s = r.Rect_Split_r;
        for (const RPreviewCaseViewer& o : records) {
            if (&o == &r || o.ManualCreate_b8) continue;
            const TRect& q = o.Rect_Split_r;
            const bool beside = overLeft ? s.Top < q.Bottom && q.Top < s.Bottom && near(q.Right, s.Left)
                                         : s.Left < q.Right && q.Left < s.Right && near(q.Bottom, s.Top);
            if (!beside) continue;
            if (overLeft) s.Left = q.Right + 1;
            else s.Top = q.Bottom + 1;
            break;
        }
    }
}

}  // namespace

TRect caseRectToPixels(const RCoordinateRect& f, const TRect& c) {
    const int32_t w = c.Width(), h = c.Height();
    TRect r{truncated(c.Left, w, f.Left_f64), truncated(c.Top, h, f.Top_f64), truncated(c.Left, w, f.Right_f64),
            truncated(c.Top, h, f.Bottom_f64)};
    if (r.Left <= c.Left + kTolerance) r.Left = c.Left;
    if (r.Top <= c.Top + kTolerance) r.Top = c.Top;
    if (r.Right >= c.Right - kTolerance) r.Right = c.Right;
    if (r.Bottom >= c.Bottom - kTolerance) r.Bottom = c.Bottom;
    return r;
}

void dropUnlayableRecords(std::vector<RPreviewCaseViewer>& records, const TRect& client) {
    std::erase_if(records, [&](const RPreviewCaseViewer& r) {
        const TRect s = caseRectToPixels(r.FRect_Split_r, client);
        return s.Width() == 0 || s.Height() == 0;
    });
    auto hasRecord = [&](uint64_t id) {
        return std::any_of(records.begin(), records.end(), [&](const RPreviewCaseViewer& r) { return r.ID_u64 == id; });
    };
    // Removing an orphan can orphan its own children: repeat until none is left.
    for (size_t before = records.size() + 1; before != records.size();) {
        before = records.size();
        std::erase_if(records, [&](const RPreviewCaseViewer& r) { return !isTopLevelRecord(r) && !hasRecord(r.ParentID_u64); });
    }
}

void placeTopLevelRecords(std::vector<RPreviewCaseViewer>& records, const TRect& client,
                          std::span<const TRect> monitors, TPoint offset) {
    for (RPreviewCaseViewer& r : records) {
        if (!isTopLevelRecord(r)) continue;
        TRect s = caseRectToPixels(r.FRect_Split_r, client);
        if (!r.ManualCreate_b8) snapToMonitors(s, monitors, offset);
        r.Rect_Split_r = s;
        TRect b = caseRectToPixels(r.FRect_Bounds_r, client);
        if (near(b.Left, s.Left) && near(b.Top, s.Top) && near(b.Right, s.Right) && near(b.Bottom, s.Bottom)) b = s;
        r.Rect_Bounds_r = b;
    }
    closeSeams(records, true);
    closeSeams(records, false);
}

TRect subViewerRect(const RCoordinateRect& f, int32_t w, int32_t h) {
    return {truncated(0, w, f.Left_f64), truncated(0, h, f.Top_f64), truncated(0, w, f.Right_f64),
            truncated(0, h, f.Bottom_f64)};
}

TRect clampedToClient(TRect r, const TRect& c) {
    if (r.Left < c.Left + kTolerance) r.Left = c.Left;
    if (r.Top < c.Top + kTolerance) r.Top = c.Top;
    if (r.Right > c.Right - kTolerance) r.Right = c.Right;
    if (r.Bottom > c.Bottom - kTolerance) r.Bottom = c.Bottom;
    return r;
}

}  // namespace viewers
