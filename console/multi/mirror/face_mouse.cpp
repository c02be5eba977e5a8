// The mirror's mouse editing: selection, the sizing grips, the split-join
// band, dragging viewers and dropping sources onto them.
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "console/multi/mirror/viewer_commands.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "host/panel/kit/drag_start.h"
#include "host/viewers/geometry/auto_align_edges.h"
#include "host/viewers/splits/split_joint.h"
#include "host/viewers/viewer/rectangle_frame.h"
#include "host/viewers/viewer/size_rectangle_frame.h"

namespace console {

namespace {

constexpr int32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr int kBandStart = 5;       // pixels of right-drag before a band
constexpr int kViewerDragStart = 8;  // pixels of left-drag before a viewer drag
constexpr int32_t kSmallestBand = 25;  // wall pixels
constexpr int32_t kSmallestSide = 32;
constexpr int32_t kSmallestLeftBottomHeight = 70;

common::TRect normalised(QPoint a, QPoint b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// What a drop of each kind of list item does, in the order in which a
// source that is several kinds at once (its parent another) is taken. A
// viewer dropped on a viewer is a move or a swap, handled apart.
struct RDropAction {
    EDragSourceKind kind;
    bool needsTarget;
    void (*act)(const RMirrorSurroundings& s, TWindowViewer* target, QWidget* item, const RDropContent& c);
};

constexpr RDropAction kDropActions[] = {
    {EDragSourceKind::HostItem, false,
     [](const RMirrorSurroundings& s, TWindowViewer*, QWidget* item, const RDropContent&) {
         if (s.hostItemDoubleClick) s.hostItemDoubleClick(item);
     }},
    {EDragSourceKind::Case, false,
     [](const RMirrorSurroundings& s, TWindowViewer*, QWidget* item, const RDropContent&) {
         if (s.caseDoubleClick) s.caseDoubleClick(item);
     }},
    {EDragSourceKind::Template, false,
     [](const RMirrorSurroundings& s, TWindowViewer*, QWidget* item, const RDropContent&) {
         if (s.templateDoubleClick) s.templateDoubleClick(item);
     }},
    {EDragSourceKind::Office, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         t->StartPlay_OfficeFile(c.SubKind, c.Name);
     }},
    {EDragSourceKind::Video, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) { t->StartPlay_MediaFile(c.Name); }},
    {EDragSourceKind::Image, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) { t->ShowPicture(c.Name); }},
    {EDragSourceKind::Window, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) { t->DockWindow(c.Number); }},
    {EDragSourceKind::WebSite, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         t->Start_WebViewer(c.Name, c.SubKind, c.Timed, c.Number);
     }},
    {EDragSourceKind::VideoDevice, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         t->StartPlayCamera(c.ID, c.Channel);
     }},
    {EDragSourceKind::Application, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         t->DockApp(c.ID, c.Name, c.Params, c.Alarm);
     }},
    {EDragSourceKind::Input, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         t->StartPlayScreencaster(c.Name);
     }},
    {EDragSourceKind::CycleTeam, true,
     [](const RMirrorSurroundings&, TWindowViewer* t, QWidget*, const RDropContent& c) {
         if (c.ID != 0 && c.ID != ~0ULL) t->StartCycle(c.ID);
     }},
};

const RDropAction* dropActionOf(EDragSourceKind kind) {
    for (const auto& a : kDropActions)
        if (a.kind == kind) return &a;
    return nullptr;
}

// Where a kind stands in the table: the earlier row wins.
size_t dropPrecedence(EDragSourceKind kind) {
    const RDropAction* a = dropActionOf(kind);
    return a ? static_cast<size_t>(a - kDropActions) : std::size(kDropActions);
}

// The edges each grip moves: 0 top, 1 right-top, 2 right, 3 right-bottom,
// 4 bottom, 5 left-bottom, 6 left, 7 left-top.
struct RGripEdges {
    bool top, right, bottom, left;
};
constexpr RGripEdges kGripEdges[8] = {{true, false, false, false}, {true, true, false, false},
                                      {false, true, false, false}, {false, true, true, false},
                                      {false, false, true, false}, {false, false, true, true},
                                      {false, false, false, true}, {true, false, false, true}};
constexpr uint8_t kLeftBottomGrip = 5;

}  // namespace

