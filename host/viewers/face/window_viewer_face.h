#pragma once
// The one collection of all viewers on the background: it creates them by
// splitting rectangles into grids, manually and inside other viewers, finds
// them by position, id and point, frees them through the deferred-free
// thread, keeps their stacking order and reports the whole set to the local
// peers (the all-viewer information) after every change.
//
// Everything here runs on the main thread; other threads read only the last
// all-viewer information (lastAllViewerInfo) or ask the main thread for the
// present one (currentAllViewerInfo).
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/viewers/splits/split_joint.h"
#include "host/viewers/viewer/thread_free_viewer.h"
#include "host/viewers/face/viewer_info.h"
#include "host/viewers/viewer/window_viewer.h"

namespace viewers {

class TBackground;
struct RPreviewCaseInfo;
struct RPreviewCaseViewer;
struct RTemplate_SplitsPadInfo;

class TWindowViewerFace : public QObject {
public:
    struct Settings {
        FreeViewerTiming freeTiming;
    };

    // Starts with one split viewer per monitor.
    TWindowViewerFace(TBackground& background, ViewerConfig config, ViewerLinks links, Settings settings);
    TWindowViewerFace(TBackground& background, ViewerConfig config, ViewerLinks links)
        : TWindowViewerFace(background, std::move(config), std::move(links), Settings{}) {}
    ~TWindowViewerFace() override;

    ViewerContext& context() { return context_; }
    const std::vector<TWindowViewer*>& WindowViewerList_tp() const { return List_WindowViewer_tm; }
    const std::vector<TRect>& MonitorList_tp() const { return List_Monitor_tm; }
    int32_t ActiveWindowViewerCounts_n32p() const { return ActiveWindowViewerCounts_n32m; }
    bool Enable_b8p() const { return Enable_b8m; }
    void SetEnable_b8p(bool Value);
    bool StopAlling_b8p() const { return StopAlling_b8m; }
    bool BeginSplitJoin_b8p() const { return BeginSplitJoin_b8m; }

    // Creating.
    void SplitViewer(const TRect& Rect_ri, int32_t Row_n32i, int32_t Column_n32i, TWindowViewer* WindowViewer_ti);
    void SplitViewer(TWindowViewer* WindowViewer_ti, int32_t Row_n32i, int32_t Column_n32i);
    void SplitViewerByIndex(int32_t LT_ViewerIndex_n32i, int32_t RB_ViewerIndex_n32i, int32_t Row_n32i,
                            int32_t Column_n32i);
    void SplitViewerByID(uint64_t LT_ViewerID_u64i, uint64_t RB_ViewerID_u64i, int32_t Row_n32i,
                         int32_t Column_n32i);
    void Do_SplitWindow(bool InDesktop_b8i, int32_t RowCount_n32i, int32_t ColumnCount_n32i);
    // Frees the viewers over the rectangle (free ones too with FreeManualViewer_b8m)
    // and splits it; false, with nothing freed, when the split would be refused.
    bool FreeAndSplit(const TRect& Rect_ri, int32_t Row_n32i, int32_t Column_n32i, bool FreeManualViewer_b8m);
    // CanJoin_b8i: the splitter tool allows joining the viewers under the rectangle.
    void Do_SplitOrJoinWindow(bool InDesktop_b8i, TWindowViewer* WindowViewer_ti, const TRect& DrawRect_ri,
                              int32_t RowCount_n32i, int32_t ColumnCount_n32i, bool CanJoin_b8i);
    void Create_ManualViewer(const TRect& Rect_ri, int32_t Row_n32i, int32_t Column_n32i, bool SetActive_b8i);
    TWindowViewer* Create_ManualViewer(uint64_t ViewerID_u64i, const TRect& Rect_ri, bool SetActive_b8i);
    TWindowViewer* Create_ViewerInViewer(TWindowViewer* ParentViewer_ti, const TRect& Rect_ri, bool SetActive_b8i);

