#pragma once
// One viewer: a rectangular native window on the background (or inside
// another viewer) in which one content is shown. It keeps its identity, its
// rectangles in pixels and as fractions of its reference area, its display
// state (split size, full monitor, full wall) and its play context. The
// content operations that fill the play context live with the contents.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/viewer/play_context.h"
#include "host/viewers/viewer/viewer_content.h"
#include "host/viewers/face/viewer_environment.h"
#include "host/viewers/viewer/viewer_panel.h"

namespace viewers {

class TBackground;
class TWindowViewer;

// Shared by the collection and its viewers; the collection owns it.
struct ViewerContext {
    explicit ViewerContext(TBackground& b) : background(b) {}
    TBackground& background;
    ViewerConfig config;
    ViewerLinks links;
    MissingHooks unwired{"viewers"};
    std::vector<TRect> monitors;  // desktop pixels, taken when the collection starts
    // A right-button release on a viewer that may open the operator panel.
    std::function<void(TWindowViewer&, TPoint screen)> rightButtonReleased;
    ContentMakers contents;                 // the objects that show each kind
    std::function<bool()> takeHdSlot;       // AddHDCount
    std::function<void()> hdSlotReturned;   // a stopped media file gives its decoding slot back
    std::function<bool(const std::u16string&)> documentPlaying;  // FindWORDFilePlaying
};

enum EViewerState : int32_t { kStateSplit = 0, kStateFullMonitor = 2, kStateFullWall = 3 };

constexpr uint64_t kNoViewer = 0;
constexpr uint64_t kFreeingParent = ~0ULL;  // detached from its parent on the way out
inline bool isRealId(uint64_t id) { return id != 0 && id != ~0ULL; }

class TWindowViewer : public TViewerPanel {
public:
    struct ViewerEvents {
        NotifyEvent OnClick_fm, OnDblClick_fm, OnResize_fm, OnMouseEnter_fm, OnMouseLeave_fm;
        MouseEvent OnMouseDown_fm, OnMouseUp_fm, OnMouseMove_fm, OnMouseWheel_fm;
        WheelEvent OnMouseWheelDown_fm, OnMouseWheelUp_fm;
        std::function<void(TWindowViewer* sender, int32_t prevZOrder)> OnToRefresh_WPSPPT_fm;
        std::function<void(TWindowViewer* sender, int key, Qt::KeyboardModifiers shift)> OnKeyDown_fm,
            OnKeyPress_fm, OnKeyUp_fm;
    };

    // An id of 0 or all ones asks for a new one. Created hidden on the
    // background's panel.
    TWindowViewer(ViewerContext& context, uint64_t ID_u64i, uint64_t ParentID_u64i);
    ~TWindowViewer() override;

    uint64_t ID_u64p() const { return ID_u64m; }
    uint64_t ParentID_u64p() const { return ParentID_u64m; }
    void SetParentID_u64p(uint64_t id) { ParentID_u64m = id; }
    void ResetID(uint64_t ID_u64i, uint64_t ParentID_u64i);
    bool isTopLevel() const { return !isRealId(ParentID_u64m); }

    TWindowViewer* ParentViewer_tp() const { return ParentViewer_tm; }
    const std::vector<TWindowViewer*>& List_SubViewer_tp() const { return List_SubViewer_tm; }
    void SetParentViewer(TWindowViewer* ParentViewer_ti, bool ToFree_b8i);
    void Add_SubViewer(TWindowViewer* Viewer_ti);
    void Remove_SubViewer(TWindowViewer* Viewer_ti);

    // Pixels in the parent's client coordinates; right and bottom exclusive.
    TRect BoundsRect() const;
    void SetBoundsRect(const TRect& Value);
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    void Refresh_BoundRect();
    TRect clientRect() const { return {0, 0, width(), height()}; }
    // The parent viewer's client rectangle, else the background's.
    TRect referenceArea() const;
    const RCoordinateRect& FRect_Bounds_rp() const { return FRect_Bounds_rm; }
    const RCoordinateRect& FRect_Split_rp() const { return FRect_Split_rm; }
    TRect WindowRect_Split_rp() const { return WindowRect_Split_rm; }
    void SetWindowRect_Split_rp(const TRect& Value);
    TRect WindowRect_Monitor_rp() const { return WindowRect_Monitor_rm; }
    TRect BoundsRect_Prev() const { return BoundsRect_Prev_rm; }
    void SetBoundsRect_Prev(const TRect& r) { BoundsRect_Prev_rm = r; }

