// Freeing viewers: out of the list at once, hidden and stopped, destroyed on
// the main thread once the deferred-free thread says they are old enough.
#include <QThread>

#include <algorithm>

#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

namespace {

constexpr int32_t kOverlapInset = 5;

bool contains(const std::vector<TWindowViewer*>& list, const TWindowViewer* v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// One rectangle's corner, moved 5 px inwards, lies in the other.
bool overlapsForFreeing(const TRect& s, const TRect& q) {
    auto cornerIn = [](const TRect& a, const TRect& b) {
        const int32_t d = kOverlapInset;
        const TPoint corners[] = {{a.Left + d, a.Top + d},
                                  {a.Right - d, a.Bottom - d},
                                  {a.Right - d, a.Top + d},
                                  {a.Left + d, a.Bottom - d}};
        return std::any_of(std::begin(corners), std::end(corners), [&](TPoint c) { return PtInRect(b, c); });
    };
    return cornerIn(s, q) || cornerIn(q, s);
}

}  // namespace

void TWindowViewerFace::queueForFreeing(TWindowViewer* v) {
    v->StopPlay(true);
    v->SetFreeing_b8p(true);
    v->SetManualCreate_b8p(false);
    v->hide();
    v->setEnabled(false);
    v->TimeCount_n32c = 0;
    freeQueue_->add(v);
}

void TWindowViewerFace::replaceList(std::vector<TWindowViewer*> kept, TWindowViewer* current) {
    Sort_ViewerList(kept);
    List_WindowViewer_tm = std::move(kept);
    renumber();
    if (current && contains(List_WindowViewer_tm, current)) CurrentViewerNum_n32m = current->Index_n32p();
    else if (current || CurrentViewerNum_n32m >= 0) ActiveViewer(List_WindowViewer_tm.empty() ? nullptr : List_WindowViewer_tm[0], true, -1);
}

void TWindowViewerFace::FreeViewer(TWindowViewer* WindowViewer_ti) {
    if (!WindowViewer_ti || !contains(List_WindowViewer_tm, WindowViewer_ti)) return;
    std::vector<TWindowViewer*> taken;
    GetViewerInViewers(WindowViewer_ti, taken);
    for (TWindowViewer* v : taken) {
        v->SetParentViewer(nullptr, true);
        v->hide();
    }
    TWindowViewer* current = CurrentWindowViewer_tp();
    std::vector<TWindowViewer*> kept;
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (!contains(taken, v)) kept.push_back(v);
    replaceList(std::move(kept), contains(taken, current) ? nullptr : current);
    for (TWindowViewer* v : taken) queueForFreeing(v);
    pushAllViewerInfo();
}

std::vector<TWindowViewer*> TWindowViewerFace::viewersInRect(const TRect& Rect_ri, bool FreeManualViewer_b8m) {
    std::vector<TWindowViewer*> taken;
    for (TWindowViewer* v : List_WindowViewer_tm) {
        if (contains(taken, v) || (v->ManualCreate_b8p() && !FreeManualViewer_b8m)) continue;
        if (!overlapsForFreeing(v->WindowRect_Split_rp(), Rect_ri)) continue;
        // With its sub-viewers at every depth: a destroyed window takes its
        // child windows along, and those must not stay in the list.
        std::vector<TWindowViewer*> family;
        GetViewerInViewers(v, family);
        for (TWindowViewer* f : family)
            if (!contains(taken, f)) taken.push_back(f);
    }
    return taken;
}

void TWindowViewerFace::FreeViewersInRect(const TRect& Rect_ri, bool FreeManualViewer_b8m) {
    const std::vector<TWindowViewer*> taken = viewersInRect(Rect_ri, FreeManualViewer_b8m);
    if (taken.empty()) return;
    TWindowViewer* current = CurrentWindowViewer_tp();
    std::vector<TWindowViewer*> kept;
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (!contains(taken, v)) kept.push_back(v);
    replaceList(std::move(kept), contains(taken, current) ? nullptr : current);
    for (TWindowViewer* v : taken) {
        v->SetParentViewer(nullptr, true);
        queueForFreeing(v);
    }
    pushAllViewerInfo();
}

void TWindowViewerFace::FreeAllViewers() {
    if (List_WindowViewer_tm.empty()) return;
    ActiveViewer(nullptr, true, -1);
    std::vector<TWindowViewer*> all;
    all.swap(List_WindowViewer_tm);
    for (TWindowViewer* v : all) v->SetParentViewer(nullptr, true);
    for (TWindowViewer* v : all) queueForFreeing(v);
    pushAllViewerInfo();
}

void TWindowViewerFace::destroyDue() {
    for (TWindowViewer* v : freeQueue_->takeDue()) {
        if (QThread::currentThread() != thread()) ++destroyedOffMain_;
        delete v;
        ++destroyed_;
    }
}

}  // namespace viewers