    // Finding.
    TWindowViewer* Get_WindowViewer(TPoint Point_ri, bool Idle_b8i);  // desktop pixels
    TWindowViewer* WindowViewerFromPoint(TPoint Point_ri);            // background client
    void GetViewerInViewers(TWindowViewer* BottomViewer_ti, std::vector<TWindowViewer*>& List_Viewers_to);
    int32_t GetViewerCountInRect_NoParent(const TRect& Rect_ri, bool AndManualViewer_b8m);
    TWindowViewer* GetWindowViewer(int32_t Index_n32i);
    TWindowViewer* GetWindowViewerByID(uint64_t ID_u64i);
    // The viewer whose address another part posted in a message, or nullptr
    // when none of the collection has it (freed since, or never a viewer).
    TWindowViewer* liveViewer(int64_t address) const;
    TWindowViewer* CurrentWindowViewer_tp();
    int32_t GetVideoWindowFullState(int32_t Index_n32i);
    // A viewer's bounds in the background's client coordinates (sub-viewers too).
    TRect clientBoundsOf(const TWindowViewer* viewer) const;

    // Display states.
    void FullToSplit(TWindowViewer* v) { setState(v, kStateSplit); }
    void FullToMonitor(TWindowViewer* v) { setState(v, kStateFullMonitor); }
    void FullToWall(TWindowViewer* v) { setState(v, kStateFullWall); }
    void FullToSplit(int32_t index) { setState(GetWindowViewer(index), kStateSplit); }
    void FullToMonitor(int32_t index) { setState(GetWindowViewer(index), kStateFullMonitor); }
    void FullToWall(int32_t index) { setState(GetWindowViewer(index), kStateFullWall); }
    void Show();
    void Hide();
    // The operator panel at a screen point; set by the host once the panel exists.
    std::function<void(TPoint screen)> OnShowPanel;

    // Play, as far as the collection does it.
    void StopPreview(int32_t ViewerIndex_n32i);
    void StopPreviewByID(uint64_t ViewerID_u64i);
    void StopAllPreview();
    void OpenAllSound();
    void CloseAllSound();

    // Freeing: the viewers leave the list at once and are destroyed later.
    void FreeViewer(TWindowViewer* WindowViewer_ti);
    void FreeViewersInRect(const TRect& Rect_ri, bool FreeManualViewer_b8m);
    void FreeAllViewers();
    size_t queuedForFreeing() const { return freeQueue_->size(); }
    uint64_t destroyedViewers() const { return destroyed_.load(); }
    uint64_t destroyedOffMainThread() const { return destroyedOffMain_.load(); }

    // Order: split viewers by top, then left; free viewers after them.
    void Sort_AllViewer();
    static void Sort_ViewerList(std::vector<TWindowViewer*>& list);

    // The active viewer (the interaction moves it; here only what the
    // collection's own operations need).
    void ActiveViewer(TWindowViewer* viewer, bool ShowSign_b8i, int8_t ControlerKind_n8i);
    void ActiveViewer(int32_t index, bool ShowSign_b8i, int8_t ControlerKind_n8i);
    TWindowViewer* ActivingViewer_tp();

    // Stacking and the split-join band.
    void RefreshAllViewerZOrder();
    static void SortViewerZOrder(std::vector<TWindowViewer*>& List_Viewers_ti);
    static std::vector<TWindowViewer*> GetSubViewers(const std::vector<TWindowViewer*>& List_Viewers_ti,
                                                     uint64_t ParentID_u64i);
    void ShowSubViewrsByZOrder(TWindowViewer* Viewer_ti);
    void ShowAllViewerByZOrder();
    void Begin_SplitJoint();
    void End_SplitJoint();
    ESplitJoin Update_SplitJoint_Rect(TRect& DrawRect_rio);
    // Moves one viewer to a rectangle of desktop pixels (command 540).
    void MoveWindowViewer(TWindowViewer* viewer, const TRect& wallRect);
    // After the work area changed: every viewer again from its fractions.
    void ResetAllWindowViewer();
    // One step of one viewer: -2 down, -1 bottom, 0 top, 1 up.
    void ResetWindowZOrder(TWindowViewer* Viewer_ti, int16_t ZOrder_n16i);
    // The split viewers draw their lines again from the split-line setting.
    void VisibleSplitLine();