    int32_t ViewerState_n32p() const { return ViewerState_n32m; }
    void SetViewerState_n32p(int32_t Value);
    void SetViewerState_Ex_n32p(int32_t Value) { ViewerState_n32m = Value; }
    bool ManualCreate_b8p() const { return ManualCreate_b8m; }
    void SetManualCreate_b8p(bool Value);
    bool Freeing_b8p() const { return Freeing_b8m; }
    void SetFreeing_b8p(bool Value);
    bool Moving_b8p() const { return Moving_b8m; }
    void SetMoving_b8p(bool Value);
    bool Floating_b8p() const { return Floating_b8m; }
    void SetFloating_b8p(bool Value) { Floating_b8m = Value; }
    int32_t ZOrder_n32p() const { return ZOrder_n32m; }
    void SetZOrder_n32p(int32_t Value);
    int32_t Index_n32p() const { return Index_n32m; }
    void SetIndex_n32p(int32_t Value) { Index_n32m = Value; }
    bool LockDrag_b8p() const { return LockDrag_b8m; }
    void SetLockDrag_b8p(bool Value) { LockDrag_b8m = Value; }
    bool MouseDblClicking_b8p() const { return MouseDblClicking_b8m; }
    bool WaitCasePlay_b8p() const { return WaitCasePlay_b8m; }
    // Bounds off the split cell, the monitor place and the whole wall.
    bool Draged() const;

    void ShowColor(int32_t Color_n32i) { setPanelColor(Color_n32i); }
    void HideColor() { setPanelColor(0); }
    const std::u16string& Caption_s16p() const { return Caption_s16m; }
    void SetCaption_s16p(std::u16string caption);

    RPlayContext& PlayContext_prp() { return PlayContext_rm; }
    const RPlayContext& PlayContext_prp() const { return PlayContext_rm; }
    uint64_t CycleTeamID_u64p() const { return CycleTeamID_u64m; }
    void SetCycleTeamID_u64p(uint64_t id) { CycleTeamID_u64m = id; }
    bool Cycling_b8p();
    // The viewer joins a cycle team, whose thread then starts its items here;
    // false for 0 and all ones.
    bool StartCycle(uint64_t CycleTeamID_u64i);
    void StopCycle();
    bool SoundPlaying_b8p() const { return PlayContext_rm.Head_r.Sound_b8; }
    void StoragePoint(TPoint p);
    TPoint GetStoragePoint();

    // Content operations (window_viewer_content.cpp). Each start stops what
    // the viewer showed and reports the play state to the local peers.
    bool Playing_b8p() const;
    void StopPlay(bool StopCycle_b8i);
    bool OpenSound();
    void CloseSound(bool ToQfw_b8i);
    PlayResult StartPlay_MediaFile(const std::u16string& MediaFile_s16i, bool HD_b8i, bool Sound_b8i,
                                   uint8_t Volume_u8i, bool CasePlay_b8i);
    void SetVolume_MediaFile(bool Sound_b8i, uint8_t Volume_u8i);
    PlayResult ShowPicture(const std::u16string& PictureFile_s16i, bool CasePlay_b8i);
    PlayResult Start_WebViewer(const std::u16string& URL_s16i, uint8_t Kernel_u8i, bool Update_b8i,
                               uint32_t UpdateTime_u32i, bool CasePlay_b8i);
    PlayResult StartPlay_OfficeFile(uint8_t OfficeFileType_u8i, const std::u16string& OfficeFile_s16i,
                                    bool CasePlay_b8i, bool ReadOnly_b8i);
    PlayResult StartPlayScreencaster(const std::u16string& ID_s16i, uint8_t Volume_u8i, bool CasePlay_b8i);
    PlayResult StartPlay_Camera(uint64_t DeviceID_u64i, uint16_t Channel_u16i, bool CasePlay_b8i);
    PlayResult DockWindow(uint32_t WindowHandle_u32i);
    PlayResult DockApp(uint64_t AppID_u64i, const std::u16string& AppFile_s16i, const std::u16string& CmdLine_s16i,
                       const std::u16string& AlarmContent_s16i);
    // A viewer's content as a case or a console names it: kind, sub-kind, text.
    PlayResult StartPlay_ByContent(const std::u16string& Content_s16i, uint8_t Kind_u8i, uint8_t SubKind_u8i);
    PlayResult Start_CasePlay();
    // 41 bytes while nothing is shown, else 47; receiver the sub-controller.
    // A console's remote editing of what is shown; false when the content
    // has no such mode (or nothing is shown).
    bool StartClientEdit();
    bool StopClientEdit();
    // A shared desktop in this viewer is being steered from a console.
    bool SharerEditing_b8p() const { return content_ && content_->editing(); }
    void StopSharerEdit();
    std::vector<uint8_t> playStateMessage() const;
    void SendPlayState();
    const ViewerContent* content() const { return content_.get(); }
    ViewerContent* content() { return content_.get(); }
    // What the content's player tells its viewer between start and stop; a
    // word from a content that is no longer this viewer's is ignored. Lost:
    // the player is gone and is being started again, so nothing shows (the
    // viewer's own background) and the peers hear it is not playing. Back:
    // it shows again. Given up: the request is kept, a stand-in shows why
    // (the content is freed later, off the content's own call).
    void contentLost(const ViewerContent* from, const std::u16string& why);
    void contentBack(const ViewerContent* from);
    void contentGaveUp(const ViewerContent* from, const std::u16string& why);
    // Something plays: a content runs and its player is not away. What the
    // play state and the viewer set tell the peers (a kept request that does
    // not show is no play).
    bool ShowsContent_b8p() const { return content_ != nullptr && !contentAway_; }
    // Why the kept request is not shown (nullopt while it is, or nothing is asked).
    std::optional<PlayResult> failedStart() const { return failedStart_; }
    // What the viewer draws in place of a content that did not start: the
    // source's name and why; empty while there is none.
    std::u16string standInText() const;

