#include "console/multi/mirror/window_viewer_face.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "common/base/message.h"
#include "console/multi/mirror/viewer_commands.h"
#include "host/viewers/geometry/coordinate_reach.h"
#include "host/viewers/viewer/rectangle_frame.h"
#include "host/viewers/viewer/size_rectangle_frame.h"

namespace console {

namespace {

constexpr uint64_t kAllOnes = ~0ULL;
constexpr int32_t kOrange = 33023;  // 0x00BBGGRR
constexpr size_t kRecordAt = kMessageHeadSize;
constexpr size_t kSecondRecordAt = kRecordAt + viewers::kWindowViwerInfoSize;

bool topLevelId(uint64_t id) { return id == 0 || id == kAllOnes; }

// Draws only the outlines the mirror gives it; everything else lets the wall
// picture and the mouse through.
class TSplitLinesPanel : public QWidget {
public:
    TSplitLinesPanel(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p);
    }

private:
    std::function<void(QPainter&)> paint_;
};

enum class EChain { Top, Parent, Missing, Loop };

// Where each record's parent chain leads among the records: the parent's
// position, or none (top-level, a parent not in the list, a chain that comes
// back on itself or runs longer than the list).
std::vector<std::pair<EChain, int>> resolveParents(const std::vector<viewers::RWindowViwerInfo>& infos) {
    const int n = static_cast<int>(infos.size());
    auto find = [&](uint64_t id) {
        for (int j = 0; j < n; ++j)
            if (infos[j].ID_u64 == id) return j;
        return -1;
    };
    std::vector<std::pair<EChain, int>> out(n, {EChain::Top, -1});
    for (int i = 0; i < n; ++i) {
        if (topLevelId(infos[i].ParentID_u64)) continue;
        const int parent = find(infos[i].ParentID_u64);
        if (parent < 0) {
            out[i] = {EChain::Missing, -1};
            continue;
        }
        int at = parent;
        bool reaches = false;
        for (int step = 0; step <= n && at != i; ++step) {
            if (topLevelId(infos[at].ParentID_u64)) {
                reaches = true;
                break;
            }
            const int up = find(infos[at].ParentID_u64);
            if (up < 0) {
                reaches = true;  // that ancestor lies on the panel
                break;
            }
            at = up;
        }
        out[i] = reaches ? std::pair{EChain::Parent, parent} : std::pair{EChain::Loop, -1};
    }
    return out;
}

}  // namespace

TWindowViewerFace::TWindowViewerFace(TMirrorLink& link, RMirrorSurroundings surroundings)
    : link_(link), s_(std::move(surroundings)) {}

TWindowViewerFace::~TWindowViewerFace() {
    FreeViewers();
    SplitJoinFrame_tm.reset();
    DrawRectFrame_tm.reset();
    CurrentViewerFrame_rm.reset();
    SizeableViewerFrame_tm.reset();
    delete SplitLines_Panel_tm.data();
}

