#pragma once
// The multi-host console's one window: a frameless window over the primary
// monitor with a painted frame, the source pages at the left, the current
// host's live wall picture in the middle with its function bar, the right bar
// of managers and view modes, and the bottom bar with its tabs beside the
// host list and the function buttons.
//
// The wall mirror and the forms and lists of the other areas reach the window
// through IWallMirror, RMainFormHooks and the view slots, so that the window
// works, and is tested, with any of them missing. Main thread only; workers
// reach it by posted messages.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/base/rect.h"
#include "console/multi/main_picture.h"
#include "console/multi/window/main_layout.h"
#include "console/multi/zrpw_info.h"
#include "platform/messages.h"

class TLanguageManager;
class QMouseEvent;
class QWheelEvent;

namespace panel {
class TButton;
class TCheckBox;
class TImage;
class TPanel;
class TRadioButton;
}  // namespace panel

namespace viewers {
class TSizeRectangleFrame;
}

namespace console {

class TConfigSet;
class TPNGButton;
class TTrackCtrlBar_PlayFrameZoom;
class TZRPWManager;

// The wall mirror as the window drives it: the viewers it draws over the live
// picture and the mouse on that picture in control mode (positions in the
// sender's coordinates).
class IWallMirror {
public:
    virtual ~IWallMirror() = default;
    virtual void RefreshViewerBounds() = 0;
    virtual void OpenAllSound() = 0;
    virtual void CloseAllSound() = 0;
    virtual void StopAllPlay() = 0;
    // The current viewer's StopPlay(true); nothing without a current viewer.
    virtual void StopCurrentViewer() = 0;
    virtual void ViewerMouseDown(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                 int Y) = 0;
    virtual void ViewerMouseMove(QWidget* Sender, Qt::MouseButtons Held, Qt::KeyboardModifiers Shift, int X,
                                 int Y) = 0;
    virtual void ViewerMouseUp(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                               int Y) = 0;
    virtual void HideActiveViewerSign() = 0;
    virtual void Reparent() = 0;
    virtual void DrawSplitLines_SplitLinesPanel() = 0;
    // The current host logged in: the mirror is shown.
    virtual void ShowViewers() {}
    // The mirror is hidden, its viewers kept.
    virtual void HideViewers() {}
    // No host is current: every viewer goes and the mirror is hidden.
    virtual void ReleaseViewers() {}
};

class TMainForm;

// What the areas built elsewhere do at the window's steps; an empty hook does
// nothing.
struct RMainFormHooks {
    using Step = std::function<void(TMainForm&)>;
    Step OnOffBarShown;        // show: the on/off bar's click and leave, once
    Step FillHostList;         // show: a tile per listed host
    Step BuildFunctionGroups;  // show: the function-button groups
    Step OpenMaterialDepotManager;
    Step OpenScrollTitles;
    Step OpenSystemManager;
    Step OpenViewerTemplates;
    Step OpenWindowSpliter;
    Step OpenViewEditor;
    Step OpenVideoDeviceSettings;
    // A grip release moved a function button: the function file is saved.
    std::function<void()> SaveFunctions;
    Step LanguageCaptions;  // the captions of the lists and forms of the other areas
    // A host's login result (the record is never null here).
    std::function<void(TMainForm&, const PZRPWInfo& record, int32_t status)> LoginStatus;
    // A host message (2124): the whole message, the record it came for, and
    // LParam (kReplayLParam for a replay of the current host's cache).
    std::function<void(TMainForm&, std::span<const uint8_t> message, const PZRPWInfo& from, int64_t lParam)>
        HostMessage;
    // No host is current any more and the last one logged out: each area
    // lets go of the lists it showed for it.
    std::vector<Step> ReleaseHostViews;
    std::function<void(TMainForm&, const QImage& picture)> MainPictureShown;  // after it is shown
};

// The views of the source pages, in the page buttons' order.
enum class ESourcePage { Media, Image, Web, Office, Input, VideoDevice, DockSoft, DockApp };
constexpr size_t kSourcePages = 8;
// The views under the live picture, one shown at a time.
enum class EBottomView { Cases, CycleItems, MediaControlers, WebControlers, PPTControlers };
constexpr size_t kBottomViews = 5;

// The function button in the size frame and its record's saved place.
struct RSizeFrameTarget {
    QWidget* Button = nullptr;
    common::TRect* RecordBounds = nullptr;  // the function record's BoundsRect_r
};

// How a console's window differs from the multi-host console's: each field
// is one difference the shared window reads. The defaults are the multi-host
// console's; oneHost() is the touch console's, whose window shows one host
// over its control link and has no host list.
struct RWindowVariant {
    // The host list with its tabs and editors, and the function groups with
    // their size frame.
    bool HostList = true;
    // Workers hand controls back to be freed (3029).
    bool FreesWorkerObjects = true;
    // The wall picture is shown, and the mouse on it handled, only for the
    // current host.
    bool PictureNeedsCurrentHost = true;
    // The show steps run once (Showed_b8m) and also fill the host list,
    // build the function groups and reset the picture's panel.
    bool ShowOnce = true;
    // The zoom bar posts 2125 (LParam 0), on which the picture zooms, and the
    // show posts 2125 with -100 for the split lines.
    bool ZoomByMessage = false;
    // The right bar's managers at fixed places, the templates shown.
    bool FixedManagerPlaces = false;
    // The viewer-manager, title, depot, device and template buttons open
    // their forms only with a current host.
    bool ManagersNeedHost = true;
    // The host's kinds also decide the view-edit button, the templates stand
    // above the titles, the keyboard below the system manager, and the
    // bottom buttons close up from the right.
    bool KindsPlaceEditAndKeyboard = false;
    // The one logo, read once at creation and then deleted; empty: each
    // host's logo from its system folder as it becomes current.
    std::filesystem::path LogoFile;
    // The wall's rectangle for the fit, the full-screen refit and the zoom,
    // read without a login test; empty: the current logged-in host's work area.
    std::function<common::TRect()> WallRect;