QPoint TWindowViewerFace::toPanel(QPoint screen) const { return Parent_tm ? Parent_tm->mapFromGlobal(screen) : screen; }

QPoint TWindowViewerFace::bandCornerOnScreen() const {
    if (!SplitJoinFrame_tm || !Parent_tm) return {};
    const auto r = SplitJoinFrame_tm->BoundsRect_rp();
    return Parent_tm->mapToGlobal(QPoint(r.Right, r.Bottom));
}

std::vector<common::TRect> TWindowViewerFace::splitCells() const {
    std::vector<common::TRect> cells;
    for (auto* v : List_WindowViewer_tm)
        if (v->ViwerInfoEx_prp() && !v->ManualCreate_b8p()) cells.push_back(v->WindowRect_Split_rp());
    return cells;
}

TWindowViewer* TWindowViewerFace::topLevelViewerAt(QPoint p) const {
    std::vector<TWindowViewer*> tops;
    for (auto* v : List_WindowViewer_tm)
        if (!v->ParentViewer()) tops.push_back(v);
    tops = SortViewerZOrder(tops);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (common::PtInRect((*it)->BoundsRect(), {p.x(), p.y()})) return *it;
    return nullptr;
}

TWindowViewer* TWindowViewerFace::topLevelAncestor(TWindowViewer* viewer) const {
    // Parent pointers are set only along chains that reach a top-level viewer.
    for (size_t steps = 0; viewer && viewer->ParentViewer() && steps <= List_WindowViewer_tm.size(); ++steps)
        viewer = viewer->ParentViewer();
    return viewer;
}


