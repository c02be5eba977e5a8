// The collection's life, its base state and its lookups.
#include <QThread>

#include <algorithm>

#include "common/base/message.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/geometry/monitor_info.h"
#include "host/viewers/viewer/viewer_colors.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/screens.h"

namespace viewers {

namespace {

std::vector<TRect> screenMonitors() {
    std::vector<TRect> out;
    if (const auto monitors = platform::attachedMonitors())
        for (const platform::Monitor& m : *monitors) out.push_back(toRect(m.bounds));
    return out;
}

}  // namespace

TWindowViewerFace::TWindowViewerFace(TBackground& background, ViewerConfig config, ViewerLinks links,
                                     Settings settings)
    : background_(background), context_(background),
      freeQueue_(std::make_shared<FreeViewerQueue>(settings.freeTiming)) {
    context_.config = std::move(config);
    context_.links = std::move(links);
    context_.rightButtonReleased = [this](TWindowViewer& v, TPoint screen) { onRightButtonReleased(v, screen); };
    context_.takeHdSlot = [this] { return AddHDCount(); };
    context_.hdSlotReturned = [this] { DecHDCount(); };
    context_.documentPlaying = [this](const std::u16string& file) { return FindWORDFilePlaying(file); };
    ViewerListChanging_b8m = true;
    Init_WindowViewers();
    ViewerListChanging_b8m = false;
    lastInfo_ = allViewerInfo();
    // The thread may only post: the windows are destroyed here, on the main thread.
    freeQueue_->setDueNotice([this] { QMetaObject::invokeMethod(this, [this] { destroyDue(); }, Qt::QueuedConnection); });
    new TThread_FreeViewer(freeQueue_);
}

TWindowViewerFace::~TWindowViewerFace() {
    freeQueue_->close();  // the thread ends on its own; nothing is posted after this
    for (TWindowViewer* v : freeQueue_->takeAll()) delete v;
    for (TWindowViewer* v : List_WindowViewer_tm) v->SetParentViewer(nullptr, true);
    for (TWindowViewer* v : List_WindowViewer_tm) delete v;
}

void TWindowViewerFace::Init_WindowViewers() {
    Enable_b8m = true;
    StopAlling_b8m = false;
    BeginSplitJoin_b8m = false;
    ActiveWindowViewerCounts_n32m = 0;
    CurrentViewerNum_n32m = -1;
    context_.monitors = screenMonitors();
    size_t count = context_.monitors.size();
    const int32_t limit = context_.config.maxMonitorCount();
    if (limit > 0 && static_cast<size_t>(limit) < count) count = static_cast<size_t>(limit);
    List_Monitor_tm.assign(context_.monitors.begin(), context_.monitors.begin() + static_cast<long>(count));
    for (size_t i = 0; i < count; ++i) {
        const TRect& m = List_Monitor_tm[i];
        TWindowViewer* v = newSplitViewer();
        TPoint at = background_.ScreenToClient({m.Left, m.Top});
        if (at.X > 0) ++at.X;
        if (at.Y > 0) ++at.Y;
        const TRect r{at.X, at.Y, at.X + m.Width(), at.Y + m.Height()};
        v->SetWindowRect_Split_rp(r);
        v->SetBoundsRect(r);
        v->SetViewerState_n32p(kStateSplit);
        v->show();
        v->SetIndex_n32p(static_cast<int32_t>(i));
        List_WindowViewer_tm.push_back(v);
    }
    ActiveWindowViewerCounts_n32m = static_cast<int32_t>(List_WindowViewer_tm.size());
    RefreshAllViewerZOrder();
}

TWindowViewer* TWindowViewerFace::newSplitViewer() {
    auto* v = new TWindowViewer(context_, kNoViewer, kNoViewer);
    adopt(v);
    return v;
}

void TWindowViewerFace::adopt(TWindowViewer* v) {
    callLink(context_.unwired, context_.links.bindViewerEvents, "viewer interaction",
             "the wall PC's mouse on the viewers", *v);
    v->setEnabled(Enable_b8m);
}

void TWindowViewerFace::SetEnable_b8p(bool Value) {
    Enable_b8m = Value;
    for (TWindowViewer* v : visited()) v->setEnabled(Value);
}

std::vector<TWindowViewer*> TWindowViewerFace::visited() const {
    const size_t n = std::min(List_WindowViewer_tm.size(), static_cast<size_t>(std::max(0, ActiveWindowViewerCounts_n32m)));
    std::vector<TWindowViewer*> out;
    for (size_t i = 0; i < n; ++i)
        if (List_WindowViewer_tm[i]) out.push_back(List_WindowViewer_tm[i]);
    return out;
}

TWindowViewer* TWindowViewerFace::GetWindowViewer(int32_t Index_n32i) {
    if (Index_n32i < 0 || Index_n32i >= ActiveWindowViewerCounts_n32m ||
        static_cast<size_t>(Index_n32i) >= List_WindowViewer_tm.size())
        return nullptr;
    return List_WindowViewer_tm[static_cast<size_t>(Index_n32i)];
}

TWindowViewer* TWindowViewerFace::GetWindowViewerByID(uint64_t ID_u64i) {
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (v && v->ID_u64p() == ID_u64i) return v;
    return nullptr;
}

TWindowViewer* TWindowViewerFace::liveViewer(int64_t address) const {
    // Compared as numbers: a stale or made-up address is never dereferenced.
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (reinterpret_cast<intptr_t>(v) == address) return v;
    return nullptr;
}

TWindowViewer* TWindowViewerFace::CurrentWindowViewer_tp() {
    if (CurrentViewerNum_n32m < 0 || static_cast<size_t>(CurrentViewerNum_n32m) >= List_WindowViewer_tm.size())
        return nullptr;
    return List_WindowViewer_tm[static_cast<size_t>(CurrentViewerNum_n32m)];
}

int32_t TWindowViewerFace::GetVideoWindowFullState(int32_t Index_n32i) {
    const TWindowViewer* v = GetWindowViewer(Index_n32i);
    return v ? v->ViewerState_n32p() : 0;
}

TRect TWindowViewerFace::clientBoundsOf(const TWindowViewer* v) const {
    const TRect b = v->BoundsRect();
    const QWidget* parent = v->parentWidget();
    const QWidget* panel = background_.GetParent();
    const QPoint at = parent == panel || !parent ? QPoint(b.Left, b.Top) : parent->mapTo(panel, QPoint(b.Left, b.Top));
    return {at.x(), at.y(), at.x() + b.Width(), at.y() + b.Height()};
}

TWindowViewer* TWindowViewerFace::Get_WindowViewer(TPoint Point_ri, bool Idle_b8i) {
    const TPoint p = background_.ScreenToClient(Point_ri);
    for (bool manual : {true, false})
        for (TWindowViewer* v : visited())
            if (v->ManualCreate_b8p() == manual && PtInRect(clientBoundsOf(v), p))
                return Idle_b8i && v->Playing_b8p() ? nullptr : v;
    return nullptr;
}

TWindowViewer* TWindowViewerFace::WindowViewerFromPoint(TPoint Point_ri) {
    for (TWindowViewer* v : visited())
        if (!v->ManualCreate_b8p() && PtInRect(v->BoundsRect(), Point_ri)) return v;
    return nullptr;
}

void TWindowViewerFace::GetViewerInViewers(TWindowViewer* BottomViewer_ti, std::vector<TWindowViewer*>& out) {
    if (!BottomViewer_ti) return;
    out.push_back(BottomViewer_ti);
    for (TWindowViewer* v : List_WindowViewer_tm)
        if (v && v != BottomViewer_ti && v->ParentID_u64p() == BottomViewer_ti->ID_u64p() &&
            std::find(out.begin(), out.end(), v) == out.end())
            GetViewerInViewers(v, out);
}

int32_t TWindowViewerFace::GetViewerCountInRect_NoParent(const TRect& Rect_ri, bool AndManualViewer_b8m) {
    int32_t n = 0;
    for (TWindowViewer* v : visited()) {
        if (!v->isTopLevel() || (v->ManualCreate_b8p() && !AndManualViewer_b8m)) continue;
        const TRect s = v->WindowRect_Split_rp();
        const TPoint corners[] = {{s.Left, s.Top}, {s.Right, s.Top}, {s.Left, s.Bottom}, {s.Right, s.Bottom}};
        if (std::any_of(std::begin(corners), std::end(corners), [&](TPoint c) { return PtInRect(Rect_ri, c); })) ++n;
    }
    return n;
}

void TWindowViewerFace::setState(TWindowViewer* v, int32_t state) {
    if (v) v->SetViewerState_n32p(state);
}

void TWindowViewerFace::Show() {
    const TRect r = background_.MaxBoundsRect_rp();
    background_.move(r.Left, r.Top);
    background_.show();
    if (TWindowViewer* v = ActivingViewer_tp()) ActiveViewer(v, true, -1);
}

void TWindowViewerFace::Hide() {
    background_.hide();
    callLink(context_.unwired, context_.links.activeViewerChanged, "active-viewer sign", "hiding the frames",
             static_cast<TWindowViewer*>(nullptr), false, int8_t{-1});
}

void TWindowViewerFace::StopPreview(int32_t index) {
    if (TWindowViewer* v = GetWindowViewer(index)) v->StopPlay(true);
}

void TWindowViewerFace::StopPreviewByID(uint64_t id) {
    if (id == 0) return;
    if (TWindowViewer* v = GetWindowViewerByID(id)) v->StopPlay(true);
}

void TWindowViewerFace::StopAllPreview() {
    StopAlling_b8m = true;
    for (TWindowViewer* v : visited()) v->StopPlay(true);
    StopAlling_b8m = false;
}

void TWindowViewerFace::OpenAllSound() {
    for (TWindowViewer* v : visited()) v->OpenSound();
}

void TWindowViewerFace::CloseAllSound() {
    for (TWindowViewer* v : visited()) v->CloseSound(true);
}

void TWindowViewerFace::Sort_ViewerList(std::vector<TWindowViewer*>& list) {
    std::vector<TWindowViewer*> split, manual;
    for (TWindowViewer* v : list)
        if (v) (v->ManualCreate_b8p() ? manual : split).push_back(v);
    std::stable_sort(split.begin(), split.end(), [](const TWindowViewer* a, const TWindowViewer* b) {
        const TRect ra = a->BoundsRect(), rb = b->BoundsRect();
        return ra.Top != rb.Top ? ra.Top < rb.Top : ra.Left < rb.Left;
    });
    list = std::move(split);
    list.insert(list.end(), manual.begin(), manual.end());
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetIndex_n32p(static_cast<int32_t>(i));
}

void TWindowViewerFace::Sort_AllViewer() {
    TWindowViewer* current = CurrentWindowViewer_tp();
    Sort_ViewerList(List_WindowViewer_tm);
    CurrentViewerNum_n32m = current ? current->Index_n32p() : -1;
}

void TWindowViewerFace::renumber() {
    for (size_t i = 0; i < List_WindowViewer_tm.size(); ++i)
        List_WindowViewer_tm[i]->SetIndex_n32p(static_cast<int32_t>(i));
}

int32_t TWindowViewerFace::viewerColor() {
    return callLink(context_.unwired, context_.links.viewerColor, "viewer colour", "the chosen viewer colour",
                    kSplitViewerColor);
}

void TWindowViewerFace::ActiveViewer(TWindowViewer* viewer, bool ShowSign_b8i, int8_t ControlerKind_n8i) {
    CurrentViewerNum_n32m = viewer ? viewer->Index_n32p() : -1;
    callLink(context_.unwired, context_.links.activeViewerChanged, "active-viewer sign",
             "marking the active viewer", viewer, ShowSign_b8i, ControlerKind_n8i);
    sendActiveViewerNotice(viewer, ControlerKind_n8i);
}

// Every activation, whatever asked for it (a console, the wall PC's mouse, a
// move or a case), so that the consoles' mirrors mark the same viewer. The
// sub-controller is not told of what it asked for itself (controller kind 0).
void TWindowViewerFace::sendActiveViewerNotice(const TWindowViewer* viewer, int8_t controllerKind) {
    const int32_t index = viewer ? viewer->Index_n32p() : -1;
    const uint64_t id = viewer ? viewer->ID_u64p() : 0;
    if (controllerKind != 0) {
        const auto m = activeViewerNotice(index, id, kComponentSubController);
        callLink(context_.unwired, context_.links.sendToQFW, "sub-controller link",
                 "the active viewer for the sub-controller", int32_t{-1}, std::span<const uint8_t>(m));
    }
    const auto m = activeViewerNotice(index, id, kComponentControlServer);
    callLink(context_.unwired, context_.links.sendToBXOG, "control-server link", "the active viewer for the consoles",
             int32_t{-1}, std::span<const uint8_t>(m));
}

void TWindowViewerFace::ActiveViewer(int32_t index, bool ShowSign_b8i, int8_t ControlerKind_n8i) {
    ActiveViewer(GetWindowViewer(index), ShowSign_b8i, ControlerKind_n8i);
}

TWindowViewer* TWindowViewerFace::ActivingViewer_tp() { return GetWindowViewer(CurrentViewerNum_n32m); }

void TWindowViewerFace::onRightButtonReleased(TWindowViewer&, TPoint screen) {
    if (BeginSplitJoin_b8m) return;
    if (OnShowPanel) {
        OnShowPanel(screen);
        return;
    }
    context_.unwired.note("operator panel", "showing the operator panel at the pointer");
}

}  // namespace viewers