void TWindowViewerFace::SetParent(QWidget* panel) {
    if (panel == Parent_tm) return;
    if (parentAlive_) parentAlive_->removeEventFilter(this);
    FreeViewers();
    SplitJoinFrame_tm.reset();
    DrawRectFrame_tm.reset();
    delete SplitLines_Panel_tm.data();
    Parent_tm = panel;
    parentAlive_ = panel;
    CurrentViewerNum_n32m = -1;
    if (!panel) {
        CurrentViewerFrame_rm.reset();
        SizeableViewerFrame_tm.reset();
        return;
    }
    SplitLines_Panel_tm = new TSplitLinesPanel(panel, [this](QPainter& p) { paintSplitLines(p); });
    SplitLines_Panel_tm->setGeometry(panel->rect());
    SplitLines_Panel_tm->hide();
    CurrentViewerFrame_rm = std::make_unique<viewers::TRectangleFrame>(panel, true);
    CurrentViewerFrame_rm->SetBorderWidth_u8p(2);
    CurrentViewerFrame_rm->SetColor_n32p(kOrange);
    CurrentViewerFrame_rm->SetEnabled_b8p(false);
    SizeableViewerFrame_tm = std::make_unique<viewers::TSizeRectangleFrame>();
    SizeableViewerFrame_tm->SetParent(panel);
    SizeableViewerFrame_tm->SetPatSize_u8p(16);
    SizeableViewerFrame_tm->SetEnabled_b8p(false);
    auto& f = *SizeableViewerFrame_tm;
    auto grip = [this](uint8_t kind) {
        return [this, kind](viewers::TSizeRectangleFrame&, int32_t dx, int32_t dy) { return HandleDrag(kind, dx, dy); };
    };
    f.OnDrag_Top_fm = grip(0);
    f.OnDrag_RightTop_fm = grip(1);
    f.OnDrag_Right_fm = grip(2);
    f.OnDrag_RightBottom_fm = grip(3);
    f.OnDrag_Bottom_fm = grip(4);
    f.OnDrag_LeftBottom_fm = grip(5);
    f.OnDrag_Left_fm = grip(6);
    f.OnDrag_LeftTop_fm = grip(7);
    f.OnDrag_MouseDown_fm = [this](viewers::TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t,
                                   int32_t) { HandleDrag_MouseDown(); };
    f.OnDrag_MouseUp_fm = [this](viewers::TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t,
                                 int32_t) { HandleDrag_MouseUp(); };
    panel->installEventFilter(this);
    connect(panel, &QObject::destroyed, this, [this, panel] {
        if (Parent_tm != panel) return;
        // Its children, the viewers and the frames' panels, went with it.
        List_WindowViewer_tm.clear();
        SplitJoin_BeginViewer_tm = SplitJoin_EndViewer_tm = DragingViewer_tm = nullptr;
        ViewerDrag_b8m = false;
        SplitJoinFrame_tm.reset();
        DrawRectFrame_tm.reset();
        CurrentViewerFrame_rm.reset();
        SizeableViewerFrame_tm.reset();
        Parent_tm = nullptr;
    });
    bindPicture(s_.playImage);
}

void TWindowViewerFace::SetSurroundings(RMirrorSurroundings s) {
    s_ = std::move(s);
    if (Parent_tm) bindPicture(s_.playImage);
}

void TWindowViewerFace::bindPicture(QWidget* picture) {
    if (boundPicture_) boundPicture_->removeEventFilter(this);
    boundPicture_ = picture;
    if (picture) {
        picture->installEventFilter(this);
        picture->setAcceptDrops(true);
    }
}

void TWindowViewerFace::Show() {
    shown_ = true;
    for (auto* v : List_WindowViewer_tm) v->show();
    if (SplitLines_Panel_tm) DrawSplitLines_SplitLinesPanel();
}

void TWindowViewerFace::Hide() {
    shown_ = false;
    for (auto* v : List_WindowViewer_tm) v->hide();
    if (SplitLines_Panel_tm) SplitLines_Panel_tm->hide();
    HideActiveViewerSign();
    if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->Hide();
}

void TWindowViewerFace::OnResize() {
    if (!Parent_tm) return;
    HideActiveViewerSign();
    if (SplitLines_Panel_tm) SplitLines_Panel_tm->setGeometry(Parent_tm->rect());
    for (auto* v : List_WindowViewer_tm)
        if (v->TopLevel() || !v->ParentViewer()) v->Resize();
    RefreshViewerBounds();
}

void TWindowViewerFace::FreeViewers() {
    if (SizeableViewerFrame_tm) {
        SizeableViewerFrame_tm->Hide();
        SizeableViewerFrame_tm->Data_pc = nullptr;
    }
    HideActiveViewerSign();
    End_SplitJoint();
    DragingViewer_tm = nullptr;
    ViewerDrag_b8m = false;
    auto list = std::move(List_WindowViewer_tm);
    List_WindowViewer_tm.clear();
    if (!parentAlive_) return;
    for (auto* v : list) v->SetParent(nullptr);
    for (auto* v : list) delete v;
    if (SplitLines_Panel_tm) SplitLines_Panel_tm->hide();
}

