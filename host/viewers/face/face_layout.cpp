// Stacking order, the split-join band, moves and the re-layout after the work
// area changed.
#include <algorithm>

#include "host/viewers/geometry/background.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/face/window_zorder.h"

namespace viewers {

void TWindowViewerFace::RefreshAllViewerZOrder() {
    for (TWindowViewer* v : List_WindowViewer_tm) v->SetZOrder_n32p(GetWindowZOrder(v));
}

void TWindowViewerFace::SortViewerZOrder(std::vector<TWindowViewer*>& list) {
    if (list.size() < 2) return;
    std::stable_sort(list.begin(), list.end(),
                     [](const TWindowViewer* a, const TWindowViewer* b) { return a->ZOrder_n32p() < b->ZOrder_n32p(); });
}

std::vector<TWindowViewer*> TWindowViewerFace::GetSubViewers(const std::vector<TWindowViewer*>& list,
                                                             uint64_t ParentID_u64i) {
    std::vector<TWindowViewer*> out;
    if (list.size() < 2) return out;
    for (TWindowViewer* v : list)
        if (v && v->ParentID_u64p() == ParentID_u64i) out.push_back(v);
    return out;
}

void TWindowViewerFace::ShowSubViewrsByZOrder(TWindowViewer* Viewer_ti) {
    if (!Viewer_ti) return;
    auto subs = GetSubViewers(List_WindowViewer_tm, Viewer_ti->ID_u64p());
    SortViewerZOrder(subs);
    for (TWindowViewer* s : subs) {
        s->raise();
        ShowSubViewrsByZOrder(s);
    }
}

void TWindowViewerFace::ShowAllViewerByZOrder() {
    auto all = List_WindowViewer_tm;
    SortViewerZOrder(all);
    for (TWindowViewer* v : all) {
        v->raise();
        ShowSubViewrsByZOrder(v);
    }
}

void TWindowViewerFace::Begin_SplitJoint() {
    BeginSplitJoin_b8m = true;
    for (TWindowViewer* v : visited()) v->SetLockDrag_b8p(true);
}

void TWindowViewerFace::End_SplitJoint() {
    for (TWindowViewer* v : visited()) v->SetLockDrag_b8p(false);
    BeginSplitJoin_b8m = false;
}

ESplitJoin TWindowViewerFace::Update_SplitJoint_Rect(TRect& DrawRect_rio) {
    std::vector<TRect> cells;
    for (TWindowViewer* v : visited())
        if (!v->ManualCreate_b8p()) cells.push_back(v->WindowRect_Split_rp());
    return splitJoinBand(cells, DrawRect_rio);
}

void TWindowViewerFace::MoveWindowViewer(TWindowViewer* viewer, const TRect& wallRect) {
    if (!viewer || !std::count(List_WindowViewer_tm.begin(), List_WindowViewer_tm.end(), viewer)) return;
    const TPoint at = background_.screenToWidget(viewer->parentWidget(), {wallRect.Left, wallRect.Top});
    const TRect r{at.X, at.Y, at.X + wallRect.Width(), at.Y + wallRect.Height()};
    if (r == viewer->BoundsRect()) return;
    viewer->SetBoundsRect_Prev(viewer->BoundsRect());
    viewer->SetBoundsRect(r);
    if (viewer->ManualCreate_b8p()) viewer->Refresh_BoundRect();
    else viewer->SetFloating_b8p(true);
    Sort_AllViewer();
    RefreshAllViewerZOrder();
    pushAllViewerInfo();
}

void TWindowViewerFace::VisibleSplitLine() {
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (!v->ManualCreate_b8p() && v->ViewerState_n32p() == kStateSplit && !v->Floating_b8p())
            v->SetViewerState_n32p(kStateSplit);
}

// Top-level viewers first, so that a parent has its new size before its
// sub-viewers are placed in it.
void TWindowViewerFace::ResetAllWindowViewer() {
    std::vector<TWindowViewer*> order = List_WindowViewer_tm;
    std::stable_partition(order.begin(), order.end(), [](const TWindowViewer* v) { return v->isTopLevel(); });
    for (TWindowViewer* v : order) {
        const TRect area = v->referenceArea();
        TRect split = pixelsRounded(v->FRect_Split_rp(), area);
        if (!v->ManualCreate_b8p() && v->isTopLevel()) {
            const TPoint a = background_.ClientToScreen({split.Left, split.Top});
            TRect screen{a.X, a.Y, a.X + split.Width(), a.Y + split.Height()};
            snapCellToMonitors(screen, {}, List_Monitor_tm);
            const TPoint c = background_.ScreenToClient({screen.Left, screen.Top});
            split = {c.X, c.Y, c.X + screen.Width(), c.Y + screen.Height()};
        }
        const TRect bounds = pixelsRounded(v->FRect_Bounds_rp(), area);
        v->SetWindowRect_Split_rp(split);
        if (v->ManualCreate_b8p()) v->SetBoundsRect(bounds);
        else v->SetViewerState_n32p(v->ViewerState_n32p());
    }
    Sort_AllViewer();
    RefreshAllViewerZOrder();
    pushAllViewerInfo();
}

void TWindowViewerFace::ResetWindowZOrder(TWindowViewer* v, int16_t ZOrder_n16i) {
    if (!v) return;
    const int16_t step = std::clamp<int16_t>(ZOrder_n16i, -2, 1);
    if (step == -2) {
        if (QWidget* below = siblingBelow(v)) v->stackUnder(below);
        else v->lower();
    } else if (step == -1) {
        v->lower();
    } else if (step == 0) {
        v->raise();
    } else {
        QWidget* above = siblingAbove(v);
        QWidget* twoAbove = above ? siblingAbove(above) : nullptr;
        if (twoAbove) v->stackUnder(twoAbove);
        else v->raise();
    }
    RefreshAllViewerZOrder();
    pushAllViewerInfo();
}

}  // namespace viewers
