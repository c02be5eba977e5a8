#pragma once
// The console's model of the current host's wall: one mirrored viewer per
// viewer of the host, on the preview panel over the live wall picture. The
// operator selects, moves, resizes, stacks, splits, joins and closes viewers
// on it and drops sources onto them; every change goes to the host as a
// command and the mirror is rebuilt or patched only from what the host
// answers. Main thread only.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/rect.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/log.h"

namespace viewers {
class TRectangleFrame;
class TSizeRectangleFrame;
}  // namespace viewers

namespace console {

// What a drop onto a viewer comes from; the lists of the main form register
// their kind, a mirrored viewer is one by itself.
enum class EDragSourceKind {
    Viewer,
    HostItem,
    Case,
    Template,
    Office,
    Video,
    Image,
    Window,
    WebSite,
    VideoDevice,
    Application,
    Input,
    CycleTeam,
};

// The dropped item as its list reads it; which fields count depends on the kind.
struct RDropContent {
    std::u16string Name;    // file name, site, sharer id, executable
    std::u16string Params;  // application parameters
    std::u16string Alarm;   // application alarm content
    uint64_t ID = 0;        // device, application or team id
    uint32_t Number = 0;    // window handle, refresh period
    uint16_t Channel = 0;   // camera channel
    uint8_t SubKind = 0;    // office file type, browser kind
    bool Timed = false;     // timed refresh of a web page
};
// nullopt: the list has nothing to give (no selection): the drop does nothing.
using TDropReader = std::function<std::optional<RDropContent>(QWidget* item)>;

// The controls around the mirror that it reads, and the forms it opens.
struct RMirrorSurroundings {
    QWidget* mainForm = nullptr;            // bounds that the forms stay within
    QWidget* playBackground = nullptr;      // PlayBG_Panel_tc: a drop outside it stops the play
    QWidget* playImage = nullptr;           // Play_Image_tc: the live picture (the bare wall)
    std::function<bool()> splitLinesShown;  // SplitLines_CheckBox_tc
    std::function<bool()> swapMode;         // SwitchViewerMode_RadioButton_tc
    std::function<bool()> splitFormVisible;
    // The viewer-in-viewer form, at the band's bottom-right corner (screen).
    std::function<void(QPoint screenAt)> openViewerInViewerForm;
    // The split form in area mode, its top-left at the band's bottom-right corner (screen).
    std::function<void(QPoint screenAt)> openSplitFormArea;
    // The split form in viewer mode, its top-left at the cursor (screen).
    std::function<void(QPoint screenAt)> openSplitFormViewer;
    // The split form's X, Y, W, H boxes; nullopt clears them to 0.
    std::function<void(const std::optional<common::TRect>& wallRect)> showCurrentBounds;
    // A drop of a host item, a case or a template: the main form's or the
    // template form's double click on it.
    std::function<void(QWidget* item)> hostItemDoubleClick;
    std::function<void(QWidget* item)> caseDoubleClick;
    std::function<void(QWidget* item)> templateDoubleClick;
    // The function bar over the picture (its alpha drops on entering a viewer).
    std::function<void()> viewerEntered;
    // Where the cursor stands on the screen; QCursor's when unset.
    std::function<QPoint()> cursorPos;
};

class TWindowViewerFace : public QObject {
public:
    explicit TWindowViewerFace(TMirrorLink& link, RMirrorSurroundings surroundings = {});
    ~TWindowViewerFace() override;
    TWindowViewerFace(const TWindowViewerFace&) = delete;
    TWindowViewerFace& operator=(const TWindowViewerFace&) = delete;

    // Also binds the drops and the mouse of the live picture.
    void SetSurroundings(RMirrorSurroundings s);
    RMirrorSurroundings& Surroundings() { return s_; }

    // The preview panel: viewers, marks and the split-lines panel lie on it.
    void SetParent(QWidget* panel);
    QWidget* Parent() const { return Parent_tm; }
    void Show();
    void Hide();
    // The panel's resize: the mark goes, every viewer is placed anew.
    void OnResize();
    // A host switch: every viewer goes; the next viewer list rebuilds.
    void FreeViewers();