TWindowViewer* TWindowViewerFace::CurrentWindowViewer_tp() const {
    if (CurrentViewerNum_n32m < 0 || CurrentViewerNum_n32m >= static_cast<int32_t>(List_WindowViewer_tm.size()))
        return nullptr;
    return List_WindowViewer_tm[static_cast<size_t>(CurrentViewerNum_n32m)];
}

TWindowViewer* TWindowViewerFace::ViewerByID(uint64_t id) const {
    for (auto* v : List_WindowViewer_tm)
        if (v->ViwerInfoEx_prp() && v->ID_u64p() == id) return v;
    return nullptr;
}

TWindowViewer* TWindowViewerFace::newViewer() {
    auto* v = new TWindowViewer(Parent_tm, link_);
    v->setObjectName(QStringLiteral("MirroredViewer%1").arg(List_WindowViewer_tm.size()));
    v->setAcceptDrops(true);
    v->installEventFilter(this);
    return v;
}

bool TWindowViewerFace::usable(const viewers::RWindowViwerInfo& info) {
    return viewers::fractionsInReach(info.FRect_Bounds_r) && viewers::fractionsInReach(info.FRect_Split_r);
}


bool TWindowViewerFace::HandleHostMessage(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || !Parent_tm) return false;
    if (head->MainType_e8 == kMainQuery && head->SubType_e16 == viewers::kSubAllViewerInfo) {
        auto all = viewers::readAllViewerInfoMessage(message);
        if (!all) {
            log_.warn("viewer list of %zu bytes does not read whole: the mirror keeps its wall", message.size());
            return false;
        }
        for (const auto& e : all->viewers)
            if (!usable(e.info)) {
                log_.warn("viewer list with a rectangle out of reach: the mirror keeps its wall");
                return false;
            }
        CreateViewers(std::move(all->viewers));
        return true;
    }
    if (head->MainType_e8 != kMainCommand) return false;
    if (head->Head_r.Size_u32 != message.size()) {
        log_.warn("push %u of %zu bytes says %u: ignored", head->SubType_e16, message.size(), head->Head_r.Size_u32);
        return false;
    }
    switch (head->SubType_e16) {
        case 501: return applyActive(message);
        case 503:
        case 509:
        case 510: return applyRecordPush(message, false);
        case 540: return applyRecordPush(message, true);
        case 527: return applySwap(message);
        default: return false;
    }
}

bool TWindowViewerFace::applyActive(std::span<const uint8_t> message) {
    if (message.size() < kMessageHeadSize + 4) {
        log_.warn("active-viewer push of %zu bytes: ignored", message.size());
        return false;
    }
    common::ByteReader r(message.subspan(kMessageHeadSize));
    const int32_t index = r.i32();
    if (index < 0) {
        ActiveViewer(nullptr, false, false);
        return true;
    }
    if (index >= static_cast<int32_t>(List_WindowViewer_tm.size())) {
        log_.warn("active-viewer push names viewer %d of %zu: ignored", index, List_WindowViewer_tm.size());
        return false;
    }
    ActiveViewer(List_WindowViewer_tm[static_cast<size_t>(index)], false, false);
    return true;
}

namespace {
std::optional<viewers::RWindowViwerInfo> recordAt(std::span<const uint8_t> message, size_t at) {
    if (message.size() < at + viewers::kWindowViwerInfoSize) return std::nullopt;
    common::ByteReader r(message.subspan(at, viewers::kWindowViwerInfoSize));
    return viewers::readWindowViwerInfo(r);
}
}  // namespace

