#pragma once
// The wall PC's own mouse on the viewers: the active-viewer sign, the sizing
// frame with its edge and corner drags (snapped to the split grid), the
// exchange of two split viewers by dragging one onto the other, the
// double-click size cycle and the right-button rectangle that opens the
// window splitter tool. It binds itself into the collection's links, so it
// is made after the collection and goes before it. Main thread only.
//
//   viewers::TViewerInteraction interaction(engine->face(), engine->background());
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/viewers/viewer/rectangle_frame.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "host/viewers/viewer/viewer_mouse.h"
#include "host/viewers/splits/window_spliter_form.h"

class TLanguageManager;

namespace viewers {

class TBackground;
class TWindowViewer;
class TWindowViewerFace;

class TViewerInteraction {
public:
    struct Hooks {
        std::function<int32_t()> viewerMode = [] { return 0; };  // RLocalBasicInfo.ViewerMode_u8
        // Shows the splitter tool modally over (or, atCorner, at the
        // bottom-right of) the drawn rectangle in screen pixels.
        std::function<bool(TWindowSpliterForm&, const TRect& screenRect, bool atCorner)> showSpliter;
        const TLanguageManager* language = nullptr;
    };
    // Which sizing-frame grip is dragged, as the collection numbers them.
    enum EFrameDrag : uint8_t {
        kDragTop = 0, kDragRightTop, kDragRight, kDragRightBottom, kDragBottom, kDragLeftBottom, kDragLeft, kDragLeftTop
    };

    TViewerInteraction(TWindowViewerFace& face, TBackground& background, Hooks hooks);
    TViewerInteraction(TWindowViewerFace& face, TBackground& background)
        : TViewerInteraction(face, background, Hooks{}) {}
    ~TViewerInteraction();
    TViewerInteraction(const TViewerInteraction&) = delete;
    TViewerInteraction& operator=(const TViewerInteraction&) = delete;

    TRectangleFrame& CurrentViewerFrame_rp() { return *CurrentViewerFrame_rm; }
    TSizeRectangleFrame& SizeableViewerFrame_tp() { return SizeableViewerFrame_tm; }
    TRectangleFrame* SplitJoinFrame_tp() { return SplitJoinFrame_tm.get(); }
    TWindowSpliterForm& WindowSpliterForm_tp() { return *spliter_; }
    uint8_t FrameDragKind_u8p() const { return FrameDragKind_u8m; }
    bool ViewerDrag_b8p() const { return ViewerDrag_b8m; }

    void ViewerMouseDown(TWindowViewer& v, const MouseInfo& m);
    void ViewerClick(TWindowViewer& v);
    void ViewerDblClick(TWindowViewer& v);
    void ViewerResize(TWindowViewer& v);
    void ViewerMouseMove(TWindowViewer& v, const MouseInfo& m);
    void ViewerMouseUp(TWindowViewer& v, const MouseInfo& m);
    // One of the eight grips moved by (X, Y); always taken.
    bool SizeFrameDrag(EFrameDrag kind, int32_t X_n32i, int32_t Y_n32i);
    void SizeFrameDrag_MouseDown();
    void SizeFrameDrag_MouseUp();
    void HideActiveViewerSign();

private:
    void bind(TWindowViewer& v);
    void unbind(TWindowViewer& v);
    void bindSizingFrame();
    void activeViewerChanged(TWindowViewer* v, bool showSign);
    TWindowViewer* sizedViewer() const;
    TRect limitOf(const TWindowViewer& v) const;
    TRect snapped(const TWindowViewer& v, TRect r) const;
    TPoint screenOf(const TWindowViewer& v, const MouseInfo& m) const;
    void drawGesture(TPoint screen);
    void releaseGesture();
    void openSpliter(TWindowViewer* viewer, const TRect& drawn, const TRect& toolRect, bool canJoin);
    void releaseOverViewer(const MouseInfo& m, TPoint screen);

    TWindowViewerFace& face_;
    TBackground& background_;
    Hooks hooks_;
    std::unique_ptr<TRectangleFrame> CurrentViewerFrame_rm;
    TSizeRectangleFrame SizeableViewerFrame_tm;
    std::unique_ptr<TRectangleFrame> SplitJoinFrame_tm;  // made on the first rectangle
    std::unique_ptr<TRectangleFrame> DrawRectFrame_tm;
    std::unique_ptr<TWindowSpliterForm> spliter_;
    uint8_t FrameDragKind_u8m = kDragTop;
    std::optional<TPoint> MouseDownPoint_rm;  // screen; empty: no press recorded
    TPoint SplitJoinPoint_rm;
    TWindowViewer* SplitJoinBeginViewer_tm = nullptr;
    bool ViewerDrag_b8m = false;
};

}  // namespace viewers