    // The operator's gestures, as the wall PC's mouse and the consoles ask for them.
    // Split size -> full monitor (-> full wall) -> split size; a moved split
    // viewer goes back to its cell. ToRCC_b8i: tell the sub-controller too.
    void Do_ViewerDblClick(TWindowViewer* Sender, bool ToRCC_b8i);
    // Two split viewers exchange their cells (and list places); command 527 tells the peers.
    void SwitchWindowViewer(TWindowViewer* A, TWindowViewer* B);
    void SwitchWindowViewer(uint64_t A_ID_u64i, uint64_t B_ID_u64i);
    // The record of one viewer as the all-viewer information has it.
    std::optional<RWindowViwerInfo> viewerInfoOf(const TWindowViewer* viewer);

    // State for the local peers.
    AllViewerInfo allViewerInfo();
    std::vector<uint8_t> GetAllViewerInfo_QFW(bool IncludeMsgHead_b8i);
    void Do_AllViewerInfo_ToQFW();
    void Do_AllViewerInfo_ToBXOG();
    // The set as last pushed, with a head for receiver; safe on any thread.
    std::vector<uint8_t> lastAllViewerInfo(uint16_t receiver) const;
    // The set as the wall has it now (query 473). Off the main thread it is
    // asked of the main thread and waited for up to timeout; a main thread
    // that does not answer in time gets the set as last pushed (logged).
    std::vector<uint8_t> currentAllViewerInfo(uint16_t receiver, std::chrono::milliseconds timeout);
    uint64_t staleViewerInfoAnswers() const { return staleAnswers_.load(); }

    // Cases (face_case_show.cpp). The records of a case that cannot be laid on
    // this wall (empty, or a sub-viewer without its parent) leave the case.
    void ShowPreviewCase(RPreviewCaseInfo& CaseInfo_pri, bool ResetZOrder_b8i);
    // For the work-state restore: no titles closed, no pause of the pictures.
    void ShowPreviewCase_Direct(RPreviewCaseInfo& CaseInfo_pri, bool PlayingStateEnable_b8i);
    void ShowCaseViewer(RPreviewCaseInfo& CaseInfo_pri, bool ResetZOrder_b8i, bool Sync_b8i);
    // Lays the template's viewers like a case without contents; the viewers
    // taken over keep what they show.
    void ShowSplitsTemplate(const RTemplate_SplitsPadInfo& Template_ri);
    // The next viewer whose case start is pending; nullptr when none.
    TWindowViewer* GetCasePlayViewer();
    bool CaseShowing_b8p() const { return CaseShowing_b8m; }
    bool GroupPreviewing_b8p() const { return GroupPreviewing_b8m; }
    bool StopShowYUV_b8p() const { return StopShowYUV_b8m; }
    // The case's viewers as a case record holds them (case creation).
    std::vector<RPreviewCaseViewer> caseViewers();

    // A console's remote editing of the content of the viewer with that id;
    // false when it plays nothing or its content has no such mode.
    bool StartClientEdit(uint64_t ViewerID_u64i);
    bool StopClientEdit(uint64_t ViewerID_u64i);
    // One tick of the wall PC's pointer: while it stays still, each shared
    // desktop in editing counts the ticks and stops editing after more than
    // stopEditAfter; a move starts every count again.
    void CountSharerIdle(bool pointerStill, uint32_t stopEditAfter);
    // A sender's wish to show its desktop, or to end showing it: the viewer
    // that shows it stops; else it starts in the active viewer, a second
    // after that viewer's content was stopped (the receiver needs the pause
    // to end the old share). userData is carried, not used.
    void ConnectDesktop_OnActiveViewer(const std::u16string& ID_s16i, uint32_t UserData_u32i);
    static constexpr int kConnectDesktopPauseMs = 1000;