bool TWindowViewerFace::applyRecordPush(std::span<const uint8_t> message, bool byId) {
    const auto head = RMessageHead_Head::read(message);
    const auto info = recordAt(message, kRecordAt);
    if (!info || !usable(*info)) {
        log_.warn("push %u without a whole record in reach: ignored", head->SubType_e16);
        return false;
    }
    TWindowViewer* v = nullptr;
    if (byId) {
        v = ViewerByID(info->ID_u64);
    } else if (info->Index_n32 >= 0 && info->Index_n32 < static_cast<int32_t>(List_WindowViewer_tm.size())) {
        v = List_WindowViewer_tm[static_cast<size_t>(info->Index_n32)];
    }
    if (!v) {
        log_.warn("push %u names no mirrored viewer (index %d): ignored", head->SubType_e16, info->Index_n32);
        return false;
    }
    // A parent chain that comes back on itself names no place on the wall.
    std::vector<viewers::RWindowViwerInfo> infos;
    size_t at = 0;
    for (size_t i = 0; i < List_WindowViewer_tm.size(); ++i) {
        auto* w = List_WindowViewer_tm[i];
        if (w == v) at = i;
        infos.push_back(w == v ? *info : (w->ViwerInfoEx_prp() ? w->ViwerInfoEx_prp()->info
                                                                : viewers::RWindowViwerInfo{}));
    }
    const auto chains = resolveParents(infos);
    if (chains[at].first == EChain::Loop) {
        log_.warn("push %u puts viewer %llu under itself: ignored", head->SubType_e16,
                  static_cast<unsigned long long>(info->ID_u64));
        return false;
    }
    v->SetParent(chains[at].first == EChain::Parent ? List_WindowViewer_tm[static_cast<size_t>(chains[at].second)]
                                                    : Parent_tm);
    v->SetInfo(*info);
    RefreshViewerBounds();
    activateAfterPush(info->Active_b8 ? v : nullptr);
    return true;
}

bool TWindowViewerFace::applySwap(std::span<const uint8_t> message) {
    const auto first = recordAt(message, kRecordAt);
    const auto second = recordAt(message, kSecondRecordAt);
    if (!first || !second || !usable(*first) || !usable(*second)) {
        log_.warn("exchange push without two whole records in reach: ignored");
        return false;
    }
    TWindowViewer* a = ViewerByID(first->ID_u64);
    TWindowViewer* b = ViewerByID(second->ID_u64);
    if (!a || !b) return false;  // a viewer the mirror does not know
    a->SetInfo(*second);
    b->SetInfo(*first);
    RefreshViewerBounds();
    activateAfterPush(second->Active_b8 ? a : first->Active_b8 ? b : nullptr);
    return true;
}

void TWindowViewerFace::activateAfterPush(TWindowViewer* pushed) {
    if (pushed)
        ActiveViewer(pushed, true, false);
    else if (auto* current = CurrentWindowViewer_tp())
        ActiveViewer(current, true, false);
}

void TWindowViewerFace::CreateViewers(std::vector<viewers::ViewerInfoEntry> list) {
    if (!Parent_tm) return;
    const size_t n = list.size();
    // Viewers past the new count go: nothing may keep pointing at them.
    auto goes = [&](TWindowViewer* v) {
        const auto at = std::find(List_WindowViewer_tm.begin(), List_WindowViewer_tm.end(), v);
        return v && at != List_WindowViewer_tm.end() && static_cast<size_t>(at - List_WindowViewer_tm.begin()) >= n;
    };
    if (goes(SplitJoin_BeginViewer_tm) || goes(SplitJoin_EndViewer_tm)) End_SplitJoint();
    if (SizeableViewerFrame_tm && goes(static_cast<TWindowViewer*>(SizeableViewerFrame_tm->Data_pc))) {
        SizeableViewerFrame_tm->Hide();
        SizeableViewerFrame_tm->Data_pc = nullptr;
    }
    if (goes(DragingViewer_tm)) {
        DragingViewer_tm = nullptr;
        ViewerDrag_b8m = false;
    }
    while (List_WindowViewer_tm.size() < n) List_WindowViewer_tm.push_back(newViewer());
    while (List_WindowViewer_tm.size() > n) {
        TWindowViewer* last = List_WindowViewer_tm.back();
        List_WindowViewer_tm.pop_back();
        last->SetParent(nullptr);
        delete last;
    }
    std::vector<viewers::RWindowViwerInfo> infos;
    for (const auto& e : list) infos.push_back(e.info);
    const auto chains = resolveParents(infos);
    for (size_t i = 0; i < n; ++i) {
        TWindowViewer* v = List_WindowViewer_tm[i];
        const auto& c = chains[i];
        v->SetParent(c.first == EChain::Parent ? List_WindowViewer_tm[static_cast<size_t>(c.second)] : Parent_tm);
        if (c.first == EChain::Loop)
            log_.warn("viewer %llu has no top-level ancestor: shown as a top-level viewer",
                      static_cast<unsigned long long>(list[i].info.ID_u64));
        v->SetViwerInfoEx(list[i]);
        v->setVisible(shown_);
    }
    RefreshViewerBounds();
    TWindowViewer* active = nullptr;
    for (auto* v : List_WindowViewer_tm)
        if (v->Active_b8p()) active = v;
    if (active) ActiveViewer(active, true, false);
}