    static RWindowVariant oneHost(std::function<common::TRect()> wallRect, std::filesystem::path logoFile = {}) {
        RWindowVariant v;
        v.HostList = false;
        v.FreesWorkerObjects = false;
        v.PictureNeedsCurrentHost = false;
        v.ShowOnce = false;
        v.ZoomByMessage = true;
        v.FixedManagerPlaces = true;
        v.ManagersNeedHost = false;
        v.KindsPlaceEditAndKeyboard = true;
        v.WallRect = std::move(wallRect);
        v.LogoFile = std::move(logoFile);
        return v;
    }
};

class TMainForm : public QWidget {
public:
    struct Settings {
        TZRPWManager* manager = nullptr;  // null: never a current host
        TLanguageManager* language = nullptr;
        TConfigSet* config = nullptr;
        RMainFormHooks hooks;
        // Where the window opens and is laid out; none (or an empty one):
        // over the primary monitor.
        std::optional<common::TRect> bounds;
        // Holds Bin/HApp/keyboardlauncher; empty: the keyboard button starts nothing.
        std::filesystem::path programDir;
        RWindowVariant variant;
    };

    explicit TMainForm(Settings settings);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // The live picture's receiver writes here and posts to the window.
    TMainPictureHandOver& PictureHandOver() { return handOver_; }
    // Given by the program once the mirror exists; null again before it goes.
    void SetWallMirror(IWallMirror* mirror) { mirror_ = mirror; }
    // Where the mirror draws its viewers.
    QWidget* MirrorParent() const;
    void SetSourceView(ESourcePage page, QWidget* view);
    void SetBottomView(EBottomView which, QWidget* view);
    QWidget* SourceView(ESourcePage page) const { return sourceViews_[static_cast<size_t>(page)]; }
    QWidget* BottomView(EBottomView which) const { return bottomViews_[static_cast<size_t>(which)]; }

    // The dispatchers, also for other areas that select by code.
    void SourcePageButtonClick(TPNGButton& Sender);
    void PreviewFunctionButtonClick(TPNGButton& Sender);
    void TabButtonClick(TPNGButton& Sender);
    void ControllerButtonClick(TPNGButton& Sender);

