// Making viewers: grid splits of a rectangle, joins of several viewers into
// one split, free viewers and viewers inside viewers.
#include <algorithm>

#include "host/viewers/geometry/background.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

namespace {

bool countsValid(int32_t rows, int32_t columns) { return splitCountsValid(rows, columns); }

TRect screenRectOf(const TBackground& bg, const TRect& client) {
    const TPoint a = bg.ClientToScreen({client.Left, client.Top});
    return {a.X, a.Y, a.X + client.Width(), a.Y + client.Height()};
}

TRect clientRectOf(const TBackground& bg, const TRect& screen) {
    const TPoint a = bg.ScreenToClient({screen.Left, screen.Top});
    return {a.X, a.Y, a.X + screen.Width(), a.Y + screen.Height()};
}

}  // namespace

bool TWindowViewerFace::overSplitLimit(size_t added) const { return overSplitLimit(List_WindowViewer_tm.size(), added); }

bool TWindowViewerFace::overSplitLimit(size_t kept, size_t added) const {
    const int32_t limit = context_.config.maxSplitCount();
    return limit > 0 && static_cast<size_t>(limit) < kept + added;
}

bool TWindowViewerFace::splitAllowed(const TRect& r, int32_t rows, int32_t columns, size_t kept) const {
    return r.Width() > 0 && r.Height() > 0 && countsValid(rows, columns) &&
           !overSplitLimit(kept, static_cast<size_t>(rows * columns) - 1);
}

void TWindowViewerFace::finishCreating() {
    ActiveWindowViewerCounts_n32m = static_cast<int32_t>(List_WindowViewer_tm.size());
    RefreshAllViewerZOrder();
    pushAllViewerInfo();
}

void TWindowViewerFace::SplitViewer(const TRect& Rect_ri, int32_t Row_n32i, int32_t Column_n32i,
                                    TWindowViewer* WindowViewer_ti) {
    if (!splitAllowed(Rect_ri, Row_n32i, Column_n32i, List_WindowViewer_tm.size())) return;
    ViewerListChanging_b8m = true;
    const auto cells = splitCells(screenRectOf(background_, Rect_ri), Row_n32i, Column_n32i, List_Monitor_tm);
    const int32_t color = viewerColor();
    for (size_t k = 0; k < cells.size(); ++k) {
        TWindowViewer* v = k == 0 && WindowViewer_ti ? WindowViewer_ti : newSplitViewer();
        v->SetWindowRect_Split_rp(clientRectOf(background_, cells[k]));
        v->ShowColor(color);
        v->SetViewerState_n32p(kStateSplit);  // bounds: the cell, over the gap with hidden split lines
        v->setEnabled(true);
        v->show();
        v->SetManualCreate_b8p(false);
        if (v != WindowViewer_ti) {
            v->SetIndex_n32p(static_cast<int32_t>(List_WindowViewer_tm.size()));
            List_WindowViewer_tm.push_back(v);
        }
        if (k == 0) ActiveViewer(v, true, -1);
    }
    Sort_AllViewer();
    ViewerListChanging_b8m = false;
    finishCreating();
}

void TWindowViewerFace::SplitViewer(TWindowViewer* WindowViewer_ti, int32_t Row_n32i, int32_t Column_n32i) {
    if (!WindowViewer_ti || WindowViewer_ti->ManualCreate_b8p()) return;
    SplitViewer(WindowViewer_ti->WindowRect_Split_rp(), Row_n32i, Column_n32i, WindowViewer_ti);
}

// The split is judged on the wall as the freeing would leave it, before
// anything is stopped or freed: a refused split leaves the wall as it was.
bool TWindowViewerFace::FreeAndSplit(const TRect& Rect_ri, int32_t Row_n32i, int32_t Column_n32i,
                                     bool FreeManualViewer_b8m) {
    const size_t kept = List_WindowViewer_tm.size() - viewersInRect(Rect_ri, FreeManualViewer_b8m).size();
    if (!splitAllowed(Rect_ri, Row_n32i, Column_n32i, kept)) return false;
    FreeViewersInRect(Rect_ri, FreeManualViewer_b8m);
    SplitViewer(Rect_ri, Row_n32i, Column_n32i, nullptr);
    return true;
}

void TWindowViewerFace::splitWholeBackground(int32_t rows, int32_t columns) {
    const TRect all = background_.clientRect();
    if (!splitAllowed(all, rows, columns, 0)) return;
    StopAllPreview();
    FreeAllViewers();
    SplitViewer(all, rows, columns, nullptr);
}

void TWindowViewerFace::SplitViewerByIndex(int32_t lt, int32_t rb, int32_t rows, int32_t columns) {
    if (!countsValid(rows, columns)) return;
    if (lt < 0 || rb < 0) {
        const TRect all = background_.clientRect();
        if (!splitAllowed(all, rows, columns, List_WindowViewer_tm.size() - viewersInRect(all, true).size())) return;
        StopAllPreview();
        FreeAndSplit(all, rows, columns, true);
        return;
    }
    TWindowViewer* a = GetWindowViewer(lt);
    TWindowViewer* b = GetWindowViewer(rb);
    if (!a || !b) return;
    if (a == b) return SplitViewer(a, rows, columns);
    const TRect joined{a->WindowRect_Split_rp().Left, a->WindowRect_Split_rp().Top, b->WindowRect_Split_rp().Right,
                       b->WindowRect_Split_rp().Bottom};
    FreeAndSplit(joined, rows, columns, true);
}