    const std::vector<TWindowViewer*>& WindowViewerList_tp() const { return List_WindowViewer_tm; }
    TWindowViewer* CurrentWindowViewer_tp() const;
    int32_t CurrentViewerNum() const { return CurrentViewerNum_n32m; }
    TWindowViewer* ViewerByID(uint64_t id) const;

    // The host's pushes of its current host (MainType 1 SubType 212; MainType
    // 2 SubTypes 501, 503, 509, 510, 527, 540). False: not one of them, or
    // refused whole (logged) and the mirror is as it was.
    bool HandleHostMessage(std::span<const uint8_t> message);
    void CreateViewers(std::vector<viewers::ViewerInfoEntry> list);
    void RefreshViewerBounds();
    static std::vector<TWindowViewer*> SortViewerZOrder(std::vector<TWindowViewer*> viewers);

    void ActiveViewer(TWindowViewer* viewer, bool ReActive_b8, bool ToQDMX_b8);
    void HideActiveViewerSign();
    void ShowActiveViewerSign();
    viewers::TRectangleFrame& CurrentViewerFrame() const { return *CurrentViewerFrame_rm; }
    viewers::TSizeRectangleFrame& SizeableViewerFrame() const { return *SizeableViewerFrame_tm; }
    QWidget& SplitLinesPanel() const { return *SplitLines_Panel_tm; }
    void DrawSplitLines_SplitLinesPanel();

    // Commands to the current host (nothing unless it is logged in).
    void MoveTo_WindowViewer(TWindowViewer* viewer, QPoint ToPosition);
    void ResetWindowZOrder(uint64_t ViewerID, int16_t ZOrder_n16);
    void SplitViewer_QDMX(uint64_t ViewerID, int32_t Rows, int32_t Columns);
    void SplitViewer_QDMX(int32_t Rows, int32_t Columns);
    void SwitchViewer_QDMX(uint64_t ViewerID_A, uint64_t ViewerID_B);
    void ResetViewerBounds_QDMX(uint64_t ViewerID, const common::TRect& NewBoundsRect);
    void CreateManualViewer_QDMX();
    void CreateViewerInViewer_QDMX(TWindowViewer* ParentViewer);
    void CloseViewer_QDMX();
    void CloseAllViewer_QDMX();
    void DoVisible_SplitLine_QDMX();
    void OpenAllSound();
    void CloseAllSound();
    void StopAllPlay();
    void ShowPreviewCase(uint64_t ID);
    void CreatePreviewCase(const std::u16string& CaseName, bool ScrollTitle_b8);
    void DeletePreviewCase(uint64_t ID);
    void CaseCheckedChange(uint64_t ID, bool Checked_b8);
    void CasePlayTimeChange(uint64_t ID, uint16_t PlayTime_u16);
    // To the logged-in host with that login id, current or not.
    void CycleCase(uint64_t LoginID, bool Start_b8, uint8_t Kind_u8);
    // To the current host, logged in or not, with its record's login id: for
    // a console whose one link refuses to send while logged out.
    void CycleCase(bool Start_b8, uint8_t Kind_u8);
    // The split forms' commands: the viewers' background colour (547, also
    // kept as the host's colour) and a split template by its index (539).
    void SetViewerColor_QDMX(int32_t color);
    void ApplySplitTemplate_QDMX(int32_t index);

    // Split and join.
    bool Begin_SplitJoint(TWindowViewer* BeginViewer);
    void End_SplitJoint();
    // 1 inside one split viewer, 2 grown to whole viewers (the band takes
    // the grown rectangle), 3 a free area.
    int ClassifySplitJoin(common::TRect& band);
    viewers::TRectangleFrame* SplitJoinFrame() const { return SplitJoinFrame_tm.get(); }
    viewers::TRectangleFrame* DrawRectFrame() const { return DrawRectFrame_tm.get(); }
    TWindowViewer* SplitJoin_BeginViewer() const { return SplitJoin_BeginViewer_tm; }

