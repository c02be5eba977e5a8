// The sizing frame's grips: the frame follows the cursor, the viewer changes
// only on release, where split viewers snap to the grid.
#include <algorithm>
#include <vector>

#include "host/viewers/geometry/auto_align_edges.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/interaction/viewer_interaction.h"
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

namespace {

constexpr int32_t kMinWidth = 100, kMinHeight = 70;

// Grips count clockwise from the top, 0 to 7, so an edge moves with its own grip and the corner on
// either side: kind 1 (right top) moves Top and Right. Top also takes 7, where the count wraps
// round.
bool moves(uint8_t kind, EEdge edge) {
    switch (edge) {
    case EEdge::Top: return kind == 0 || kind == 1 || kind == 7;
    case EEdge::Right: return kind >= 1 && kind <= 3;
    case EEdge::Bottom: return kind >= 3 && kind <= 5;
    case EEdge::Left: return kind >= 5 && kind <= 7;
    }
    return false;
}

TRect offsetBy(const TRect& r, TPoint d) { return {r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y}; }

}  // namespace

// Data_pc is only compared here, not followed, so a viewer that has left the list gives nullptr
// instead of a stale pointer.
TWindowViewer* TViewerInteraction::sizedViewer() const {
    auto* v = static_cast<TWindowViewer*>(SizeableViewerFrame_tm.Data_pc);
    const auto& list = face_.WindowViewerList_tp();
    return std::find(list.begin(), list.end(), v) != list.end() ? v : nullptr;
}

// A viewer in a viewer stays inside its parent; the rest inside the background.
TRect TViewerInteraction::limitOf(const TWindowViewer& v) const {
    if (const TWindowViewer* parent = v.ParentViewer_tp()) return face_.clientBoundsOf(parent);
    return background_.clientRect();
}

bool TViewerInteraction::SizeFrameDrag(EFrameDrag kind, int32_t x, int32_t y) {
    FrameDragKind_u8m = kind;
    TWindowViewer* v = sizedViewer();
    if (!v) return true;
    const TRect limit = limitOf(*v);
    TRect r = CurrentViewerFrame_rm->BoundsRect_rp();
    // The minimum size is applied first and the limit last, so the limit wins where they conflict.
    // With Left 200, Right 400 and x 150, Left would be 350 but stops at 300, which keeps the
    // width at 100.
    if (moves(kind, EEdge::Left)) r.Left = std::max(std::min(r.Left + x, r.Right - kMinWidth), limit.Left);
    if (moves(kind, EEdge::Right)) r.Right = std::min(std::max(r.Right + x, r.Left + kMinWidth), limit.Right);
    if (moves(kind, EEdge::Top)) r.Top = std::max(std::min(r.Top + y, r.Bottom - kMinHeight), limit.Top);
    if (moves(kind, EEdge::Bottom)) r.Bottom = std::min(std::max(r.Bottom + y, r.Top + kMinHeight), limit.Bottom);
    if (!v->ManualCreate_b8p()) v->SetFloating_b8p(true);
    CurrentViewerFrame_rm->SetBoundsRect_rp(r);
    SizeableViewerFrame_tm.SetBoundsRect_rp(r);
    return true;
}

void TViewerInteraction::SizeFrameDrag_MouseDown() {
    TWindowViewer* v = sizedViewer();
    if (v && v != face_.ActivingViewer_tp()) face_.ActiveViewer(v, true, -1);
    CurrentViewerFrame_rm->BringToFront();
    SizeableViewerFrame_tm.BringToFront();
    SizeableViewerFrame_tm.SetSizing_b8p(true);
}

// Only split viewers snap, and only onto split viewers' cells: free viewers
// are placed where the operator leaves them.
TRect TViewerInteraction::snapped(const TWindowViewer& v, TRect r) const {
    if (v.ManualCreate_b8p() || !face_.context().config.autoAlign()) return r;
    std::vector<TRect> cells;
    for (const TWindowViewer* w : face_.WindowViewerList_tp())
        if (!w->ManualCreate_b8p()) cells.push_back(w->WindowRect_Split_rp());
    const TRect desk = background_.MaxBoundsRect_rp();
    // A negative answer leaves the edge where the drag put it.
    const auto take = [](int32_t& edge, int32_t to) {
        if (to >= 0) edge = to;
    };
    // In the order the grip names its edges; each edge sees the ones before it.
    const uint8_t k = FrameDragKind_u8m;
    if (moves(k, EEdge::Top) && k != kDragLeftTop) take(r.Top, AutoAlign_GetTop(cells, r, desk.Height()));
    if (moves(k, EEdge::Left)) take(r.Left, AutoAlign_GetLeft(cells, r, desk.Width()));
    // The left-top grip takes Top only now, so that its search works on the rectangle with Left
    // already snapped.
    if (k == kDragLeftTop) take(r.Top, AutoAlign_GetTop(cells, r, desk.Height()));
    if (moves(k, EEdge::Right)) take(r.Right, AutoAlign_GetRight(cells, r, desk.Width()));
    if (moves(k, EEdge::Bottom)) take(r.Bottom, AutoAlign_GetBottom(cells, r, desk.Height()));
    return r;
}

void TViewerInteraction::SizeFrameDrag_MouseUp() {
    SizeableViewerFrame_tm.SetSizing_b8p(false);
    TWindowViewer* v = sizedViewer();
    if (!v) return;
    const TWindowViewer* parent = v->ParentViewer_tp();
    const TRect origin = parent ? face_.clientBoundsOf(parent) : TRect{};
    // The frame lies in background coordinates, while a child viewer's bounds count from its
    // parent: with the parent's Left at 300, a frame Left of 350 becomes 50. Without a parent the
    // origin is zero and nothing shifts.
    TRect r = offsetBy(SizeableViewerFrame_tm.BoundsRect_rp(), {-origin.Left, -origin.Top});
    if (r == v->BoundsRect()) return;
    // Written after the equality test and before the viewer's bounds change, so a release that
    // changed nothing adds no undo point.
    callLink(face_.context().unwired, face_.context().links.writeDownUndo, "undo point", "undoing a resize");
    r = snapped(*v, r);
    SizeableViewerFrame_tm.SetBoundsRect_rp(offsetBy(r, {origin.Left, origin.Top}));
    // The viewer is set one pixel inside the frame on each side: {50, 40, 250, 160} gives {51, 41,
    // 249, 159}.
    v->SetBoundsRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
}

}  // namespace viewers