    ViewerEvents& events() { return events_; }
    ViewerContext& context() { return context_; }

    int32_t TimeCount_n32c = 0;   // age in the deferred-free queue
    int32_t OldZOrder_n32c = 0;   // z-order before the full-wall state
    std::u16string ContextStr_s16c;

protected:
    void handleMouseDown(const MouseInfo& m) override;
    void handleMouseUp(const MouseInfo& m) override;
    void handleMouseMove(const MouseInfo& m) override;
    void handleClick() override;
    void handleDblClick() override;
    void handleWheel(const MouseInfo& m) override;
    void handleKey(int event, int key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setGeometryOf(const TRect& r);
    void boundsChanged();
    void computeMonitorRect(const TRect& split);
    void layoutSubViewers();
    void bindPanelEvents();
    // Remote control: the event to the content, at a point of the client area.
    void sendRemoteMouse(int32_t event, uint8_t button, uint16_t shift, int32_t wheelDelta, TPoint at);

    ViewerContext& context_;
    uint64_t ParentID_u64m = 0;
    uint64_t ID_u64m = 0;
    TWindowViewer* ParentViewer_tm = nullptr;
    std::u16string Caption_s16m;
    PlayResult startContent(const ContentRequest& request, bool CasePlay_b8i);
    PlayResult refuse(const ContentRequest& request, PlayResult why);
    PlayResult keepFailed(const ContentRequest& request, PlayResult why);
    void stopContent();
    void paintStandIn();
    void paintBackgroundNow();

    bool ForceDoResize_b8m = false;
    std::mutex CS_tm;  // guards Busy_b8m: case and cycle threads ask for starts too
    bool Busy_b8m = false;
    std::unique_ptr<ViewerContent> content_;
    std::optional<PlayResult> failedStart_;  // the play context holds a request that did not start
    std::u16string failedWhy_;               // the stand-in's reason when the player gave it; else the result's name
    bool contentAway_ = false;               // the content's player is gone and being started again
    uint64_t contentStarts_ = 0;             // tells a content apart from a later one at the same address
    RCoordinateRect FRect_Bounds_rm, FRect_Split_rm;
    bool ManualCreate_b8m = false;
    int32_t ResizeSign_n32m = -1;
    bool VisibleSplitLine_b8m = true;
    std::vector<TWindowViewer*> List_SubViewer_tm;
    std::mutex SPCS_tm;  // guards StoragePoint_rm
    TPoint StoragePoint_rm;
    TPoint MouseMovingPoint_rm{2147483646, 2147483646};
    int32_t ZOrder_n32m = 0;
    int32_t ZOrder_ResizePrev_n32m = -1;
    TRect BoundsRect_Prev_rm;
    int32_t Index_n32m = 0;
    bool MouseEntered_b8m = false;
    bool LockDrag_b8m = false;
    bool VideoDrawEnabled_b8m = true;
    bool Freeing_b8m = false;
    bool MouseBothKeyDowned_b8m = false;
    bool MouseDblClicking_b8m = false;
    bool WaitCasePlay_b8m = false;
    uint64_t CycleTeamID_u64m = ~0ULL;
    RPlayContext PlayContext_rm;
    int32_t ViewerState_n32m = kStateSplit;
    TRect WindowRect_Split_rm;
    TRect WindowRect_Monitor_rm;
    int32_t CaptionCode_n32m = -1;
    int32_t CaptionWritedCode_n32m = -1;
    bool Floating_b8m = false;
    bool Moving_b8m = false;
    ViewerEvents events_;
};

}  // namespace viewers
