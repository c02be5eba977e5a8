// Moves and releases on a viewer: dragging a split viewer onto another
// exchanges the two, and a right-button rectangle opens the splitter tool.
#include <cstdlib>

#include "host/viewers/geometry/background.h"
#include "host/viewers/interaction/viewer_interaction.h"
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

namespace {

constexpr int32_t kDragThreshold = 48;    // further than this starts dragging a viewer
constexpr int32_t kSwapThreshold = 10;    // a release closer than this swaps nothing
constexpr int32_t kGestureThreshold = 5;  // a right-button move up to this draws nothing
constexpr int32_t kSmallestGesture = 24;  // a rectangle up to this opens no tool
constexpr int32_t kRed = 0x000000FF;

bool beyond(TPoint a, TPoint b, int32_t threshold) {
    return std::abs(a.X - b.X) > threshold || std::abs(a.Y - b.Y) > threshold;
}

}  // namespace

void TViewerInteraction::ViewerMouseMove(TWindowViewer& v, const MouseInfo& m) {
    const TPoint screen = screenOf(v, m);
    const bool left = m.buttons.testFlag(Qt::LeftButton), right = m.buttons.testFlag(Qt::RightButton);
    // Until the desktop capture is wired the drag carries no picture of the
    // viewer; a drop on another viewer is taken at the release.
    if (left && !right && MouseDownPoint_rm && beyond(screen, *MouseDownPoint_rm, kDragThreshold))
        ViewerDrag_b8m = true;
    const bool gesture = SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p();
    if (right && !gesture && !face_.BeginSplitJoin_b8p()) {
        SizeableViewerFrame_tm.Hide();
        if (beyond(screen, SplitJoinPoint_rm, kGestureThreshold)) {
            face_.Begin_SplitJoint();
            if (!SplitJoinFrame_tm) {
                SplitJoinFrame_tm = std::make_unique<TRectangleFrame>(background_.GetParent(), false);
                SplitJoinFrame_tm->SetColor_n32p(kRed);
            }
            const TPoint o = background_.ScreenToClient(SplitJoinPoint_rm);
            SplitJoinFrame_tm->SetBoundsRect_rp({o.X, o.Y, o.X + 1, o.Y + 1});
            SplitJoinFrame_tm->Show();
            SplitJoinBeginViewer_tm = face_.WindowViewerFromPoint(o);
            if (SplitJoinBeginViewer_tm) face_.ActiveViewer(SplitJoinBeginViewer_tm, true, -1);
        }
    }
    if ((right || left) && SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p()) drawGesture(screen);
    else if (right || left) SizeableViewerFrame_tm.Hide();
}

void TViewerInteraction::drawGesture(TPoint screen) {
    SizeableViewerFrame_tm.Hide();
    const TPoint a = background_.ScreenToClient(SplitJoinPoint_rm), b = background_.ScreenToClient(screen);
    TRect r{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    // Drawn up and left of the origin, the cursor's pixel is inside too.
    if (b.X < a.X && b.Y < a.Y) r = {r.Left - 1, r.Top - 1, r.Right - 1, r.Bottom - 1};
    SplitJoinFrame_tm->SetBoundsRect_rp(r);
    SplitJoinFrame_tm->BringToFront();
}

void TViewerInteraction::ViewerMouseUp(TWindowViewer& v, const MouseInfo& m) {
    const TPoint screen = screenOf(v, m);
    ViewerDrag_b8m = false;
    if (SplitJoinFrame_tm && SplitJoinFrame_tm->Visible_b8p()) return releaseGesture();
    releaseOverViewer(m, screen);
}

void TViewerInteraction::releaseOverViewer(const MouseInfo& m, TPoint screen) {
    TWindowViewer* active = face_.ActivingViewer_tp();
    if (!active) return;
    if (active->Moving_b8p())
        callLink(face_.context().unwired, face_.context().links.writeDownUndo, "undo point", "undoing a move");
    const bool ctrlLeft = m.button == Qt::LeftButton && m.shift.testFlag(Qt::ControlModifier);
    if (!active->ManualCreate_b8p() && (hooks_.viewerMode() == 0 || ctrlLeft) && MouseDownPoint_rm &&
        beyond(screen, *MouseDownPoint_rm, kSwapThreshold - 1)) {
        const TPoint at = background_.ScreenToClient(screen);
        TWindowViewer* onto = face_.WindowViewerFromPoint(at);
        if (!PtInRect(face_.clientBoundsOf(active), at) && onto && onto != active)
            face_.SwitchWindowViewer(active, onto);
    }
    MouseDownPoint_rm.reset();
    active->SetMoving_b8p(false);
}

void TViewerInteraction::releaseGesture() {
    MouseDownPoint_rm.reset();
    const TRect drawn = SplitJoinFrame_tm->BoundsRect_rp();
    SplitJoinFrame_tm->Hide();
    if (drawn.Width() > kSmallestGesture || drawn.Height() > kSmallestGesture) {
        TRect band = drawn;
        const ESplitJoin kind = face_.Update_SplitJoint_Rect(band);
        TWindowViewer* origin = SplitJoinBeginViewer_tm;
        if (kind == ESplitJoin::InOneViewer && origin) openSpliter(origin, drawn, drawn, false);
        else if (kind == ESplitJoin::FreeArea) openSpliter(nullptr, drawn, drawn, false);
        else if (kind == ESplitJoin::Grown && origin) openSpliter(origin, drawn, band, true);
    }
    SplitJoinBeginViewer_tm = nullptr;
    if (!spliter_->isVisible()) face_.End_SplitJoint();
}

void TViewerInteraction::openSpliter(TWindowViewer* viewer, const TRect& drawn, const TRect& toolRect, bool canJoin) {
    TWindowSpliterForm& f = *spliter_;
    f.OnlyOpenWindow_b8c = !canJoin;
    f.WindowViewer_tc = viewer;
    f.CanCloseWindow_b8c = face_.GetViewerCountInRect_NoParent(drawn, true) > 0;
    f.CanJoin_b8c = canJoin;
    f.DrawRect_rc = toolRect;
    const TPoint tl = background_.ClientToScreen({drawn.Left, drawn.Top});
    const TRect screen{tl.X, tl.Y, tl.X + drawn.Width(), tl.Y + drawn.Height()};
    if (canJoin) {
        // Left on the wall while the tool decides, so the operator sees what joins.
        if (!DrawRectFrame_tm) {
            DrawRectFrame_tm = std::make_unique<TRectangleFrame>(background_.GetParent(), false);
            DrawRectFrame_tm->SetColor_n32p(kRed);
        }
        DrawRectFrame_tm->SetBoundsRect_rp(drawn);
        DrawRectFrame_tm->Show();
    }
    hooks_.showSpliter(f, screen, canJoin);
    if (DrawRectFrame_tm) DrawRectFrame_tm->Hide();
}

}  // namespace viewers