    void FitLivePicture();
    // The zoom bar's position as the picture's size, kept about its centre;
    // at the bar's minimum the picture fits its view.
    void ZoomLivePicture();
    void SwitchFullScreenPreview(bool FullScreen);
    // The wall's rectangle changed under a console of one host: only the
    // background panel moves (onto the window, or back into the play frame),
    // the picture refits and the mirror follows; the bars stay.
    void SetPreviewFullScreen(bool FullScreen);
    // The full-window preview: the background panel belongs to the window.
    bool FullScreen() const;
    void LoadLogoImage();
    void ShowPageButtonsByHostKind();
    void ShowObjectCaption();
    void SetControlMode(bool control);  // the two view-mode radio buttons
    // The hard exit: code 0 at once, no handler or destructor run. Every
    // edit was saved as it was made.
    [[noreturn]] static void TerminateApplication();
    // The current host went and no other is: every area's lists let go, the
    // mirror's viewers are freed and the live picture emptied.
    void ReleaseHostViews();
    // The live picture goes black.
    void EmptyLivePicture();
    // The current host logged in: the mirror is shown and the case manager opened.
    void ShowCurrentHostViews();
    // The keyboard button: the on-screen keyboard's launcher, neither waited
    // for nor checked. False when it could not be started.
    bool StartKeyboardLauncher();
    bool MoveAndSizeMode_b8m = false;
    bool Showed_b8m = false;

    // The live picture's mouse and wheel (also Mark_Panel_tc's).
    void Play_Image_tcMouseDown(QWidget& Sender, QMouseEvent& event);
    void Play_Image_tcMouseMove(QWidget& Sender, QMouseEvent& event);
    void Play_Image_tcMouseUp(QWidget& Sender, QMouseEvent& event);
    void PlayImageMouseWheel(int32_t delta);
    void FunctionBarEnter();
    void FunctionBarLeave();
    void Mark_Panel_tcMouseEnter();

    // The function-button size frame.
    void SetSizeFrameTarget(RSizeFrameTarget target);
    common::TRect SizeFrameRect() const { return sizeFrameRect_; }
    void SizeFrameGripDown();
    void SizeFrameGripDrag(EGrip grip, int32_t dx, int32_t dy);
    void SizeFrameGripUp();
    bool Sizing_b8m = false;

    RMainLayout Layout() const { return layout_; }
    const QImage& BGFrame() const { return BGFrame_tm; }
    uint64_t PicturesShown() const { return picturesShown_; }

