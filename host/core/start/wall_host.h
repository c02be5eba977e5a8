#pragma once
// The display host's process-wide objects, created once in a fixed order (later
// steps rely on it) and kept until the process ends.
#include <QPointer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QPoint>

#include "platform/presence.h"

class TMainForm;
class TThread_FreeObject_Manager;
class TCOMControler;
class TLanguageManager;
class TQFW_MessageManager;
class TSpVoiceControler;
class TWaveIn;
class TWaveOut;
class TTrayMenu;
class TDirect3D;
class ViewerCommandDispatch;
class TMinisizeSystemSingForm;
class TDXGICaptureRect;
class TDragControler;
class TMaterialDepotManager;
class TLocalDirTreeServer;
class TWorkStateCtrl;
class TOperationStepCtrlManager;
class TDesktopSharer_Manager;
class PanelSourceClicks;
namespace common {
class TKindConfigSet;
class TSystemBasicInfo;
class TUserSet;
}  // namespace common
namespace panel {
class TPreviewCaseListView;
class TFunctionManagerForm;
class TDesktopsPage;
class TWebSitePage;
class TAppDockPage;
class TCasesPage;
class TViewerCycleTeamPage;
class TWindowPage;
}  // namespace panel
namespace contents {
class TPlayerLauncher;
class TLEDClocker;
class TWeatherShower;
class PlayerLinks;
class TScrollTitler;
class TVideoDeviceManager;
class TOfficePlayerSet;
class TWebLinks;
struct DesktopSharerLinks;
}
namespace viewers {
class TAutoAlignSplicing;
class TWindowViewerFace;
class ViewerEngine;
class TViewerInteraction;
class TVideoPreviewCaseSet;
class TThread_PreviewCaseCycler;
class TViewerCycleTeamManager;
}

struct PanelLists;

class WallHost {
public:
    struct Settings {
        std::filesystem::path hostDir;  // the executable's folder; every path starts here
        // The panel pages of the libraries above the core (the depot page, the
        // camera set-up form), made by the program that links them once the
        // panel and its source pages exist; unset: the panel goes without them.
        std::function<void(WallHost&)> panelPages;
    };

    explicit WallHost(Settings settings);
    ~WallHost();

    // Creates everything in start-up order; false when the host must end.
    bool Start();

    TMainForm* mainForm() { return mainForm_.get(); }
    common::TKindConfigSet& config() { return *config_; }
    viewers::TAutoAlignSplicing& geometry() { return *geometry_; }
    common::TSystemBasicInfo& basicInfo() { return *basicInfo_; }
    TLanguageManager& language() { return *language_; }
    common::TUserSet& users() { return *users_; }
    TCOMControler& com() { return *com_; }
    TQFW_MessageManager& commandPort() { return *commandPort_; }
    TSpVoiceControler& voice() { return *voice_; }
    TDirect3D& renderer() { return *renderer_; }
    TMaterialDepotManager& depot() { return *depot_; }
    TLocalDirTreeServer& dirTree() { return *dirTree_; }
    TDXGICaptureRect& desktopCapture() { return *capture_; }
    TDragControler& dragControler() { return *dragControler_; }
    viewers::ViewerEngine& viewerEngine() { return *viewerEngine_; }
    contents::TPlayerLauncher& launcher() { return *launcher_; }
    contents::TLEDClocker& clock() { return *clock_; }
    contents::TWeatherShower& weather() { return *weather_; }
    contents::TScrollTitler& titler() { return *titler_; }
    contents::TVideoDeviceManager& videoDevices() { return *videoDevices_; }
    TDesktopSharer_Manager& desktopSharers() { return *sharers_; }
    panel::TFunctionManagerForm* operatorPanel() { return panel_.get(); }

private:
    void createSettingsAndGeometry();
    void createCommandPort();
    void createDragControler();
    void createMainForm();
    void createScrollTitler();
    void createViewerEngine();
    void registerOfficePlayers();
    void createWebViewers(viewers::TWindowViewerFace& face);
    void createCommandDispatch();
    void createWorkState();
    void createCasesAndTeams();
    void createClockAndWeather();
    void createVideoDevices();
    void createDesktopSharers();
    // The panel's input list from the sharers and inputs, and to the control server.
    void fillInputList();
    void resetWorkArea();
    void createPanel();
    void createWindowPage();
    // Box 1839 (caption 119, OK only) at a screen point: cases are cycling.
    void refuseWhileCycling(QPoint at);
    void createCaseList();
    void createSourcePages();
    void createWebAndAppPages();
    void createCasePages();

