// The handlers that the collection binds to every viewer and to its sizing frame.
#include "host/viewers/interaction/viewer_interaction.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/viewers/geometry/auto_align_edges.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/viewer/window_viewer.h"

namespace viewers {

namespace {

// A negative amount shrinks: {10, 10, 110, 60} by 1 gives {9, 9, 111, 61}, and by -1 {11, 11, 109,
// 59}.
TRect grown(const TRect& r, int32_t by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

}  // namespace

TViewerInteraction::TViewerInteraction(TWindowViewerFace& face, TBackground& background, Hooks hooks)
    : face_(face), background_(background), hooks_(std::move(hooks)),
      CurrentViewerFrame_rm(std::make_unique<TRectangleFrame>(background.GetParent(), false)),
      spliter_(std::make_unique<TWindowSpliterForm>(hooks_.language, nullptr)) {
    // A caller's own hook is kept; the default is filled in only when none was given, so
    // openSpliter can call it unchecked.
    if (!hooks_.showSpliter)
        hooks_.showSpliter = [this](TWindowSpliterForm& form, const TRect& r, bool atCorner) {
            return atCorner ? form.ShowModalAtCorner({r.Right, r.Bottom}, background_.MaxBoundsRect_rp())
                            : form.ShowModalCentredOver(r);
        };
    bindSizingFrame();
    // CanJoin_b8c is read when the tool reports, not when this is bound, so the setting
    // openSpliter made for the current rectangle is seen.
    spliter_->hooks.OnSplitOrJoinWindow_fm = [this](bool inDesktop, TWindowViewer* v, TRect r, int32_t rows,
                                                    int32_t columns) {
        face_.Do_SplitOrJoinWindow(inDesktop, v, r, rows, columns, spliter_->CanJoin_b8c);
    };
    spliter_->hooks.OnOpenWindow_fm = [this](TRect r) { face_.Create_ManualViewer(~0ULL, r, true); };
    spliter_->hooks.OnCloseWindow_fm = [this](TRect r) { face_.FreeViewersInRect(r, true); };
    auto& links = face_.context().links;
    // The handler already in the link is copied into the new one and runs first, so both take
    // effect; the same goes for activeViewerChanged below.
    links.bindViewerEvents = [this, before = links.bindViewerEvents](TWindowViewer& v) {
        if (before) before(v);
        bind(v);
    };
    links.activeViewerChanged = [this, before = links.activeViewerChanged](TWindowViewer* v, bool sign, int8_t kind) {
        if (before) before(v, sign, kind);
        activeViewerChanged(v, sign);
    };
    // Viewers made before this object did not pass through the new links, so they are bound, and
    // the active one is framed, directly here.
    for (TWindowViewer* v : face_.WindowViewerList_tp()) bind(*v);
    if (TWindowViewer* v = face_.ActivingViewer_tp()) activeViewerChanged(v, true);
}

// The stored lambdas hold this object's address, so the links and the listed viewers' events are
// emptied before the members go.
TViewerInteraction::~TViewerInteraction() {
    auto& links = face_.context().links;
    links.bindViewerEvents = nullptr;
    links.activeViewerChanged = nullptr;
    for (TWindowViewer* v : face_.WindowViewerList_tp()) unbind(*v);
}

void TViewerInteraction::bind(TWindowViewer& v) {
    auto& e = v.events();
    // The sender is cast down without a check, so only a TWindowViewer may raise these events.
    e.OnMouseDown_fm = [this](QWidget* s, const MouseInfo& m) { ViewerMouseDown(*static_cast<TWindowViewer*>(s), m); };
    e.OnMouseMove_fm = [this](QWidget* s, const MouseInfo& m) { ViewerMouseMove(*static_cast<TWindowViewer*>(s), m); };
    e.OnMouseUp_fm = [this](QWidget* s, const MouseInfo& m) { ViewerMouseUp(*static_cast<TWindowViewer*>(s), m); };
    e.OnClick_fm = [this](QWidget* s) { ViewerClick(*static_cast<TWindowViewer*>(s)); };
    e.OnDblClick_fm = [this](QWidget* s) { ViewerDblClick(*static_cast<TWindowViewer*>(s)); };
    e.OnResize_fm = [this](QWidget* s) { ViewerResize(*static_cast<TWindowViewer*>(s)); };
}

void TViewerInteraction::unbind(TWindowViewer& v) {
    auto& e = v.events();
    e.OnMouseDown_fm = e.OnMouseMove_fm = e.OnMouseUp_fm = nullptr;
    e.OnClick_fm = e.OnDblClick_fm = e.OnResize_fm = nullptr;
}

void TViewerInteraction::bindSizingFrame() {
    auto& f = SizeableViewerFrame_tm;
    f.SetParent(background_.GetParent());  // first: it clears the events
    // Makes one handler per grip, each with its own copy of kind; nothing else tells SizeFrameDrag
    // which grip moved.
    const auto drag = [this](EFrameDrag kind) {
        return [this, kind](TSizeRectangleFrame&, int32_t x, int32_t y) { return SizeFrameDrag(kind, x, y); };
    };
    f.OnDrag_Top_fm = drag(kDragTop);
    f.OnDrag_RightTop_fm = drag(kDragRightTop);
    f.OnDrag_Right_fm = drag(kDragRight);
    f.OnDrag_RightBottom_fm = drag(kDragRightBottom);
    f.OnDrag_Bottom_fm = drag(kDragBottom);
    f.OnDrag_LeftBottom_fm = drag(kDragLeftBottom);
    f.OnDrag_Left_fm = drag(kDragLeft);
    f.OnDrag_LeftTop_fm = drag(kDragLeftTop);
    f.OnDrag_MouseDown_fm = [this](TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) {
        SizeFrameDrag_MouseDown();
    };
    f.OnDrag_MouseUp_fm = [this](TSizeRectangleFrame&, Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) {
        SizeFrameDrag_MouseUp();
    };
}

// Puts both frames one pixel outside the viewer's client bounds. Null hides them. Without showSign
// they are hidden yet still moved, so their bounds follow the active viewer. The sizing frame's
// Data_pc is left alone: ViewerClick sets it.
void TViewerInteraction::activeViewerChanged(TWindowViewer* v, bool showSign) {
    if (!v) return HideActiveViewerSign();
    auto& sign = *CurrentViewerFrame_rm;
    sign.SetBoundsRect_rp(grown(face_.clientBoundsOf(v), 1));
    sign.Data_pc = v;
    if (showSign) {
        sign.Show();
        sign.BringToFront();
    } else {
        HideActiveViewerSign();
    }
    SizeableViewerFrame_tm.SetBoundsRect_rp(sign.BoundsRect_rp());
    SizeableViewerFrame_tm.BringToFront();
}

void TViewerInteraction::HideActiveViewerSign() {
    CurrentViewerFrame_rm->Hide();
    SizeableViewerFrame_tm.Hide();
}

TPoint TViewerInteraction::screenOf(const TWindowViewer& v, const MouseInfo& m) const {
    return background_.widgetToScreen(&v, m.at);
}

// Both points are recorded before the early returns, since later moves and the release measure
// from them: MouseDownPoint_rm for dragging a viewer, SplitJoinPoint_rm for the right-button
// rectangle.
void TViewerInteraction::ViewerMouseDown(TWindowViewer& v, const MouseInfo& m) {
    SplitJoinPoint_rm = screenOf(v, m);
    MouseDownPoint_rm = SplitJoinPoint_rm;
    if (v.MouseDblClicking_b8p()) return;
    if (&v != face_.ActivingViewer_tp()) return face_.ActiveViewer(&v, true, -1);
    if (CurrentViewerFrame_rm->Visible_b8p()) CurrentViewerFrame_rm->BringToFront();
    else CurrentViewerFrame_rm->Show();
}

// Data_pc tells whose sizing frame it is. With nothing else in between, the first click on a
// viewer hides the frame and assigns it, the second shows it and the third hides it again.
void TViewerInteraction::ViewerClick(TWindowViewer& v) {
    if (&v != face_.ActivingViewer_tp()) face_.ActiveViewer(&v, true, -1);
    auto& f = SizeableViewerFrame_tm;
    if (f.Data_pc != &v) {
        f.Hide();
        f.Data_pc = &v;
    } else {
        f.SetVisible_b8p(!f.Visible_b8p());
    }
    if (f.Visible_b8p()) {
        // activeViewerChanged sets the sign one pixel outside the viewer, so shrinking it by one
        // gives the viewer's own bounds.
        const TRect r = grown(CurrentViewerFrame_rm->BoundsRect_rp(), -1);
        if (r != f.BoundsRect_rp()) f.SetBoundsRect_rp(r);
        f.BringToFront();
        f.SetEnabled_b8p(true);
    }
    // Runs on every click, whether or not the sizing frame was shown; a viewer without content is
    // passed over.
    if (ViewerContent* c = v.content()) c->setToolbarVisible(!c->toolbarVisible());
}

// A content's tool bar keeps to its viewer's new size.
void TViewerInteraction::ViewerResize(TWindowViewer& v) {
    if (ViewerContent* c = v.content()) c->refreshToolbar();
}

void TViewerInteraction::ViewerDblClick(TWindowViewer& v) {
    // The size cycle puts a full-wall viewer back among its neighbours itself.
    face_.Do_ViewerDblClick(&v, true);
    // Disabled as well as hidden; ViewerClick enables the frame when it next shows it.
    SizeableViewerFrame_tm.Hide();
    SizeableViewerFrame_tm.SetEnabled_b8p(false);
}

}  // namespace viewers