    // Housekeeping.
    bool AddHDCount();
    void DecHDCount();
    void RefreshViewerColor();
    TWindowViewer* FindScreencasterVeiwer(const std::u16string& Screencaster_ID_s16i);
    // A viewer shows that document already (a second one opens it read-only).
    bool FindWORDFilePlaying(const std::u16string& file);
    // Content objects by kind; the host's contents add theirs at start-up.
    ContentMakers& contentMakers() { return context_.contents; }

private:
    void Init_WindowViewers();
    TWindowViewer* newSplitViewer();
    TWindowViewer* Create_ManualViewerUnlocked(uint64_t id, const TRect& r);
    void adopt(TWindowViewer* v);
    bool overSplitLimit(size_t added) const;
    bool overSplitLimit(size_t kept, size_t added) const;
    // A split of r with kept viewers beside its grid: 1..16 each way, within MSC.
    bool splitAllowed(const TRect& r, int32_t rows, int32_t columns, size_t kept) const;
    void splitWholeBackground(int32_t rows, int32_t columns);
    // What FreeViewersInRect would take.
    std::vector<TWindowViewer*> viewersInRect(const TRect& Rect_ri, bool FreeManualViewer_b8m);
    void finishCreating();
    void pushAllViewerInfo();
    void sendActiveViewerNotice(const TWindowViewer* viewer, int8_t controllerKind);
    void setState(TWindowViewer* v, int32_t state);
    std::vector<TWindowViewer*> visited() const;
    int32_t viewerColor();
    void renumber();
    void replaceList(std::vector<TWindowViewer*> kept, TWindowViewer* current);
    void queueForFreeing(TWindowViewer* v);
    void destroyDue();
    void onRightButtonReleased(TWindowViewer& v, TPoint screen);
    enum class CaseContents { Restart, Keep };
    void layCase(RPreviewCaseInfo& info, bool resetZOrder, CaseContents contents);
    std::vector<TWindowViewer*> rebuildFromRecords(std::vector<RPreviewCaseViewer*>& records);
    void placeFromRecord(TWindowViewer* v, const RPreviewCaseViewer& r, const TRect& client);
    void restartCaseContents(const std::vector<TWindowViewer*>& placed, std::vector<RPreviewCaseViewer*>& records);
    void attachSubViewers(const std::vector<TWindowViewer*>& viewers, const std::vector<RPreviewCaseViewer*>& records);
    bool startSharedDesktop(TWindowViewer* v, const RPreviewCaseViewer& r);
    bool startCaseContent(TWindowViewer* v, const RPreviewCaseViewer& r);
    void startPendingCasePlays();

    TBackground& background_;
    ViewerContext context_;
    std::vector<TRect> List_Monitor_tm;  // desktop pixels, in screen order
    std::vector<TWindowViewer*> List_WindowViewer_tm;
    bool ViewerListChanging_b8m = false;
    bool CaseShowing_b8m = false;     // for the whole of ShowCaseViewer
    bool GroupPreviewing_b8m = false; // for the whole of a case show
    bool StopShowYUV_b8m = false;
    std::mutex CS_CasePlay_tm;        // guards the viewers' pending case starts
    int32_t ActiveWindowViewerCounts_n32m = 0;
    int32_t CurrentViewerNum_n32m = -1;
    bool Enable_b8m = true;
    bool StopAlling_b8m = false;
    bool BeginSplitJoin_b8m = false;
    std::mutex ManualCreate_CS_tm;
    std::mutex HDCS_tm;  // guards HDCounts_u8m: play threads take and return slots
    uint8_t HDCounts_u8m = 0;
    std::shared_ptr<FreeViewerQueue> freeQueue_;
    std::atomic<uint64_t> destroyed_{0}, destroyedOffMain_{0};
    std::atomic<uint64_t> staleAnswers_{0};  // 473 answered from the last push: the main thread was late
    mutable std::mutex infoMutex_;  // guards lastInfo_
    AllViewerInfo lastInfo_;
    std::map<uint64_t, uint32_t> sharerIdleTicks_;  // by viewer id: shared desktops in editing
};

}  // namespace viewers