    // The controls, by their design names.
    std::array<TPNGButton*, kSourcePages> PageButtons{};
    TPNGButton* FullScreenSwitch_Button_tc = nullptr;
    TPNGButton* ViewEdit_Button_tc = nullptr;
    TPNGButton* StopAllPreview_Button_tc = nullptr;
    TPNGButton* StopPreview_Button_tc = nullptr;
    TPNGButton* CloseAllSound_Button_tc = nullptr;
    TPNGButton* OpenAllSound_Button_tc = nullptr;
    TPNGButton* CaseManager_Button_tc = nullptr;
    TPNGButton* ViewCycle_Button_tc = nullptr;
    TPNGButton* ViewCtrl_Button_tc = nullptr;
    TPNGButton* VideoCtrl_Button_tc = nullptr;
    TPNGButton* WEBCtrl_Button_tc = nullptr;
    TPNGButton* PPTCtrl_Button_tc = nullptr;
    TPNGButton* PlayManager_Button_tc = nullptr;
    TPNGButton* DeviceManager_Button_tc = nullptr;
    panel::TPanel* FunctionItems_Panel_tc = nullptr;
    panel::TPanel* WEB_Panel_tc = nullptr;
    panel::TPanel* Desktops_Panel_tc = nullptr;
    panel::TPanel* AppDock_Panel_tc = nullptr;
    panel::TPanel* PlayFrame_Panel_tc = nullptr;
    panel::TPanel* PlayBG_Panel_tc = nullptr;
    panel::TPanel* Play_Panel_tc = nullptr;
    panel::TImage* Play_Image_tc = nullptr;
    panel::TPanel* Mark_Panel_tc = nullptr;
    panel::TPanel* FunctionBar_PlayFrame_Panel_tc = nullptr;
    panel::TImage* Logo_Image_tc = nullptr;
    TTrackCtrlBar_PlayFrameZoom* TrackCtrlBar_PlayFrameZoom_tc = nullptr;
    panel::TPanel* RightFunctionBar_Panel_tc = nullptr;
    panel::TImage* RightFunctionBar_Image_tc = nullptr;
    panel::TButton* ViewerManager_Button_tc = nullptr;
    panel::TButton* ScrollTitle_Button_tc = nullptr;
    panel::TButton* MaterialDepotManager_Button_tc = nullptr;
    panel::TButton* VideoDeviceManager_Button_tc = nullptr;
    panel::TButton* SystemManager_Button_tc = nullptr;
    panel::TButton* ViewerTemplates_Button_tc = nullptr;
    panel::TButton* Keyboard_Button_tc = nullptr;
    panel::TCheckBox* SplitLines_CheckBox_tc = nullptr;
    panel::TPanel* ViewFrameMode_Panel_tc = nullptr;
    panel::TPanel* FrameMoveMode_Panel_tc = nullptr;
    panel::TRadioButton* SwitchViewerMode_RadioButton_tc = nullptr;
    panel::TRadioButton* DragViewerMode_RadioButton_tc = nullptr;
    panel::TRadioButton* CtrlViewMode_RadioButton_tc = nullptr;
    panel::TRadioButton* BrowserViewMode_RadioButton_tc = nullptr;
    panel::TImage* FormMinimize_Image_tc = nullptr;
    panel::TImage* FormClose_Image_tc = nullptr;
    panel::TPanel* Function_Bottom_Panel_tc = nullptr;
    panel::TPanel* Bottom_Functions_LeftFrame_Panel_tc = nullptr;
    panel::TPanel* Bottom_FunctionBar_BG_Panel_tc = nullptr;
    panel::TPanel* Cases_Functions_Panel_tc = nullptr;
    panel::TPanel* ViewCycle_Functions_Panel_tc = nullptr;
    panel::TPanel* ViewCtrl_Functions_Panel_tc = nullptr;
    panel::TPanel* Multiconsole_BG_Panel_tc = nullptr;
    panel::TPanel* Multiconsole_Functions_LeftFrame_Panel_tc = nullptr;
    panel::TPanel* Multiconsole_FunctionBar_BG_Panel_tc = nullptr;
    panel::TPanel* ZRPW_Functions_Panel_tc = nullptr;
    panel::TPanel* Multiconsole_Functions_Panel_tc = nullptr;
    panel::TPanel* Multiconsole_GroupBar_BG_Panel_tc = nullptr;
    panel::TPanel* ZRPWListView_tc = nullptr;  // the host list's place
    // Editors of the web, input and application pages, under their lists.
    panel::TPanel* WEB_Editor_tc = nullptr;
    panel::TPanel* Desktops_Functions_Panel_tc = nullptr;
    panel::TPanel* AppDock_Editor_tc = nullptr;
    std::unique_ptr<viewers::TSizeRectangleFrame> SizeFrame_FunctionButton_tc;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void paintBackground();
    void createButtons();
    void createPanels();
    void createRightBar();
    TPNGButton* pictureButton(QWidget* parent, const QString& normal, int w, int h);
    // Hover and normal pictures of a button that keeps its selected picture.
    void bindTabLike(TPNGButton* b, const QString& normal, const QString& hover,
                     std::function<void(TPNGButton&)> click);
    void bindFunctionButton(TPNGButton* b);
    void layoutSourceViews();
    void layoutFunctionBar();
    void bottomViewShown(QWidget* view);
    void onMainPicture(platform::MessageEvent& e);
    void freeObject(platform::MessageEvent& e);
    void showPage(TPNGButton* page);
    void selectIn(const std::vector<TPNGButton*>& group, TPNGButton& sender, const QString& selected,
                  const QString& normal);
    void placeModePanelsInFrame();
    void createSizeFrame();
    void showSizeFrame();
    void fitTo(const RFit& fit);
    PZRPWInfo currentHost() const;
    // The logo at its size in the function bar; none: hidden.
    void showLogo(const QImage* picture);
    void loadLogoFile();
    // The wall the picture shows, by the variant; nullopt: nothing to fit to.
    std::optional<common::TRect> wallRect() const;
    QString text(int32_t number) const;
    bool cursorInFunctionBar() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Settings settings_;
    TMainPictureHandOver handOver_{this};
    IWallMirror* mirror_ = nullptr;
    platform::MessageTable table_;
    RMainLayout layout_;
    common::TRect PlayFrame_Rect_rm;
    QImage BGFrame_tm;
    QPoint MousePoint_rm;
    uint64_t picturesShown_ = 0;
    std::array<QWidget*, kSourcePages> sourceViews_{};
    std::array<QWidget*, kBottomViews> bottomViews_{};
    TPNGButton* lastController_ = nullptr;
    struct RHostLogo {
        std::weak_ptr<RZRPWInfo> Host;
        QImage Picture;
    };
    std::vector<RHostLogo> logos_;
    RSizeFrameTarget sizeTarget_;
    common::TRect sizeFrameRect_;
    int32_t zoomPosted_ = -1;  // the zoom bar's position last posted, or fitted to
};

}  // namespace console