void TWindowViewerFace::RefreshViewerBounds() {
    auto splitTop = [](TWindowViewer* v) { return v->ViwerInfoEx_prp() && !v->ManualCreate_b8p() && v->TopLevel(); };
    for (auto* a : List_WindowViewer_tm) {
        if (!splitTop(a)) continue;
        for (auto* b : List_WindowViewer_tm) {
            if (b == a || !splitTop(b)) continue;
            const common::TRect A = a->WindowRect_Split_rp();
            common::TRect s = b->WindowRect_Split_rp();
            bool changed = false;
            if (A.Top - 1 <= s.Top && s.Top < A.Bottom - 2 && A.Right - 2 <= s.Left && s.Left <= A.Right &&
                s.Left != A.Right + 1) {
                s.Left = A.Right + 1;
                changed = true;
            }
            if (A.Left - 1 <= s.Left && s.Left < A.Right - 2 && A.Bottom - 2 <= s.Top && s.Top <= A.Bottom &&
                s.Top != A.Bottom + 1) {
                s.Top = A.Bottom + 1;
                changed = true;
            }
            if (!changed) continue;
            b->SetWindowRect_Split_rp(s);
            if (!b->Floating_b8p() && b->ViewerState_u8p() == 0 && b->BoundsRect() != s) b->SetBoundsRect(s);
        }
    }
    for (auto* v : List_WindowViewer_tm)
        if (v->TopLevel()) refreshSubViewerBounds(v);
    DrawSplitLines_SplitLinesPanel();
}

void TWindowViewerFace::refreshSubViewerBounds(TWindowViewer* parent) {
    for (auto* v : List_WindowViewer_tm) {
        if (v == parent || v->ParentViewer() != parent) continue;
        v->Resize();
        refreshSubViewerBounds(v);
    }
}

std::vector<TWindowViewer*> TWindowViewerFace::SortViewerZOrder(std::vector<TWindowViewer*> viewers) {
    // The first of equals wins; everything from 65535 up counts as equal.
    std::stable_sort(viewers.begin(), viewers.end(), [](TWindowViewer* a, TWindowViewer* b) {
        return std::min(a->ZOrder_n32p(), 65535) < std::min(b->ZOrder_n32p(), 65535);
    });
    return viewers;
}

