// The size cycle of a double-click and the exchange of two split viewers.
#include <algorithm>

#include "common/base/message.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/face/window_zorder.h"

namespace viewers {

namespace {

constexpr uint16_t kSubSwitchViewer = 527;

int32_t nextState(int32_t state, const ViewerConfig& config) {
    if (!config.jointMonitor()) return state == kStateSplit ? kStateFullMonitor : kStateSplit;
    if (config.zoomKind() != 0) return state == kStateSplit ? kStateFullWall : kStateSplit;
    if (state == kStateSplit) return kStateFullMonitor;
    return state == kStateFullMonitor ? kStateFullWall : kStateSplit;
}

}  // namespace

void TWindowViewerFace::Do_ViewerDblClick(TWindowViewer* v, bool ToRCC_b8i) {
    if (!v) return;
    while (v->ParentViewer_tp()) v = v->ParentViewer_tp();
    const int32_t before = v->ViewerState_n32p();
    if (!v->ManualCreate_b8p() && (v->Floating_b8p() || v->Draged())) {
        v->SetBoundsRect_Prev(v->BoundsRect());
        FullToSplit(v);
        v->SetFloating_b8p(false);
    } else {
        const int32_t state = nextState(before, context_.config);
        setState(v, state);
        // A grown viewer covers its neighbours; its old place among them is
        // kept in OldZOrder_n32c (and the last-read z-orders are left as they
        // were, so that the way back finds the same neighbour).
        if (state != kStateSplit) v->raise();
    }
    if (before == kStateFullWall) {
        TWindowViewer* next = nullptr;
        for (TWindowViewer* w : List_WindowViewer_tm)
            if (w != v && w->ZOrder_n32p() > v->OldZOrder_n32c && (!next || w->ZOrder_n32p() < next->ZOrder_n32p()))
                next = w;
        if (next) InsertWindowAfter(v, next);
        v->OldZOrder_n32c = -1;
    }
    if (v == ActivingViewer_tp()) ActiveViewer(v, true, -1);
    Do_AllViewerInfo_ToBXOG();
    if (ToRCC_b8i) Do_AllViewerInfo_ToQFW();
}

std::optional<RWindowViwerInfo> TWindowViewerFace::viewerInfoOf(const TWindowViewer* viewer) {
    const auto it = std::find(List_WindowViewer_tm.begin(), List_WindowViewer_tm.end(), viewer);
    if (it == List_WindowViewer_tm.end()) return std::nullopt;
    return allViewerInfo().viewers[static_cast<size_t>(it - List_WindowViewer_tm.begin())].info;
}

void TWindowViewerFace::SwitchWindowViewer(TWindowViewer* a, TWindowViewer* b) {
    if (!a || !b || a == b || a->ManualCreate_b8p() || b->ManualCreate_b8p()) return;
    auto& list = List_WindowViewer_tm;
    if (std::find(list.begin(), list.end(), a) == list.end() || std::find(list.begin(), list.end(), b) == list.end())
        return;
    const int32_t ia = a->Index_n32p(), ib = b->Index_n32p();
    const TRect ca = a->WindowRect_Split_rp(), cb = b->WindowRect_Split_rp();
    a->SetIndex_n32p(ib);
    b->SetIndex_n32p(ia);
    for (auto [v, cell] : {std::pair{a, cb}, std::pair{b, ca}}) {
        v->SetWindowRect_Split_rp(cell);
        v->SetMoving_b8p(false);
        v->SetFloating_b8p(false);  // it sits in a cell again
        v->SetViewerState_n32p(kStateSplit);
    }
    const auto inRange = [&](int32_t i) {
        return i >= 0 && i < ActiveWindowViewerCounts_n32m && static_cast<size_t>(i) < list.size();
    };
    if (inRange(ia) && inRange(ib)) std::swap(list[static_cast<size_t>(ia)], list[static_cast<size_t>(ib)]);
    const auto infoA = viewerInfoOf(a), infoB = viewerInfoOf(b);
    common::ByteWriter w;
    makeHead(kMainCommand, kSubSwitchViewer, kComponentHost, kComponentSubController,
             static_cast<uint32_t>(kMessageHeadSize + 2 * kWindowViwerInfoSize))
        .writeTo(w);
    writeWindowViwerInfo(w, *infoA);
    writeWindowViwerInfo(w, *infoB);
    auto m = w.take();
    callLink(context_.unwired, context_.links.sendToQFW, "sub-controller link", "the exchange of two viewers",
             int32_t{-1}, std::span<const uint8_t>(m));
    m[16] = static_cast<uint8_t>(kComponentControlServer & 0xFF);
    m[17] = static_cast<uint8_t>(kComponentControlServer >> 8);
    callLink(context_.unwired, context_.links.sendToBXOG, "control-server link", "the exchange of two viewers",
             int32_t{-1}, std::span<const uint8_t>(m));
    pushAllViewerInfo();
}

void TWindowViewerFace::SwitchWindowViewer(uint64_t a, uint64_t b) {
    if (a == b || !isRealId(a) || !isRealId(b)) return;
    SwitchWindowViewer(GetWindowViewerByID(a), GetWindowViewerByID(b));
}

}  // namespace viewers