    const Settings settings_;
    TThread_FreeObject_Manager* freeManager_ = nullptr;  // lives as long as the process
    std::unique_ptr<common::TKindConfigSet> config_;
    std::unique_ptr<viewers::TAutoAlignSplicing> geometry_;
    std::unique_ptr<common::TSystemBasicInfo> basicInfo_;
    std::unique_ptr<TLanguageManager> language_;
    std::unique_ptr<TCOMControler> com_;
    std::unique_ptr<TDragControler> dragControler_;  // the kit's drag starter while it lives
    std::unique_ptr<common::TUserSet> users_;
    std::unique_ptr<TQFW_MessageManager> commandPort_;
    std::unique_ptr<contents::PlayerLinks> playerLinks_;  // the port's heartbeat rows reach it until the main form goes
    std::unique_ptr<TMaterialDepotManager> depot_;
    std::unique_ptr<TDirect3D> renderer_;
    std::unique_ptr<TDXGICaptureRect> capture_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<contents::TPlayerLauncher> launcher_;  // outlives every proxy that starts a player
    std::unique_ptr<contents::TLEDClocker> clock_;
    std::unique_ptr<contents::TWeatherShower> weather_;
    std::unique_ptr<contents::TScrollTitler> titler_;      // the viewers' cases show its titles
    std::unique_ptr<contents::TVideoDeviceManager> videoDevices_;  // outlives the viewers that show cameras
    // Outlive the viewers whose shared-desktop contents ask them.
    std::unique_ptr<TDesktopSharer_Manager> sharers_;
    std::unique_ptr<contents::DesktopSharerLinks> sharerContentLinks_;
    std::unique_ptr<contents::TOfficePlayerSet> officePlayers_;  // outlives the viewers' office proxies
    std::shared_ptr<contents::TWebLinks> webLinks_;  // held by the port's rows too: outlives every web viewer
    std::unique_ptr<viewers::TViewerCycleTeamManager> teams_;  // outlives the viewers that cycle its teams
    std::unique_ptr<viewers::ViewerEngine> viewerEngine_;
    std::unique_ptr<viewers::TViewerInteraction> interaction_;  // the wall PC's mouse; goes before the engine
    std::unique_ptr<viewers::TVideoPreviewCaseSet> cases_;
    std::unique_ptr<viewers::TThread_PreviewCaseCycler> caseCycler_;  // ended first: it reads the cases and the face
    std::atomic<viewers::TThread_PreviewCaseCycler*> cyclerForPort_{nullptr};  // the command port's thread asks it
    std::unique_ptr<ViewerCommandDispatch> dispatch_;  // wall commands (2124) on the viewers
    std::unique_ptr<TWaveIn> waveIn_;
    std::unique_ptr<TWaveOut> waveOut_;
    std::unique_ptr<TSpVoiceControler> voice_;
    std::unique_ptr<TTrayMenu> tray_;
    std::unique_ptr<TLocalDirTreeServer> dirTree_;
    std::unique_ptr<TMinisizeSystemSingForm> minimisedSign_;
    std::unique_ptr<TWorkStateCtrl> workState_;
    std::unique_ptr<TOperationStepCtrlManager> steps_;  // undo; the viewers record into it
    std::unique_ptr<PanelSourceClicks> sourceClicks_;  // the source lists' double-clicks; outlives the lists
    std::unique_ptr<PanelLists> panelLists_;  // web sites and programs (206, 208)
    std::unique_ptr<panel::TFunctionManagerForm> panel_;  // the operator panel; hidden until asked for
    QPointer<panel::TDesktopsPage> desktopsPage_;  // on the panel's desktops page, which owns it
    QPointer<panel::TWebSitePage> webSitePage_;  // in the panel's web bar; shows panelLists_'s sites
    QPointer<panel::TAppDockPage> appDockPage_;  // in the panel's application bar
    panel::TWindowPage* windowPage_ = nullptr;  // owned by its page slot in the panel
    std::unique_ptr<panel::TPreviewCaseListView> caseList_;  // the cases page's tiles (202); goes before the case set
    panel::TCasesPage* casesPage_ = nullptr;        // in the panel's Cases slot, the panel's own
    panel::TViewerCycleTeamPage* teamPage_ = nullptr;  // in the panel's ViewerCycle slot, the panel's own
};

// Single instance: the mark that a running host holds. Taken before anything
// else, so that a second start touches no file, socket or process of the
// running wall. nullopt: another host runs.
std::optional<platform::NamedMutex> claimHostInstance();