    // The mouse on a viewer (viewer set) or on the live picture (nullptr);
    // positions on the panel, the screen position of the cursor alongside.
    void ViewerMouseDown(TWindowViewer* viewer, Qt::MouseButton button, QPoint screen);
    void ViewerMouseMove(TWindowViewer* viewer, Qt::MouseButtons held, QPoint screen);
    void ViewerMouseUp(TWindowViewer* viewer, Qt::MouseButton button, QPoint screen);
    void ViewerClick(TWindowViewer* viewer);
    void ViewerDblClick(TWindowViewer* viewer);

    // Drag and drop.
    void RegisterDragSource(QWidget* list, EDragSourceKind kind, TDropReader read = {});
    // A drop of source onto target (a viewer, or nullptr for none) at a
    // screen position.
    void WindowViewerOnDragDrop(TWindowViewer* target, QWidget* source, QPoint screen);
    void HandleEndDrag(QPoint screen);
    void StartViewerDrag(TWindowViewer* viewer);
    bool ViewerDragging() const { return ViewerDrag_b8m; }

    // Sizing grips.
    bool HandleDrag(uint8_t kind, int32_t dx, int32_t dy);
    void HandleDrag_MouseDown();
    void HandleDrag_MouseUp();
    bool AutoAlign_b8m = true;
    static constexpr int32_t kSnapDistance = 16;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindowViewer* newViewer();
    void bindPicture(QWidget* picture);
    bool applyRecordPush(std::span<const uint8_t> message, bool byId);
    bool applySwap(std::span<const uint8_t> message);
    bool applyActive(std::span<const uint8_t> message);
    void activateAfterPush(TWindowViewer* pushed);
    // A record fit to show: its fractions within reach.
    static bool usable(const viewers::RWindowViwerInfo& info);
    TWindowViewer* topLevelAncestor(TWindowViewer* viewer) const;
    // The parent a record names among the viewers, nullptr for top-level or
    // a chain that reaches no top-level viewer.
    TWindowViewer* parentFor(TWindowViewer* viewer, uint64_t parentId) const;
    void refreshSubViewerBounds(TWindowViewer* parent);
    void showSubViewersByZOrder(class QPainter& p, TWindowViewer* parent, bool draw);
    void paintSplitLines(class QPainter& p);
    TWindowViewer* topLevelViewerAt(QPoint panelPoint) const;
    QPoint toPanel(QPoint screen) const;
    QPoint bandCornerOnScreen() const;
    std::vector<common::TRect> splitCells() const;
    uint64_t loginId() const;
    bool send(std::vector<uint8_t> bytes);
    void fitSizingFrame();
    void snapEdges(common::TRect& r, uint8_t kind, TWindowViewer* viewer) const;
    std::optional<EDragSourceKind> kindOf(QWidget* source, QWidget** item) const;

    TMirrorLink& link_;
    RMirrorSurroundings s_;
    platform::Log log_{"console.mirror"};
    QWidget* Parent_tm = nullptr;
    // The panel's children go with it: the viewers then are not ours to free.
    QPointer<QWidget> parentAlive_;
    bool shown_ = true;
    QPointer<QWidget> SplitLines_Panel_tm;
    std::vector<TWindowViewer*> List_WindowViewer_tm;
    std::unique_ptr<viewers::TRectangleFrame> CurrentViewerFrame_rm;
    int32_t CurrentViewerNum_n32m = -1;
    std::unique_ptr<viewers::TSizeRectangleFrame> SizeableViewerFrame_tm;
    uint8_t FrameDragKind_u8m = 0;
    std::unique_ptr<viewers::TRectangleFrame> SplitJoinFrame_tm;
    std::unique_ptr<viewers::TRectangleFrame> DrawRectFrame_tm;
    TWindowViewer* SplitJoin_BeginViewer_tm = nullptr;
    TWindowViewer* SplitJoin_EndViewer_tm = nullptr;
    QPoint MouseDownPoint_rm;  // screen
    bool MouseMoved_b8m = false;
    bool ViewerDrag_b8m = false;
    TWindowViewer* DragingViewer_tm = nullptr;
    std::map<QWidget*, std::pair<EDragSourceKind, TDropReader>> dragSources_;
    QPointer<QWidget> boundPicture_;
    bool clickAfterDouble_ = false;  // the release that ends a double click is no click
};

}  // namespace console