bool TWindowViewerFace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Parent_tm) {
        if (event->type() == QEvent::Resize) OnResize();
        return false;
    }
    auto* viewer = dynamic_cast<TWindowViewer*>(watched);
    const bool picture = watched == boundPicture_.data();
    if (!viewer && !picture) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            clickAfterDouble_ = false;
            ViewerMouseDown(viewer, e->button(), e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (viewer && e->button() == Qt::LeftButton) {
                clickAfterDouble_ = true;
                ViewerDblClick(viewer);
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            ViewerMouseMove(viewer, e->buttons(), e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            const bool band = SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p();
            const bool click = viewer && e->button() == Qt::LeftButton && !band && !ViewerDrag_b8m &&
                               !clickAfterDouble_ && viewer->rect().contains(e->position().toPoint());
            ViewerMouseUp(viewer, e->button(), e->globalPosition().toPoint());
            if (click) ViewerClick(viewer);
            clickAfterDouble_ = false;
            return true;
        }
        case QEvent::Enter:
            if (viewer && s_.viewerEntered) s_.viewerEntered();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            QWidget* source = panel::dragSourceOf(*e, *static_cast<QWidget*>(watched));
            if (source && source != watched) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            QWidget* source = panel::dragSourceOf(*e, *static_cast<QWidget*>(watched));
            const QPoint screen = static_cast<QWidget*>(watched)->mapToGlobal(e->position().toPoint());
            WindowViewerOnDragDrop(viewer, source, screen);
            e->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}


void TWindowViewerFace::ViewerMouseDown(TWindowViewer* viewer, Qt::MouseButton, QPoint screen) {
    if (!link_.CurrentHost() || !Parent_tm) return;
    MouseDownPoint_rm = screen;
    if (!viewer) return;
    MouseMoved_b8m = false;
    ViewerDrag_b8m = false;
    DragingViewer_tm = nullptr;
    if (viewer == CurrentWindowViewer_tp())
        ActiveViewer(viewer, true, false);
    else
        ActiveViewer(viewer, false, true);
}

void TWindowViewerFace::fitSizingFrame() {
    if (!SizeableViewerFrame_tm || !CurrentViewerFrame_rm) return;
    const auto r = CurrentViewerFrame_rm->BoundsRect_rp();
    SizeableViewerFrame_tm->SetBoundsRect_rp({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
}

void TWindowViewerFace::ViewerClick(TWindowViewer* viewer) {
    if (!link_.CurrentHost() || !viewer || !SizeableViewerFrame_tm) return;
    auto& grips = *SizeableViewerFrame_tm;
    if (grips.Data_pc == viewer) {
        grips.SetVisible_b8p(!grips.Visible_b8p());
    } else {
        grips.Hide();
        grips.Data_pc = viewer;
    }
    if (grips.Visible_b8p()) {
        fitSizingFrame();
        grips.BringToFront();
        grips.SetEnabled_b8p(true);
    }
}

void TWindowViewerFace::ViewerDblClick(TWindowViewer* viewer) {
    if (!link_.CurrentHost() || !viewer || viewer->Editing_b8p()) return;
    if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->Hide();
    // By ParentID: a parent the mirror does not hold sends nothing.
    TWindowViewer* top = viewer;
    for (size_t steps = 0; !top->TopLevel(); ++steps) {
        TWindowViewer* up = ViewerByID(top->ParentID_u64p());
        if (!up || up == top || steps > List_WindowViewer_tm.size()) return;
        top = up;
    }
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(503, true, loginId());
    c.w().u64(top->ID_u64p());
    send(c.take());
}

void TWindowViewerFace::ViewerMouseMove(TWindowViewer* viewer, Qt::MouseButtons held, QPoint screen) {
    if (!link_.CurrentHost() || !Parent_tm) return;
    const QPoint d = screen - MouseDownPoint_rm;
    if ((held & Qt::RightButton) && !(held & Qt::LeftButton)) {
        if (s_.splitFormVisible && s_.splitFormVisible()) return;
        const bool band = SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p();
        if (!band) {
            if (std::abs(d.x()) <= kBandStart && std::abs(d.y()) <= kBandStart) return;
            if (!Begin_SplitJoint(viewer)) return;
        }
        if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->Hide();
        common::TRect r = normalised(toPanel(MouseDownPoint_rm), toPanel(screen));
        const auto current = SplitJoinFrame_tm->BoundsRect_rp();
        if (r.Left < current.Left && r.Top < current.Top) {
            r.Left += 1;
            r.Top += 1;
        }
        SplitJoinFrame_tm->SetBoundsRect_rp(r);
        return;
    }
    if (viewer && (held & Qt::LeftButton) && !(held & Qt::RightButton) && !ViewerDrag_b8m) {
        if (std::abs(d.x()) <= kViewerDragStart && std::abs(d.y()) <= kViewerDragStart) return;
        MouseMoved_b8m = true;
        StartViewerDrag(viewer);
    }
}

bool TWindowViewerFace::Begin_SplitJoint(TWindowViewer* BeginViewer) {
    if (!Parent_tm) return false;
    if (SizeableViewerFrame_tm) SizeableViewerFrame_tm->Hide();
    SplitJoinFrame_tm = std::make_unique<viewers::TRectangleFrame>(Parent_tm, false);
    SplitJoinFrame_tm->SetColor_n32p(kRed);
    SplitJoinFrame_tm->SetBorderWidth_u8p(1);
    const QPoint at = toPanel(MouseDownPoint_rm);
    SplitJoinFrame_tm->SetBoundsRect_rp({at.x(), at.y(), at.x() + 1, at.y() + 1});
    SplitJoinFrame_tm->Show();
    SplitJoinFrame_tm->BringToFront();
    SplitJoin_BeginViewer_tm = BeginViewer;
    SplitJoin_EndViewer_tm = nullptr;
    if (BeginViewer) ActiveViewer(BeginViewer, false, false);
    return true;
}

void TWindowViewerFace::End_SplitJoint() {
    DrawRectFrame_tm.reset();
    SplitJoinFrame_tm.reset();
    SplitJoin_BeginViewer_tm = nullptr;
    SplitJoin_EndViewer_tm = nullptr;
}

int TWindowViewerFace::ClassifySplitJoin(common::TRect& band) {
    if (!SplitJoin_BeginViewer_tm || !SplitJoin_EndViewer_tm) return 3;
    const auto cells = splitCells();
    const auto kind = viewers::splitJoinBand(cells, band);
    if (kind == viewers::ESplitJoin::Grown && SplitJoinFrame_tm) {
        SplitJoinFrame_tm->SetBoundsRect_rp(band);
        SplitJoinFrame_tm->SetBorderWidth_u8p(4);
    }
    return static_cast<int>(kind);
}

void TWindowViewerFace::ViewerMouseUp(TWindowViewer*, Qt::MouseButton button, QPoint screen) {
    if (!link_.CurrentHost() || !Parent_tm) return;
    if (SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p()) {
        SplitJoin_EndViewer_tm = topLevelViewerAt(toPanel(screen));
        common::TRect band = SplitJoinFrame_tm->BoundsRect_rp();
        common::TRect wall;
        if (const auto host = link_.CurrentHost()) {
            auto lock = link_.Hosts().LockRecords();
            wall = host->Head_r.WorkArea_r;
        }
        if (wallPixels(band.Width(), wall.Width(), Parent_tm->width()) < kSmallestBand &&
            wallPixels(band.Height(), wall.Height(), Parent_tm->height()) < kSmallestBand) {
            End_SplitJoint();
            return;
        }
        const common::TRect kept = band;
        const int kind = ClassifySplitJoin(band);
        auto drawKept = [&] {
            DrawRectFrame_tm = std::make_unique<viewers::TRectangleFrame>(Parent_tm, false);
            DrawRectFrame_tm->SetColor_n32p(kRed);
            DrawRectFrame_tm->SetBorderWidth_u8p(1);
            DrawRectFrame_tm->SetBoundsRect_rp(kept);
            DrawRectFrame_tm->Show();
            DrawRectFrame_tm->BringToFront();
        };
        const QPoint corner = Parent_tm->mapToGlobal(QPoint(kept.Right, kept.Bottom));
        switch (kind) {
            case 1:
                if (SplitJoin_BeginViewer_tm && s_.openViewerInViewerForm)
                    s_.openViewerInViewerForm(bandCornerOnScreen());
                else if (!SplitJoin_BeginViewer_tm)
                    End_SplitJoint();
                break;
            case 3:
                SplitJoinFrame_tm->Hide();
                [[fallthrough]];
            case 2:
                drawKept();
                if (s_.openSplitFormArea) s_.openSplitFormArea(corner);
                break;
            default:
                break;
        }
        return;
    }
    if (button == Qt::RightButton && s_.openSplitFormViewer) s_.openSplitFormViewer(screen);
}


void TWindowViewerFace::MoveTo_WindowViewer(TWindowViewer* viewer, QPoint to) {
    if (!viewer || !Parent_tm) return;
    TWindowViewer* parent = viewer->ParentViewer();
    QWidget* picture = s_.playImage ? s_.playImage : Parent_tm;
    const common::TRect own = viewer->BoundsRect();
    const int32_t cw = parent ? parent->BoundsRect().Width() : picture->width();
    const int32_t ch = parent ? parent->BoundsRect().Height() : picture->height();
    int32_t x = std::max(0, to.x()), y = std::max(0, to.y());
    if (x + own.Width() > cw) x = cw - own.Width();
    if (y + own.Height() > ch) y = ch - own.Height();
    const common::TRect origin = parent ? parent->BoundsRect() : common::TRect{};
    viewer->SetBoundsRect({origin.Left + x, origin.Top + y, origin.Left + x + own.Width(), origin.Top + y + own.Height()});
    if (viewer != CurrentWindowViewer_tp()) ActiveViewer(viewer, false, false);
    if (!link_.LoggedInCurrentHost()) return;
    const int32_t pw = parent ? parent->BoundsRect().Width() : Parent_tm->width();
    const int32_t ph = parent ? parent->BoundsRect().Height() : Parent_tm->height();
    auto c = TMirrorCommand::withLogin(509, true, loginId());
    c.w().u64(viewer->ID_u64p());
    c.w().f64(pw > 0 ? static_cast<double>(x) / pw : 0.0);
    c.w().f64(ph > 0 ? static_cast<double>(y) / ph : 0.0);
    send(c.take());
}


void TWindowViewerFace::RegisterDragSource(QWidget* list, EDragSourceKind kind, TDropReader read) {
    if (!list) return;
    dragSources_[list] = {kind, std::move(read)};
    QObject::connect(list, &QObject::destroyed, this, [this, list] { dragSources_.erase(list); });
}

void TWindowViewerFace::StartViewerDrag(TWindowViewer* viewer) {
    DragingViewer_tm = viewer;
    ViewerDrag_b8m = true;
    if (auto* starter = panel::dragStarter()) {
        starter->StartDrag(viewer, false);  // returns once the drag has ended
        HandleEndDrag(s_.cursorPos ? s_.cursorPos() : QCursor::pos());
    }
}

void TWindowViewerFace::HandleEndDrag(QPoint screen) {
    TWindowViewer* dragged = DragingViewer_tm;
    const bool wasDragging = ViewerDrag_b8m;
    ViewerDrag_b8m = false;
    DragingViewer_tm = nullptr;
    if (auto* starter = panel::dragStarter()) starter->Finished();
    if (!wasDragging || !dragged) return;
    if (std::find(List_WindowViewer_tm.begin(), List_WindowViewer_tm.end(), dragged) == List_WindowViewer_tm.end())
        return;
    QWidget* bg = s_.playBackground ? s_.playBackground : Parent_tm;
    if (bg && !bg->rect().contains(bg->mapFromGlobal(screen))) dragged->StopPlay(true);
}

std::optional<EDragSourceKind> TWindowViewerFace::kindOf(QWidget* source, QWidget** item) const {
    if (!source) return std::nullopt;
    const QWidget* chain[3] = {source, source->parentWidget(), nullptr};
    if (chain[1]) chain[2] = chain[1]->parentWidget();
    auto isViewer = [&](const QWidget* w) {
        return w && (w == DragingViewer_tm || std::find(List_WindowViewer_tm.begin(), List_WindowViewer_tm.end(), w) !=
                                                   List_WindowViewer_tm.end());
    };
    if (isViewer(source)) {
        *item = source;
        return EDragSourceKind::Viewer;
    }
    // The table's order decides between kinds; within a kind the nearest control.
    std::optional<EDragSourceKind> best;
    for (const QWidget* w : chain) {
        if (!w) continue;
        const auto it = dragSources_.find(const_cast<QWidget*>(w));
        if (it == dragSources_.end()) continue;
        if (!best || dropPrecedence(it->second.first) < dropPrecedence(*best)) best = it->second.first;
    }
    *item = source;
    return best;
}

void TWindowViewerFace::WindowViewerOnDragDrop(TWindowViewer* target, QWidget* source, QPoint screen) {
    if (!link_.CurrentHost() || !Parent_tm || !source) return;
    QWidget* item = nullptr;
    const auto kind = kindOf(source, &item);
    if (!kind) return;
    if (*kind == EDragSourceKind::Viewer) {
        ViewerDrag_b8m = false;
        auto* dragged = static_cast<TWindowViewer*>(item);
        if (TWindowViewer* parent = dragged->ParentViewer()) {
            const common::TRect p = parent->BoundsRect();
            const common::TRect own = dragged->BoundsRect();
            const QPoint c = toPanel(screen) - QPoint(p.Left, p.Top);
            common::TRect r{c.x() - own.Width() / 2, c.y() - own.Height() / 2, 0, 0};
            r.Right = r.Left + own.Width();
            r.Bottom = r.Top + own.Height();
            if (!common::RectsOverlap(r, {0, 0, p.Width(), p.Height()})) {
                dragged->StopPlay(true);
                return;
            }
            ActiveViewer(dragged, false, true);
            MoveTo_WindowViewer(dragged, QPoint(r.Left, r.Top));
            return;
        }
        QWidget* bg = s_.playBackground ? s_.playBackground : Parent_tm;
        if (!bg->rect().contains(bg->mapFromGlobal(screen))) {
            dragged->StopPlay(true);
            return;
        }
        if (s_.swapMode && s_.swapMode()) {
            if (target && target != dragged) {
                TWindowViewer* a = topLevelAncestor(target);
                TWindowViewer* b = topLevelAncestor(dragged);
                SwitchViewer_QDMX(a->ID_u64p(), b->ID_u64p());
            }
            return;
        }
        QWidget* picture = s_.playImage ? s_.playImage : Parent_tm;
        const QPoint at = picture->mapFromGlobal(screen);
        const common::TRect own = dragged->BoundsRect();
        MoveTo_WindowViewer(dragged, at - QPoint(own.Width() / 2, own.Height() / 2));
        return;
    }
    // The list registered for the kind reads its item.
    std::optional<RDropContent> content;
    for (const QWidget* w = item; w; w = w->parentWidget()) {
        const auto it = dragSources_.find(const_cast<QWidget*>(w));
        if (it != dragSources_.end() && it->second.first == *kind) {
            content = it->second.second ? it->second.second(item) : std::optional<RDropContent>(RDropContent{});
            break;
        }
    }
    const RDropAction* action = dropActionOf(*kind);
    if (!action || !content || (action->needsTarget && !target)) return;
    action->act(s_, target, item, *content);
}


bool TWindowViewerFace::HandleDrag(uint8_t kind, int32_t dx, int32_t dy) {
    if (!SizeableViewerFrame_tm || !CurrentViewerFrame_rm) return false;
    auto* viewer = static_cast<TWindowViewer*>(SizeableViewerFrame_tm->Data_pc);
    if (!viewer) return false;
    if (kind >= std::size(kGripEdges)) return false;
    FrameDragKind_u8m = kind;
    common::TRect r = CurrentViewerFrame_rm->BoundsRect_rp();
    const auto [top, right, bottom, left] = kGripEdges[kind];
    const int32_t minHeight = kind == kLeftBottomGrip ? kSmallestLeftBottomHeight : kSmallestSide;
    if (top) r.Top = std::min(r.Top + dy, r.Bottom - minHeight);
    if (bottom) r.Bottom = std::max(r.Bottom + dy, r.Top + minHeight);
    if (left) r.Left = std::min(r.Left + dx, r.Right - kSmallestSide);
    if (right) r.Right = std::max(r.Right + dx, r.Left + kSmallestSide);
    if (TWindowViewer* parent = viewer->ParentViewer()) {
        const common::TRect p = parent->BoundsRect();
        if (left) r.Left = std::max(r.Left, p.Left);
        if (top) r.Top = std::max(r.Top, p.Top);
        if (right) r.Right = std::min(r.Right, p.Right);
        if (bottom) r.Bottom = std::min(r.Bottom, p.Bottom);
    }
    CurrentViewerFrame_rm->SetBoundsRect_rp(r);
    SizeableViewerFrame_tm->SetBoundsRect_rp(r);
    return true;
}

void TWindowViewerFace::HandleDrag_MouseDown() {
    if (CurrentViewerFrame_rm) CurrentViewerFrame_rm->BringToFront();
    if (SizeableViewerFrame_tm) {
        SizeableViewerFrame_tm->BringToFront();
        SizeableViewerFrame_tm->SetSizing_b8p(true);
    }
}

void TWindowViewerFace::snapEdges(common::TRect& r, uint8_t kind, TWindowViewer*) const {
    const auto cells = splitCells();
    const int32_t W = Parent_tm->width(), H = Parent_tm->height();
    auto take = [](int32_t& edge, int32_t snapped) {
        if (snapped != -1) edge = snapped;
    };
    using viewers::EEdge;
    if (kind >= std::size(kGripEdges)) return;
    const auto [top, right, bottom, left] = kGripEdges[kind];
    const common::TRect before = r;
    if (top) take(r.Top, viewers::autoAlignEdge(cells, before, EEdge::Top, H, kSnapDistance));
    if (right) take(r.Right, viewers::autoAlignEdge(cells, before, EEdge::Right, W, kSnapDistance));
    if (bottom) take(r.Bottom, viewers::autoAlignEdge(cells, before, EEdge::Bottom, H, kSnapDistance));
    if (left) take(r.Left, viewers::autoAlignEdge(cells, before, EEdge::Left, W, kSnapDistance));
}

void TWindowViewerFace::HandleDrag_MouseUp() {
    if (!SizeableViewerFrame_tm || !Parent_tm) return;
    SizeableViewerFrame_tm->SetSizing_b8p(false);
    auto* viewer = static_cast<TWindowViewer*>(SizeableViewerFrame_tm->Data_pc);
    if (!viewer) return;
    common::TRect r = SizeableViewerFrame_tm->BoundsRect_rp();
    if (AutoAlign_b8m && !viewer->ManualCreate_b8p()) {
        snapEdges(r, FrameDragKind_u8m, viewer);
        SizeableViewerFrame_tm->SetBoundsRect_rp(r);
        if (CurrentViewerFrame_rm) CurrentViewerFrame_rm->SetBoundsRect_rp(r);
    }
    int32_t pw = Parent_tm->width(), ph = Parent_tm->height();
    if (TWindowViewer* parent = viewer->ParentViewer()) {
        const common::TRect p = parent->BoundsRect();
        r = {r.Left - p.Left, r.Top - p.Top, r.Right - p.Left, r.Bottom - p.Top};
        pw = p.Width();
        ph = p.Height();
    }
    if (!link_.LoggedInCurrentHost()) return;
    auto c = TMirrorCommand::withLogin(510, true, loginId());
    c.w().u64(viewer->ID_u64p());
    writeFractions(c.w(), {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, pw, ph);
    send(c.take());
}

}  // namespace console