namespace {
// Sub-viewers of parent in drawing order, then theirs.
void walkSubViewers(const std::vector<TWindowViewer*>& all, TWindowViewer* parent,
                    const std::function<void(TWindowViewer*, bool)>& visit, int depth = 0) {
    if (depth > static_cast<int>(all.size())) return;
    std::vector<TWindowViewer*> subs;
    for (auto* v : all)
        if (v != parent && v->ParentViewer() == parent) subs.push_back(v);
    for (auto* v : TWindowViewerFace::SortViewerZOrder(subs)) {
        visit(v, false);
        walkSubViewers(all, v, visit, depth + 1);
    }
}

// The drawing order of the split lines: top-level viewers by z-order with
// their sub-viewers after each; a full-wall viewer ends it. The flag says
// the outline lies on the viewer's exact bounds.
void walkDrawingOrder(const std::vector<TWindowViewer*>& all, const std::function<void(TWindowViewer*, bool)>& visit) {
    std::vector<TWindowViewer*> tops;
    for (auto* v : all)
        if (!v->ParentViewer()) tops.push_back(v);
    for (auto* v : TWindowViewerFace::SortViewerZOrder(tops)) {
        const bool fullWall = v->ViewerState_u8p() == 3;
        visit(v, fullWall);
        walkSubViewers(all, v, visit);
        if (fullWall) return;
    }
}
}  // namespace

void TWindowViewerFace::DrawSplitLines_SplitLinesPanel() {
    if (!SplitLines_Panel_tm) return;
    const bool shown = !s_.splitLinesShown || s_.splitLinesShown();
    if (!Parent_tm || List_WindowViewer_tm.empty() || !shown) {
        SplitLines_Panel_tm->hide();
        return;
    }
    SplitLines_Panel_tm->setGeometry(Parent_tm->rect());
    SplitLines_Panel_tm->show();
    SplitLines_Panel_tm->raise();
    walkDrawingOrder(List_WindowViewer_tm, [](TWindowViewer* v, bool) { v->raise(); });
    if (CurrentViewerFrame_rm && CurrentViewerFrame_rm->Visible_b8p()) CurrentViewerFrame_rm->BringToFront();
    if (SizeableViewerFrame_tm && SizeableViewerFrame_tm->Visible_b8p()) SizeableViewerFrame_tm->BringToFront();
    SplitLines_Panel_tm->update();
}

void TWindowViewerFace::paintSplitLines(QPainter& p) {
    p.setPen(QPen(QColor(0x00, 0x66, 0xCC), 1));  // the system's hot-light colour
    p.setBrush(Qt::NoBrush);
    walkDrawingOrder(List_WindowViewer_tm, [&](TWindowViewer* v, bool exact) {
        const common::TRect b = v->BoundsRect();
        if (exact)
            p.drawRect(QRect(b.Left, b.Top, b.Width() - 1, b.Height() - 1));
        else
            p.drawRect(QRect(b.Left - 1, b.Top - 1, b.Width() + 1, b.Height() + 1));
    });
}


void TWindowViewerFace::ActiveViewer(TWindowViewer* viewer, bool ReActive_b8, bool ToQDMX_b8) {
    if (!CurrentViewerFrame_rm) return;
    if (!viewer) {
        HideActiveViewerSign();
        if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->Hide();
        if (s_.showCurrentBounds) s_.showCurrentBounds(std::nullopt);
        return;
    }
    if (!ReActive_b8 && viewer == CurrentWindowViewer_tp()) return;
    CurrentViewerFrame_rm->SetBoundsRect_rp(viewer->BoundsRect());
    if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->SetBoundsRect_rp(viewer->BoundsRect());
    CurrentViewerNum_n32m = viewer->Index_n32p();
    ShowActiveViewerSign();
    if (s_.showCurrentBounds) s_.showCurrentBounds(viewer->BoundsRect_QDMX_rp());
    if (ToQDMX_b8) {
        auto c = TMirrorCommand::withLogin(501, true, loginId());
        c.w().u64(viewer->ID_u64p());
        send(c.take());
    }
}

void TWindowViewerFace::HideActiveViewerSign() {
    if (CurrentViewerFrame_rm) CurrentViewerFrame_rm->Hide();
}

void TWindowViewerFace::ShowActiveViewerSign() {
    if (!CurrentViewerFrame_rm) return;
    CurrentViewerFrame_rm->Show();
    CurrentViewerFrame_rm->BringToFront();
}


}  // namespace console
