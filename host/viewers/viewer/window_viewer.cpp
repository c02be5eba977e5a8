/*
 * Keeps a viewer's rectangles, parent links, display state and cycle membership in step while it
 * is moved, resized, reparented or switched between split, monitor and wall size. Places are held
 * in pixels and as fractions of referenceArea(), so that sub-viewers can be laid out again when
 * their parent changes size. A state change picks a rectangle and applies it through
 * SetBoundsRect; the resize that follows reaches resizeEvent, which lays out the sub-viewers in
 * turn. Parent and sub-viewer hold raw pointers to each other, so both sides must be unlinked
 * together.
 */
#include "host/viewers/viewer/window_viewer.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "common/base/arithmetic_function.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/splits/split_grid.h"
#include "host/viewers/viewer/viewer_colors.h"
#include "host/viewers/face/window_zorder.h"

namespace viewers {

namespace {

TRect shrunk(const TRect& r, int32_t by) { return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }

}  // namespace

// The widget starts on the background's panel even when a parent id is given: the id is only
// recorded, and ParentViewer_tm stays null until SetParentViewer links the two.
TWindowViewer::TWindowViewer(ViewerContext& context, uint64_t ID_u64i, uint64_t ParentID_u64i)
    : TViewerPanel(context.background.GetParent()), context_(context), ParentID_u64m(ParentID_u64i),
      ID_u64m(isRealId(ID_u64i) ? ID_u64i : TArithmeticFunction::CreateID()) {
    // Stored as a TWindowViewer pointer, so whoever reads these void pointers must cast back to
    // exactly that type.
    Data = this;
    DataEx = this;
    setPanelColor(kSplitViewerColor);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(28);
    setFont(f);
    setGeometry(0, 0, 0, 0);
    PlayContext_rm.reset();
    bindPanelEvents();
    raise();
}

TWindowViewer::~TWindowViewer() {
    StopPlay(true);
    if (ParentViewer_tm) ParentViewer_tm->Remove_SubViewer(this);
    // Sub-viewers are Qt children as well and are deleted by the QWidget base destructor, when
    // this list no longer exists. Clearing their parent pointer keeps their destructors from
    // calling Remove_SubViewer on it.
    for (TWindowViewer* sub : List_SubViewer_tm)
        if (sub->ParentViewer_tm == this) sub->ParentViewer_tm = nullptr;
}

// A parent id of all ones means "leave it as it is", while 0 does replace the old one.
void TWindowViewer::ResetID(uint64_t ID_u64i, uint64_t ParentID_u64i) {
    if (content_) content_->resetViewerId(ID_u64i);
    ID_u64m = ID_u64i;
    if (ParentID_u64i != ~0ULL) ParentID_u64m = ParentID_u64i;
}

// Moves the viewer to another parent, or back to the background for null. The pixel rectangle
// keeps its numbers, so it then counts from the new parent's corner.
void TWindowViewer::SetParentViewer(TWindowViewer* ParentViewer_ti, bool ToFree_b8i) {
    if (ParentViewer_ti == ParentViewer_tm) return;
    if (ParentViewer_tm) ParentViewer_tm->Remove_SubViewer(this);
    ParentViewer_tm = nullptr;
    ParentID_u64m = 0;
    // Read before setParent hides the widget. isVisibleTo gives the viewer's own wish to be shown,
    // even while the parent itself is hidden.
    const bool shown = isVisibleTo(parentWidget());
    const TRect bounds = BoundsRect();
    if (ParentViewer_ti) {
        // Colours alternate with depth, so a viewer stands out from the one it lies in.
        setPanelColor(ParentViewer_ti->panelColor() == kNestedViewerColor ? kFreeViewerColor : kNestedViewerColor);
        ParentViewer_tm = ParentViewer_ti;
        setParent(ParentViewer_ti);
        // Must come before Add_SubViewer, which turns away a viewer whose parent id is not its
        // own.
        ParentID_u64m = ParentViewer_ti->ID_u64m;
        FRect_Bounds_rm = fractionsOf(bounds, ParentViewer_ti->clientRect());
        ParentViewer_ti->Add_SubViewer(this);
    } else {
        setParent(context_.background.GetParent());
        if (ToFree_b8i) ParentID_u64m = kFreeingParent;
    }
    // Qt hides a widget that changes its parent.
    setGeometryOf(bounds);
    setVisible(shown);
}

void TWindowViewer::Add_SubViewer(TWindowViewer* Viewer_ti) {
    if (!Viewer_ti || Viewer_ti->ParentID_u64m != ID_u64m) return;
    if (std::find(List_SubViewer_tm.begin(), List_SubViewer_tm.end(), Viewer_ti) == List_SubViewer_tm.end())
        List_SubViewer_tm.push_back(Viewer_ti);
}

void TWindowViewer::Remove_SubViewer(TWindowViewer* Viewer_ti) {
    const auto it = std::find(List_SubViewer_tm.begin(), List_SubViewer_tm.end(), Viewer_ti);
    if (it != List_SubViewer_tm.end()) List_SubViewer_tm.erase(it);
}

TRect TWindowViewer::BoundsRect() const {
    const QRect g = geometry();
    // Right and bottom are computed because QRect::right() is inclusive: x 10 and width 100 give
    // 110 here, but 109 there.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void TWindowViewer::setGeometryOf(const TRect& r) {
    setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

TRect TWindowViewer::referenceArea() const {
    // Both the id and the pointer are needed; a viewer marked kFreeingParent is measured against
    // the background.
    if (isRealId(ParentID_u64m) && ParentViewer_tm) return ParentViewer_tm->clientRect();
    return context_.background.clientRect();
}

void TWindowViewer::boundsChanged() {
    FRect_Bounds_rm = fractionsOf(BoundsRect(), referenceArea());
    // A manually created viewer has no fixed cell, so its split fractions follow its bounds.
    if (ManualCreate_b8m) FRect_Split_rm = FRect_Bounds_rm;
}

void TWindowViewer::SetLeft(int32_t v) {
    if (v == x()) return;
    move(v, y());
    boundsChanged();
}

void TWindowViewer::SetTop(int32_t v) {
    if (v == y()) return;
    move(x(), v);
    boundsChanged();
}

void TWindowViewer::SetWidth(int32_t v) {
    if (v == width()) return;
    resize(std::max(0, v), height());
    boundsChanged();
}

void TWindowViewer::SetHeight(int32_t v) {
    if (v == height()) return;
    resize(width(), std::max(0, v));
    boundsChanged();
}

void TWindowViewer::SetBoundsRect(const TRect& Value) {
    VisibleSplitLine_b8m = !context_.config.hideSplitLine();
    // An unchanged rectangle is skipped unless SetViewerState_n32p forces it, which also refreshes
    // the fractions.
    if (!ForceDoResize_b8m && BoundsRect() == Value) return;
    setGeometryOf(Value);
    if (Moving_b8m && ManualCreate_b8m) WindowRect_Split_rm = Value;
    FRect_Bounds_rm = fractionsOf(Value, referenceArea());
    if (Moving_b8m && ManualCreate_b8m) FRect_Split_rm = FRect_Bounds_rm;
}

void TWindowViewer::Refresh_BoundRect() {
    WindowRect_Split_rm = BoundsRect();
    FRect_Split_rm = FRect_Bounds_rm;
}

// Records the cell without moving the widget; a later switch to kStateSplit applies it.
void TWindowViewer::SetWindowRect_Split_rp(const TRect& Value) {
    WindowRect_Split_rm = Value;
    FRect_Split_rm = fractionsOf(Value, referenceArea());
    if (ManualCreate_b8m) FRect_Bounds_rm = FRect_Split_rm;
    computeMonitorRect(Value);
}

void TWindowViewer::SetViewerState_n32p(int32_t Value) {
    ForceDoResize_b8m = true;
    TRect b;
    const TRect wall = context_.background.clientRect();
    if (Value == kStateFullWall) {
        // Saved only on entering the state, so a repeated call does not overwrite the order to
        // return to.
        if (ViewerState_n32m != kStateFullWall) OldZOrder_n32c = ZOrder_n32m;
        ViewerState_n32m = kStateFullWall;
        b = shrunk(wall, 1);
    } else if (Value == kStateFullMonitor) {
        // Only leaving the split size adds a pause; resizeEvent takes one off when the bounds
        // equal the split rectangle again.
        if (ViewerState_n32m == kStateSplit)
            callLink(context_.unwired, context_.links.caseCyclePauseAdd, "case cycler", "pausing the case cycle");
        ViewerState_n32m = kStateFullMonitor;
        b = WindowRect_Monitor_rm == wall ? shrunk(wall, 1) : WindowRect_Monitor_rm;
    } else {
        ViewerState_n32m = kStateSplit;
        b = WindowRect_Split_rm;
        // With the split line hidden, the cell grows one pixel over it to the left and top, except
        // at the wall's edge: left 100 becomes 99, left 0 stays 0.
        if (context_.config.hideSplitLine()) {
            if (b.Left > 0) --b.Left;
            if (b.Top > 0) --b.Top;
        }
    }
    SetBoundsRect(b);
    ForceDoResize_b8m = false;
}

void TWindowViewer::SetManualCreate_b8p(bool Value) {
    if (Value == ManualCreate_b8m) return;
    ManualCreate_b8m = Value;
    if (!Value) setPanelColor(kSplitViewerColor);
    else if (ParentViewer_tm && ParentViewer_tm->panelColor() == kFreeViewerColor && isRealId(ParentID_u64m))
        setPanelColor(kNestedViewerColor);
    else
        setPanelColor(kFreeViewerColor);
}

// Works one way: false is ignored and a second true does nothing. Detaching takes the viewer out
// of its parent's list, so the parent's layout no longer reaches it.
void TWindowViewer::SetFreeing_b8p(bool Value) {
    if (!Value || Freeing_b8m) return;
    Freeing_b8m = true;
    if (isRealId(ParentID_u64m)) SetParentViewer(nullptr, true);
}

void TWindowViewer::SetMoving_b8p(bool Value) {
    // Painting a moving picture is the picture content's business.
    Moving_b8m = Value;
}

void TWindowViewer::SetZOrder_n32p(int32_t Value) {
    ZOrder_n32m = Value;
    // The first value also seeds the order recorded for the previous resize, which is negative
    // until then.
    if (ZOrder_ResizePrev_n32m < 0) ZOrder_ResizePrev_n32m = Value;
}

bool TWindowViewer::Draged() const {
    TRect b = BoundsRect();
    if (context_.config.hideSplitLine()) {
        if (b.Left > 0) ++b.Left;
        if (b.Top > 0) ++b.Top;
    }
    const TRect wall = shrunk(context_.background.clientRect(), 1);
    return b != WindowRect_Split_rm && b != WindowRect_Monitor_rm && b != wall;
}

void TWindowViewer::SetCaption_s16p(std::u16string caption) {
    Caption_s16m = std::move(caption);
    update();
}

// Asking can change the state: when the manager says the team is not cycling here, the membership
// is forgotten and later calls return false without asking.
bool TWindowViewer::Cycling_b8p() {
    if (!isRealId(CycleTeamID_u64m)) return false;
    if (callLink(context_.unwired, context_.links.teamIsCycling, "cycle-team manager", "telling a cycling viewer",
                 false, ID_u64m, CycleTeamID_u64m))
        return true;
    CycleTeamID_u64m = ~0ULL;
    return false;
}

// Joining the same team again skips StopCycle but still calls the link. The id is stored before
// SendPlayState, so the viewer already counts as a member when it reports.
bool TWindowViewer::StartCycle(uint64_t CycleTeamID_u64i) {
    if (!isRealId(CycleTeamID_u64i)) return false;
    StopPlay(false);
    // A viewer cycles one team at a time.
    if (isRealId(CycleTeamID_u64m) && CycleTeamID_u64m != CycleTeamID_u64i) StopCycle();
    callLink(context_.unwired, context_.links.teamAddViewer, "cycle-team manager", "cycling a team in a viewer",
             ID_u64m, CycleTeamID_u64i);
    CycleTeamID_u64m = CycleTeamID_u64i;
    SendPlayState();
    return true;
}

void TWindowViewer::StopCycle() {
    if (isRealId(CycleTeamID_u64m))
        callLink(context_.unwired, context_.links.teamRemoveViewer, "cycle-team manager", "ending a viewer's cycle",
                 ID_u64m, CycleTeamID_u64m);
    CycleTeamID_u64m = ~0ULL;
}

// The lock keeps a reader on another thread from seeing x of one point with y of another.
void TWindowViewer::StoragePoint(TPoint p) {
    std::lock_guard lock(SPCS_tm);
    StoragePoint_rm = p;
}

TPoint TWindowViewer::GetStoragePoint() {
    std::lock_guard lock(SPCS_tm);
    return StoragePoint_rm;
}

void TWindowViewer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A viewer without width, or wider than the largest background, is not laid out.
    if (width() <= 0 || width() > context_.background.MaxBoundsRect_rp().Width()) return;
    ResizeSign_n32m = 5;
    if (BoundsRect() == WindowRect_Split_rm)
        callLink(context_.unwired, context_.links.caseCyclePauseDec, "case cycler", "resuming the case cycle");
    if (events_.OnResize_fm) events_.OnResize_fm(this);
    layoutSubViewers();
    // Updated after OnResize_fm, so its handler can still read the former rectangle through
    // BoundsRect_Prev.
    BoundsRect_Prev_rm = BoundsRect();
    ZOrder_ResizePrev_n32m = GetWindowZOrder(this);
}

// Sub-viewers keep their place as fractions of this viewer; one whose parent
// changed meanwhile is no longer ours.
void TWindowViewer::layoutSubViewers() {
    std::erase_if(List_SubViewer_tm, [&](TWindowViewer* v) { return !v || !isRealId(v->ParentID_u64m); });
    std::vector<TWindowViewer*> strays;
    // Walks a copy, because SetBoundsRect can run resize handlers that change the list; strays are
    // removed after the loop for the same reason.
    for (TWindowViewer* v : std::vector(List_SubViewer_tm)) {
        if (v->ParentID_u64m != ID_u64m) {
            strays.push_back(v);
            continue;
        }
        v->SetBoundsRect(pixelsTruncated(v->FRect_Bounds_rm, width(), height()));
    }
    for (TWindowViewer* v : strays) Remove_SubViewer(v);
}

void TWindowViewer::paintEvent(QPaintEvent* e) {
    TViewerPanel::paintEvent(e);
    paintStandIn();
    if (Caption_s16m.empty()) return;
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdU16String(Caption_s16m));
}

// A content that did not start still shows where it belongs: a frame with
// the source's name and the reason, so the wall does not look idle.
void TWindowViewer::paintStandIn() {
    const std::u16string text = standInText();
    if (text.empty()) return;
    QPainter painter(this);
    QPen pen(QColor(255, 200, 0));
    pen.setWidth(3);
    painter.setPen(pen);
    // The pen is 3 pixels wide and centred on the outline, so the inset keeps the whole frame
    // inside the widget.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    QFont font = painter.font();
    // A twelfth of the height, held between 12 and 28 pixels: height 240 gives 20, 120 gives 12
    // and 1080 gives 28.
    font.setPixelSize(std::max(12, std::min(height() / 12, 28)));
    painter.setFont(font);
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdU16String(text));
}

}  // namespace viewers