void TWindowViewerFace::SplitViewerByID(uint64_t lt, uint64_t rb, int32_t rows, int32_t columns) {
    if (!countsValid(rows, columns)) return;
    if (!isRealId(lt) || !isRealId(rb)) return SplitViewerByIndex(-1, -1, rows, columns);
    TWindowViewer* a = GetWindowViewerByID(lt);
    TWindowViewer* b = GetWindowViewerByID(rb);
    if (!a || !b) return;
    if (a == b) return SplitViewer(a, rows, columns);
    SplitViewerByIndex(a->Index_n32p(), b->Index_n32p(), rows, columns);
}

void TWindowViewerFace::Do_SplitWindow(bool InDesktop_b8i, int32_t rows, int32_t columns) {
    if (!countsValid(rows, columns)) return;
    callLink(context_.unwired, context_.links.writeDownUndo, "undo steps", "recording the wall for undo");
    if (InDesktop_b8i || List_WindowViewer_tm.empty()) return splitWholeBackground(rows, columns);
    SplitViewer(CurrentWindowViewer_tp(), rows, columns);
}

void TWindowViewerFace::Do_SplitOrJoinWindow(bool InDesktop_b8i, TWindowViewer* viewer, const TRect& DrawRect_ri,
                                             int32_t rows, int32_t columns, bool CanJoin_b8i) {
    if (callLink(context_.unwired, context_.links.caseCycling, "case cycler", "refusing splits while cases cycle",
                 false)) {
        callLink(context_.unwired, context_.links.refuseSplitWhileCycling, "host message box",
                 "telling the operator why the split was refused");
        return;
    }
    if (!countsValid(rows, columns)) return;
    callLink(context_.unwired, context_.links.writeDownUndo, "undo steps", "recording the wall for undo");
    if (InDesktop_b8i) return splitWholeBackground(rows, columns);
    if (CanJoin_b8i || !viewer) {
        FreeAndSplit(DrawRect_ri, rows, columns, false);
        return;
    }
    SplitViewer(viewer, rows, columns);
}

void TWindowViewerFace::Create_ManualViewer(const TRect& Rect_ri, int32_t rows, int32_t columns, bool SetActive_b8i) {
    if (!countsValid(rows, columns) || overSplitLimit(static_cast<size_t>(rows * columns) - 1)) return;
    {
        std::lock_guard lock(ManualCreate_CS_tm);
        const auto cells = splitCells(Rect_ri, rows, columns, {});
        for (size_t k = 0; k < cells.size(); ++k) {
            TWindowViewer* v = Create_ManualViewerUnlocked(kNoViewer, cells[k]);
            if (k == 0 && SetActive_b8i) ActiveViewer(v, true, -1);
        }
    }
    finishCreating();
}

TWindowViewer* TWindowViewerFace::Create_ManualViewer(uint64_t ViewerID_u64i, const TRect& Rect_ri,
                                                      bool SetActive_b8i) {
    if (overSplitLimit(1)) return nullptr;
    TWindowViewer* v;
    {
        std::lock_guard lock(ManualCreate_CS_tm);
        v = Create_ManualViewerUnlocked(ViewerID_u64i, Rect_ri);
        if (SetActive_b8i) ActiveViewer(v, true, -1);
    }
    finishCreating();
    return v;
}

TWindowViewer* TWindowViewerFace::Create_ManualViewerUnlocked(uint64_t id, const TRect& r) {
    auto* v = new TWindowViewer(context_, id, kNoViewer);
    adopt(v);
    v->SetManualCreate_b8p(true);
    v->SetWindowRect_Split_rp(r);
    v->SetBoundsRect(r);
    v->SetViewerState_Ex_n32p(kStateSplit);
    v->show();
    v->raise();
    v->SetIndex_n32p(static_cast<int32_t>(List_WindowViewer_tm.size()));
    List_WindowViewer_tm.push_back(v);
    return v;
}

TWindowViewer* TWindowViewerFace::Create_ViewerInViewer(TWindowViewer* parent, const TRect& Rect_ri,
                                                        bool SetActive_b8i) {
    if (!parent || overSplitLimit(1)) return nullptr;
    TWindowViewer* v;
    {
        std::lock_guard lock(ManualCreate_CS_tm);
        v = new TWindowViewer(context_, kNoViewer, parent->ID_u64p());
        adopt(v);
        v->SetParentViewer(parent, true);
        v->SetManualCreate_b8p(true);
        v->SetViewerState_Ex_n32p(kStateSplit);
        v->SetWindowRect_Split_rp(Rect_ri);
        v->SetBoundsRect(Rect_ri);
        v->show();
        v->raise();
        v->SetIndex_n32p(static_cast<int32_t>(List_WindowViewer_tm.size()));
        List_WindowViewer_tm.push_back(v);
        if (SetActive_b8i) ActiveViewer(v, true, -1);
    }
    finishCreating();
    return v;
}

}  // namespace viewers
