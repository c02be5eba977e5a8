/*
 * Builds the host's parts in a fixed order, wires them together and takes them down again. Start
 * makes the settings first, then the command port, the main form, the viewers and what depends on
 * them, and near its end restores the saved work state and enables the timers. The parts reach
 * each other mostly through lambdas that capture this and read the owning pointer when called.
 * Many of them test that pointer, because the part may not be made yet or may already be gone.
 * Posts to the main form go through gMainFormTarget, which stays null until the form is up.
 */
#include "host/core/start/wall_host.h"

#include <atomic>

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include "common/base/arithmetic_function.h"
#include "host/contents/led_clocker.h"
#include "host/contents/player_launcher.h"
#include "host/contents/weather_shower.h"
#include "common/base/free_object_manager.h"
#include "common/config/host_names.h"
#include "common/config/kind_config_set.h"
#include "common/config/language_manager.h"
#include "common/config/logo_container.h"
#include "common/base/message.h"
#include "common/config/system_basic_info.h"
#include "common/config/user_set.h"
#include "common/base/wave_audio.h"
#include "common/base/window_messages.h"
#include "host/core/capture/capture_services.h"
#include "host/core/capture/desktop_sharer_manager.h"
#include "host/contents/desktop_sharer_content.h"
#include "host/core/devices/drag_controler.h"
#include "host/core/depot/local_dir_tree_server.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/start/host_paths.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/devices/sp_voice_controler.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/core/start/tray_menu.h"
#include "host/core/start/main_form.h"
#include "host/core/start/minimised_sign_form.h"
#include "host/core/devices/tcom_controler.h"
#include "host/core/workstate/operation_steps.h"
#include "host/core/workstate/work_state_capture.h"
#include "host/core/workstate/work_state_ctrl.h"
#include "host/viewers/geometry/auto_align_splicing.h"
#include "host/viewers/cases/case_push.h"
#include "host/viewers/cases/case_show_messages.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/face/command_port_link.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/interaction/viewer_interaction.h"
#include "host/viewers/face/viewer_messages.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/contents/player_links.h"
#include "host/contents/proxy_environment.h"
#include "host/core/port/panel_list_routes.h"
#include "host/core/port/player_link_rows.h"
#include "host/contents/scroll_titler.h"
#include "host/contents/camera_content.h"
#include "host/contents/video_device_manager.h"
#include "host/core/port/video_device_routes.h"
#include "host/contents/office_player.h"
#include "host/contents/web_port_link.h"
#include "host/contents/web_viewer_content.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/pages/window_page.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/pages/desktops_page.h"
#include "host/core/capture/desktop_sharer_store.h"
#include "host/core/start/panel_source_clicks.h"
#include "host/panel/pages/app_dock_page.h"
#include "host/panel/pages/web_site_page.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/screens.h"

namespace {

const platform::Log gLog("host");

// The deferred-free thread starts before the main form exists; its posts wait
// for this pointer.
std::atomic<QObject*> gMainFormTarget{nullptr};

// Handed to the deferred-free manager as its way to the main thread. A message that cannot be
// posted is dropped with a warning and not kept for later.
void postToMainForm(int message, intptr_t wParam, intptr_t lParam) {
    QObject* target = gMainFormTarget.load();
    if (!target || !platform::postMessage(target, message, wParam, lParam))
        gLog.warn("message %d for the main form dropped: it does not exist yet", message);
}

common::TRect desktopRect() {
    const auto r = platform::desktopRect();
    return {r.left, r.top, r.right, r.bottom};
}

std::u16string text(const std::filesystem::path& p) { return p.u16string(); }

}  // namespace

std::optional<platform::NamedMutex> claimHostInstance() { return platform::NamedMutex::claim(kHostMutexName); }

WallHost::WallHost(Settings settings) : settings_(std::move(settings)) {}

// Takes back by hand the pointers that others hold to parts of this host, and frees two parts
// early, before the members are destroyed in their own order.
WallHost::~WallHost() {
    // The drag starter is a global of the panel code. It is cleared only while it still points to
    // ours, so one set by somebody else stays.
    if (dragControler_ && panel::dragStarter() == dragControler_.get()) panel::setDragStarter(nullptr);
    // Cleared before the cycler goes, so that the command port's lambdas answer "not cycling" and
    // kind 0 and do not follow a dead pointer.
    cyclerForPort_ = nullptr;
    // The cycler ends while the case set it reads and the panel it posts to are still there.
    caseCycler_.reset();
    // Its lists sit on the panel's pages: gone before the panel, or it would free them too.
    panelLists_.reset();
    // From here on the posters find no target and drop their messages, so nothing is sent to a
    // form that is being destroyed.
    gMainFormTarget = nullptr;
}

// Nearly every later step reads these four objects, so this runs before the command port, the form
// and the viewers are made.
void WallHost::createSettingsAndGeometry() {
    config_ = std::make_unique<common::TKindConfigSet>(
        common::KindConfigSettings{settings_.hostDir, platform::desktopRect().width()});
    geometry_ = std::make_unique<viewers::TAutoAlignSplicing>(settings_.hostDir);
    basicInfo_ = std::make_unique<common::TSystemBasicInfo>(
        common::SystemBasicInfoSettings{settings_.hostDir, {}, desktopRect});
    language_ = std::make_unique<TLanguageManager>(settings_.hostDir);
    // The free manager is older than the settings, so its times and failure limit for the control
    // server check can be given only now.
    freeManager_->SetControlServerCheck(static_cast<uint32_t>(config_->ControlServerGraceMs_n32p()),
                                        static_cast<uint32_t>(config_->ControlServerCheckMs_n32p()),
                                        config_->ControlServerFailures_n32p());
}

// Fills the port's environment with lambdas and not with values, so each question gets the setting
// as it stands at that moment. They capture this or a copy of the host folder. The settings,
// geometry and language objects must exist before the port is used.
void WallHost::createCommandPort() {
    const auto dir = settings_.hostDir;
    TQFW_Environment env;
    env.appKind = [this] { return config_->AppKind_u8p(); };
    env.desktopKind = [this] { return config_->DktKind_u8p(); };
    env.regDevKind = [this] { return config_->RegDevKind_u8p(); };
    env.hideSplitLine = [this] { return config_->HideSplitLine_b8p(); };
    env.languageKind = [this] { return static_cast<uint32_t>(language_->GetLanguageKind_n32p()); };
    env.languageId = [this] { return language_->GetCurrentLanguageID_u32p(); };
    env.caseCycling = [this] {
        // Loaded once into a local, so that the test and the call use the same pointer. It is null
        // until createCasesAndTeams has made the cycler, and null again from the destructor on.
        auto* cycler = cyclerForPort_.load();
        return cycler && cycler->Cycling_b8p();
    };
    env.caseCycleKind = [this] {
        auto* cycler = cyclerForPort_.load();
        return cycler ? cycler->CycleKind_u8p() : uint8_t{0};
    };
    env.viewerColor = [this] { return basicInfo_->LocalBasicInfo_rp().ViewerColor_n32; };
    env.wallColor = [this] { return basicInfo_->LocalBasicInfo_rp().WallColor_n32; };
    env.versionText = [] { return std::u16string(WALL_VERSION_U16); };
    env.exePath = [dir] { return text(dir / "wallhost"); };
    // Folder texts given to the port end in a slash, so a file name can be appended directly. The
    // file texts, such as caseFile, are complete paths without one.
    env.systemFolder = [dir] { return text(hostpaths::systemDir(dir)) + u"/"; };
    env.depotFolder = [dir] { return text(hostpaths::depotDir(dir)) + u"/"; };
    env.webListFile = [this] { return text(basicInfo_->WEBListSetFile_s16p()); };
    env.caseFile = [dir] { return text(hostpaths::caseFile(dir)); };
    env.cycleTeamFolder = [dir] { return text(hostpaths::cycleTeamDir(dir)) + u"/"; };
    env.desktopRect = desktopRect;
    env.maxWallBounds = [this] { return geometry_->MaxWallBoundsrect_rp(); };
    env.limitShown = [this] { return geometry_->LimitShow_b8p(); };
    env.limitRect = [this] { return geometry_->LimitRect_rp(); };
    env.depotFolders = [dir] {
        const auto depot = hostpaths::depotDir(dir);
        return RDepotFolders{text(depot) + u"/", text(depot / "Video") + u"/", text(depot / "Image") + u"/",
                             text(depot / "Office") + u"/"};
    };
    env.clipRect = [this] { return geometry_->LimitRect_rp(); };
    env.primaryMonitorBounds = [this] { return geometry_->MainMonitorInfo().BoundsRect_r; };
    // Captures nothing and reads the target at each call. While there is no main form it returns
    // false, and the payload is freed with the parameter.
    env.postToMainWindow = [](int message, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> payload) {
        QObject* target = gMainFormTarget.load();
        return target && platform::postMessage(target, message, w, l, std::move(payload));
    };
    commandPort_ = std::make_unique<TQFW_MessageManager>(std::move(env));
    language_->SetOnLanguageChosen([this](uint32_t id) {
        commandPort_->SendLanguageIDToBXOG();
        commandPort_->SendLanguageIDToQFW();
        // The office players are made later than this hook, together with the viewer engine, so a
        // language chosen before that reaches only the peers.
        if (officePlayers_) officePlayers_->languageChosen(id);
    });
    config_->SetPeerSend([this](uint16_t receiver, std::span<const uint8_t> message) {
        // There are just two ways out: the sub-controller's messages go to QFW, and every other
        // receiver's go to BXOG.
        if (receiver == kComponentSubController)
            commandPort_->SendDataToQFW(message.data(), static_cast<uint32_t>(message.size()), true);
        else
            commandPort_->SendDataToBXOG(message.data(), static_cast<uint32_t>(message.size()), true);
    });
}

// The form gets its links to the rest of the host as hooks, because most of what they reach is
// made only after it. A hook that comes too early finds a null pointer and does nothing.
void WallHost::createMainForm() {
    TMainForm::Settings form;
    form.hostDir = settings_.hostDir;
    // Asked anew each time, so a plan changed while the host runs takes effect. The start time and
    // the two screen settings below are read once, here.
    form.restartPlan = [this] { return basicInfo_->AutoRestartInfo_rp(); };
    form.startedAt = basicInfo_->StartDateTime_f8p();
    form.comScreen = config_->COM_Screen_n32p();
    form.monitorLogo = config_->MonitorLogo_b8p();
    form.pointerPosition = [] {
        const QPoint p = QCursor::pos();
        return common::TPoint{p.x(), p.y()};
    };
    TMainForm::Hooks hooks;
    hooks.applicationClosing = [this](bool closing) { basicInfo_->SetApplicationClosing_b8p(closing); };
    hooks.saveWorkState = [this] {
        if (workState_) workState_->SaveBeforeExit();
    };
    hooks.beforeShutdown = [this] {
        // The share receiver is told to end through the command port, before the port closes.
        if (sharers_) sharers_->Shutdown();
        // With the port gone, resetWorkArea returns before its peer part, and the senders that
        // test the pointer answer 0.
        commandPort_.reset();
    };
    hooks.countSharerIdle = [this](bool still) {
        if (viewerEngine_ && sharers_) viewerEngine_->face().CountSharerIdle(still, sharers_->StopEditTimes_MouseStatic_u32p());
    };
    hooks.viewerCommand = [this](platform::MessageEvent& m) {
        if (dispatch_) dispatch_->handle(m);
    };
    hooks.stopCasesAndPreviews = [this] {
        // The cycle is stopped before the previews, or the cycler could have the next case laid on
        // a wall that was just cleared.
        if (caseCycler_ && caseCycler_->Cycling_b8p()) caseCycler_->StopCycle_PreviewCase();
        if (viewerEngine_) viewerEngine_->face().StopAllPreview();
    };
    hooks.workAreaReset = [this] { resetWorkArea(); };
    hooks.hideActiveViewerSign = [this] {
        if (interaction_) interaction_->HideActiveViewerSign();
    };
    // The form gets com_ as a plain pointer while this object keeps the ownership, so com_ has to
    // be made before the form.
    mainForm_ = std::make_unique<TMainForm>(form, std::move(hooks), freeManager_, com_.get());
}

// Fills the links first and then moves them into the engine. Teams, cycler and undo steps are made
// later in Start, so their lambdas test the pointer and until then answer false or do nothing. The
// titler is used without a test, because createScrollTitler has to run before this.
void WallHost::createViewerEngine() {
    viewers::ViewerLinks links;
    // The peers are linked through a getter and not through the port itself, because the port is
    // reset at shutdown while the engine still stands.
    viewers::linkPeers(links, [this] { return commandPort_.get(); });
    links.viewerColor = [this] { return basicInfo_->LocalBasicInfo_rp().ViewerColor_n32; };
    // The interaction, made right after the engine, binds every viewer that exists by then.
    links.bindViewerEvents = [](viewers::TWindowViewer&) {};
    links.writeDownUndo = [this] {
        // Nothing is recorded until createWorkState sets steps_, so building the wall at start-up
        // leaves no undo steps.
        if (steps_) steps_->WriteDown_LastBackWorkState();
    };
    links.teamIsCycling = [this](uint64_t viewer, uint64_t team) { return teams_ && teams_->IsCycling(viewer, team); };
    links.teamAddViewer = [this](uint64_t viewer, uint64_t team) {
        if (teams_) teams_->AddViewer(viewer, team);
    };
    links.teamRemoveViewer = [this](uint64_t viewer, uint64_t team) {
        if (teams_) teams_->RemoveViewer(viewer, team);
    };
    links.caseCycling = [this] { return caseCycler_ && caseCycler_->Cycling_b8p(); };
    links.caseCyclePauseAdd = [this] {
        if (caseCycler_) caseCycler_->Cycling_Add_Pause();
    };
    links.caseCyclePauseDec = [this] {
        if (caseCycler_) caseCycler_->Cycling_Dec_Pause();
    };
    links.closeAllTitles = [this] { titler_->CloseAllTitle(); };
    links.refuseSplitWhileCycling = [this] { refuseWhileCycling(QCursor::pos()); };
    links.showCaseTitles = [this](const std::vector<uint32_t>& ids) {
        titler_->CreateTitle_PreviewCycle_ToControler(ids);
    };
    viewers::ViewerEngine::Settings s;
    s.background.systemDir = basicInfo_->SystemSetPath_s16p();
    s.background.wallColor = basicInfo_->LocalBasicInfo_rp().WallColor_n32;
    s.config = viewers::configOf(*config_);
    // Settings and links are moved away here and must not be used below. Whatever registers with
    // the face has to come after this line.
    viewerEngine_ = std::make_unique<viewers::ViewerEngine>(*geometry_, std::move(s), std::move(links));
    auto& face = viewerEngine_->face();
    contents::registerContentMakers(face.contentMakers(),
                                    {launcher_.get(), [this] { return basicInfo_->Counter_u32p(); },
                                     [this](const std::u16string& text, int count) {
                                         // The voice controller is made later in Start; text to be
                                         // spoken before that is dropped.
                                         if (voice_) voice_->ToSpeak(text, count);
                                     },
                                     config_->DockerCaptureWidth_n32p(),
                                     [this] { return config_->CaptureKind_u8p(); }, language_.get()});
    playerLinks_ = registerPlayerLinks(*commandPort_, face);
    viewers::registerAllViewerInfoPush(face, *commandPort_);
    // The command port's thread asks the main thread, which owns the viewers, and waits briefly.
    commandPort_->SetAllViewerInfo(
        [&face](uint16_t requester) { return viewers::allViewerInfoAnswer(face, requester); });
    interaction_ = std::make_unique<viewers::TViewerInteraction>(face, viewerEngine_->background());
    // Needs the face's table of content makers, which exists only once the engine does, and the
    // command port for its links.
    createWebViewers(face);
    // Viewer messages arrive at the main form, so the form must have been made; its table passes
    // them on to the face.
    viewers::routeViewerMessages(mainForm_->messages(), face);
    registerOfficePlayers();
    createPanel();
    // Shown last, when the makers registered above and the message routes are in place.
    face.Show();
}

// Needs the command port, where the push for newly logged-in peers is registered at the end, and
// the launcher, which starts the ticker. The viewer engine comes later and relies on titler_ being
// set.
void WallHost::createScrollTitler() {
    contents::TScrollTitler::Settings settings;
    settings.systemDir = hostpaths::systemDir(settings_.hostDir);
    contents::TScrollTitler::Links links;
    links.sendToBXOG = [this](std::span<const uint8_t> m) {
        return commandPort_ ? commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true) : 0;
    };
    links.controlServerLoggedIn = [this] { return commandPort_ && commandPort_->Logined_BXOG_b8p(); };
    links.startTicker = [this] { return launcher_->start(common::kTickerProgram, ""); };
    links.hostPresent = [] { return platform::isWindowPresent(kHostWindowCaption); };
    links.tickerPresent = [] { return platform::isWindowPresent(common::kTickerWindowCaption); };
    links.titlesChanged = [this] {
        // Posted and not called, so the panel handles it from its own event loop, whichever thread
        // changed the titles. Without a panel the news is dropped.
        if (panel_) platform::postMessage(panel_.get(), kMsgTitlesInUse, 0, 0);
    };
    titler_ = std::make_unique<contents::TScrollTitler>(std::move(settings), std::move(links));
    // The push runs on the port's clip-cursor thread; the titler reads its list under its lock.
    commandPort_->RegisterLoginPush(ELoginPush::ScrollingTitles, [this] {
        if (titler_) titler_->Do_TitleChange_ToBXOG();
    });
}

// Called from createViewerEngine after the engine is made, because the new set adds its maker to
// the face of that engine.
void WallHost::registerOfficePlayers() {
    contents::TOfficePlayerSet::Links links;
    links.launcher = launcher_.get();
    links.counter = [this] { return basicInfo_->Counter_u32p(); };
    links.languageId = [this] { return language_->GetCurrentLanguageID_u32p(); };
    links.regKind = [this] { return config_->RegDevKind_u8p(); };
    officePlayers_ = std::make_unique<contents::TOfficePlayerSet>(std::move(links));
    // The maker reads officePlayers_ each time a viewer needs such content, so the set must stay
    // for as long as viewers can start some.
    viewerEngine_->face().contentMakers().add(3, [this](viewers::TWindowViewer&) { return officePlayers_->make(); });
    // The heartbeats arrive through the command port and are handed on whole; the set itself finds
    // out which player sent one.
    commandPort_->RegisterHeartbeat(kComponentOfficePlayer, 48,
                                    [this](const RWallCommand& m) { officePlayers_->heartbeat(m); });
}

void WallHost::createWebViewers(viewers::TWindowViewerFace& face) {
    webLinks_ = contents::makeWebLinks(*commandPort_);
    contents::WebViewerServices web;
    web.launcher = launcher_.get();
    // Only a plain pointer is passed on. webLinks_ stays owned by this object and must live as
    // long as the web viewers that use it.
    web.links = webLinks_.get();
    web.nextCounter = [this] { return basicInfo_->Counter_u32p(); };
    web.captureWidth = [this] { return config_->WebCaptureWidth_n32p(); };
    web.loginFolder = basicInfo_->SystemSetPath_s16p() / "WebLogon";
    web.depotFolder = hostpaths::depotDir(settings_.hostDir);
    contents::registerWebViewer(face.contentMakers(), std::move(web));
}

// The order matters: the viewers are laid anew, their pending events run, the peers are told, and
// only then are they logged out. The form's workAreaReset hook ends here too and may come before
// the engine exists or after the port has closed, hence the two early returns.
void WallHost::resetWorkArea() {
    if (!viewerEngine_) return;
    viewerEngine_->face().ResetAllWindowViewer();  // pushes the relaid wall (212)
    // The viewers' own resize and paint messages go before the peers hear of it.
    QCoreApplication::processEvents();
    if (!commandPort_) return;  // shutting down
    commandPort_->RestartQFW_ResetWorkArea();
    commandPort_->Restarttouchconsole_ResetWorkArea();
    // Logged out, the peers log in again and take every list afresh.
    commandPort_->Reset_QFW();
    commandPort_->Reset_BXOG();
}

// Makes the cycle teams, the case set and the cycler, in that order. The panel should exist by
// now, since its address is copied into the cycler's link, and so must the viewer engine, whose
// face takes the routes at the end.
void WallHost::createCasesAndTeams() {
    auto post = [](int m, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> payload) {
        QObject* target = gMainFormTarget.load();
        // Teams post to the main form, found anew at each call. With no form the answer is false
        // and the payload is freed.
        return target && platform::postMessage(target, m, w, l, std::move(payload));
    };
    // This sender and the next are copied into several links. They capture only this and test the
    // port at each call, so they can still be called after shutdown has closed it and then answer
    // 0.
    auto toBXOG = [this](std::span<const uint8_t> m) {
        return commandPort_ ? commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true) : 0;
    };
    auto toQFW = [this](std::span<const uint8_t> m) {
        return commandPort_ ? commandPort_->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true) : 0;
    };
    viewers::TViewerCycleTeamManager::Settings teamSettings;
    teamSettings.teamDir = hostpaths::cycleTeamDir(settings_.hostDir);
    teamSettings.runSeconds = [this] { return basicInfo_->CurrentRunTimes_Second_n64p(); };
    teams_ = std::make_unique<viewers::TViewerCycleTeamManager>(teamSettings,
                                                                viewers::TViewerCycleTeamManager::Links{toBXOG, toQFW, post});
    commandPort_->RegisterLoginPush(ELoginPush::CycleTeams, [this] { teams_->Do_TeamChange_ToBXOG(); });

    cases_ = std::make_unique<viewers::TVideoPreviewCaseSet>(hostpaths::caseFile(settings_.hostDir));
    // A head alone: the sub-controller asks for the list again.
    cases_->RefreshToQFW = [toQFW] {
        common::ByteWriter w;
        makeHead(kMainCommand, viewers::kSubCaseAdded, kComponentHost, kComponentSubController, 24).writeTo(w);
        toQFW(w.take());
    };
    // Comes after the RefreshToQFW hook is set, so a notice raised by this first reading finds it
    // in place.
    cases_->Refresh();
    viewers::TThread_PreviewCaseCycler::Links cycler;
    cycler.cases = [this] { return cases_->CaseInfoList(); };
    // The panel lays the case and marks its tile; it outlives the cycler.
    cycler.post = [target = static_cast<QObject*>(panel_.get())](int m, int64_t w, int64_t l,
                                                                 std::unique_ptr<platform::MessagePayload> payload) {
        // The target was copied when the lambda was made. A panel created afterwards would not get
        // these posts, and without one the answer stays false.
        return target && platform::postMessage(target, m, w, l, std::move(payload));
    };
    // The last pushed viewer set says how many there are, and may be read off the main thread.
    cycler.viewerCount = [this] {
        const auto m = viewerEngine_->face().lastAllViewerInfo(kComponentHost);
        // The count is read low byte first: bytes 5 and 1 give 5 + 256 = 261. A set shorter than a
        // message head, such as an empty one, counts as no viewers.
        return m.size() >= kMessageHeadSize ? static_cast<size_t>(m[20] | m[21] << 8) : size_t{0};
    };
    cycler.sendToQFW = [toQFW](std::span<const uint8_t> m) { toQFW(m); };
    cycler.sendToBXOG = [toBXOG](std::span<const uint8_t> m) { toBXOG(m); };
    caseCycler_ = std::make_unique<viewers::TThread_PreviewCaseCycler>(std::move(cycler));
    // Published only once the cycler is complete. From now on the command port's lambdas see it,
    // possibly from another thread, which is why they go through this pointer and not through
    // caseCycler_.
    cyclerForPort_ = caseCycler_.get();

    auto& table = mainForm_->messages();
    // The cases page in the panel marks the case the cycler shows by itself.
    if (panel_) viewers::routeCaseLaying(panel_->messages(), viewerEngine_->face(), *cases_);
    // Cycle items are routed on the main form because the teams post there, while cases go to the
    // panel, where the cycler posts.
    viewers::routeCycleItems(table, viewerEngine_->face());
}

// Comes after the parts whose plain pointers it copies: cases, cycler, case list, teams, titler,
// clock and weather. One copied while null would stay null in the dispatcher. Things that may
// appear later, such as the web-site and application pages, are fetched through lambdas at each
// use.
void WallHost::createCommandDispatch() {
    ViewerCommandDispatch::Links links;
    links.screensOn = [this] { return mainForm_->Startup_Screen(); };
    links.screensOff = [this] { return mainForm_->Shutdown_Screen(); };
    links.postToMainWindow = [this](int m, int64_t w, int64_t l) { return platform::postMessage(mainForm_.get(), m, w, l); };
    links.powerOff = [] { return TArithmeticFunction::Shutdown(); };
    links.caseCycling = [this] { return caseCycler_->Cycling_b8p(); };
    links.cases = cases_.get();
    links.caseCycler = caseCycler_.get();
    links.caseList = caseList_.get();
    links.casesPage = casesPage_;
    links.teamPage = teamPage_;
    links.panelVisible = [this] { return panel_ && panel_->isVisible(); };
    links.hidePanel = [this] {
        if (panel_) panel_->hide();
    };
    links.teams = teams_.get();
    links.splitTemplateFile = hostpaths::splitTemplateFile(settings_.hostDir);
    links.titler = titler_.get();
    links.hideSplitLine = [this] { return config_->HideSplitLine_b8p(); };
    links.setHideSplitLine = [this](bool hide) { config_->SetHideSplitLine_b8p(hide); };
    links.setViewerColor = [this](int32_t color) {
        // The whole record is saved, so the current one is copied and just the colour changed; the
        // other fields keep their values. The wall colour below is set the same way.
        auto info = basicInfo_->LocalBasicInfo_rp();
        info.ViewerColor_n32 = color;
        basicInfo_->Save_LocalBasicInfo(info, true);
    };
    links.setWallColor = [this](int32_t color) {
        auto info = basicInfo_->LocalBasicInfo_rp();
        info.WallColor_n32 = color;
        basicInfo_->Save_LocalBasicInfo(info, true);
    };
    links.clock = clock_.get();
    links.weather = weather_.get();
    links.reloadVideoDevices = [this] {
        // The list is read before the panel is told, or the grid would be rebuilt from the old
        // devices.
        videoDevices_->ReloadFromConsole();
        // The camera grid is rebuilt from the list just read.
        if (panel_) platform::postMessage(panel_.get(), kMsgDeviceStates, 0, 1);
    };
    links.modifyDesktop = [this](const std::u16string& id, const std::u16string& name, const std::u16string& alarm,
                                 uint8_t kind, int32_t stopEditTime) {
        if (desktopsPage_) desktopsPage_->ModifyFromConsole(id, name, alarm, kind, stopEditTime);
    };
    links.operatorPanel = [this]() -> QWidget* { return panel_.get(); };
    links.webSitePage = [this] { return webSitePage_.data(); };
    links.appDockPage = [this] { return appDockPage_.data(); };
    // The panel's buttons as a remote operator presses them: the panel stays as it was.
    auto keepingPanel = [this](auto press) {
        // Noted before the press, because the press itself may bring the panel up. An open panel
        // stays open, and one that was hidden is hidden again.
        const bool shown = panel_ && panel_->isVisible();
        press();
        if (panel_ && !shown) panel_->hide();
    };
    links.pressSplitLine = [this, keepingPanel] {
        keepingPanel([this] { windowPage_->SplitLine_Button_tcClick(); });
    };
    links.pressSplitTemplate = [this, keepingPanel](int16_t index) {
        keepingPanel([this, index] { windowPage_->PressSplitTemplate(index); });
    };
    links.pressWorkArea = [this, keepingPanel](const viewers::TRect& rect, bool limit) {
        // rect can be captured by reference because keepingPanel runs the press before it returns.
        // If the press were ever posted for later, it would need a copy.
        keepingPanel([this, &rect, limit] {
            if (panel_->System_Page()) panel_->System_Page()->PressWorkArea(rect, limit);
        });
    };
    links.pressColour = [this, keepingPanel](bool viewer, int32_t colour) {
        keepingPanel([this, viewer, colour] {
            if (viewer) windowPage_->SelectViewerColor(colour);
            else windowPage_->SelectBackgroundColor(colour);
        });
    };
    links.postToPanel = [this](int m, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> payload) {
        // The payload is moved on only when there is a panel; otherwise it is freed here and the
        // caller gets false.
        return panel_ && platform::postMessage(panel_.get(), m, w, l, std::move(payload));
    };
    // The links are moved into the dispatcher. Until this line the form's viewerCommand hook finds
    // dispatch_ empty and ignores commands.
    dispatch_ = std::make_unique<ViewerCommandDispatch>(*viewerEngine_, geometry_.get(), std::move(links));
}

// Makes both programs' controllers and ties them to the command port: information for a peer that
// logs in, heartbeats from the programs, and their status reports. It needs the launcher, the
// geometry and the port.
void WallHost::createClockAndWeather() {
    const auto systemDir = basicInfo_->SystemSetPath_s16p();
    // Read at each call, so a limit area changed later counts for the next placing.
    auto limit = [this] { return geometry_->LimitRect_rp(); };
    // Runs on the main thread, and on the command port's after a peer's login.
    contents::PeerSend toPeer = [this](uint16_t port, std::span<const uint8_t> m) -> int32_t {
        const auto size = static_cast<uint32_t>(m.size());
        if (port == contents::kSubControllerPort) return commandPort_->SendDataToQFW(m.data(), size, true);
        if (port == contents::kControlServerPort) return commandPort_->SendDataToBXOG(m.data(), size, true);
        // A port that is neither of the two is no receiver for these messages: nothing is sent and
        // -1 tells the caller so.
        return -1;
    };
    clock_ = std::make_unique<contents::TLEDClocker>(
        contents::TLEDClocker::Settings{systemDir, launcher_.get(), limit, toPeer});
    weather_ = std::make_unique<contents::TWeatherShower>(
        contents::TWeatherShower::Settings{systemDir, launcher_.get(), limit, toPeer});
    auto& port = *commandPort_;
    // The port's handlers below capture these plain pointers and not this, so the clock and the
    // weather object must stay as long as the port can call them.
    auto* clock = clock_.get();
    auto* weather = weather_.get();
    port.RegisterLoginInfo(ELoginInfo::LedClock, [clock](uint16_t p) { clock->SendInfoTo(p); });
    port.RegisterLoginInfo(ELoginInfo::Weather, [weather](uint16_t p) { weather->SendInfoTo(p); });
    // Each heartbeat passes on its PeerAddrIn_r, so the address the clock holds follows the latest
    // one. The weather does the same below.
    port.RegisterHeartbeat(contents::TLEDClocker::kComponent, kMessageHeadSize,
                           [clock](const RWallCommand& m) { clock->SetPeerAddrIn_rp(m.PeerAddrIn_r); });
    port.RegisterHeartbeat(contents::TWeatherShower::kComponent, kMessageHeadSize,
                           [weather](const RWallCommand& m) { weather->SetPeerAddrIn_rp(m.PeerAddrIn_r); });
    // The panel's boxes follow what the programs report, so a box never
    // holds a place older than the one the program shows.
    auto panelFollows = [this](int64_t which) {
        // Posted, because the reports come in through the port while the panel's boxes belong to
        // the panel's own event loop.
        if (panel_) platform::postMessage(panel_.get(), kMsgClockWeather, which, kClockWeatherShown);
    };
    port.RegisterQuery(contents::TLEDClocker::kStatusSubType, contents::TLEDClocker::kStatusSize,
                       [clock, panelFollows](const RWallCommand& m) {
                           clock->UpdateInfo_ByMsg(m.Data_pu8);
                           // Sent after the update, so the panel finds the new state when it
                           // looks. 0 stands for the clock, and the weather below sends 1.
                           panelFollows(0);
                       });
    // Registered with a minimum size, since the city makes the length vary. Passing that size
    // check does not prove that the city is whole, so the update itself can still refuse the
    // message.
    port.RegisterQuery(contents::TWeatherShower::kStatusSubType, contents::TWeatherShower::kStatusMinSize,
                       [weather, panelFollows](const RWallCommand& m) {
                           if (!weather->UpdateInfo_ByMsg(m.Data_pu8)) {
                               // A cut message changes nothing and the panel is not told. The
                               // warning comes at most once in 30 seconds, so a program that keeps
                               // sending such reports does not fill the log.
                               gLog.warnEvery(std::chrono::seconds(30), "weather status with a cut city, dropped");
                               return;
                           }
                           panelFollows(1);
                       });
}

// Serves two users of the same capture and show functions: the work state kept across restarts,
// and the undo steps of the running host. They differ in the flag given to the capture and in
// Restore or Undo for the show. The lambdas use cycler, titler, clock and weather without a test,
// so all of these must exist.
void WallHost::createWorkState() {
    auto& engine = *viewerEngine_;
    TWorkStateCtrl::Links links;
    links.capture = [this, &engine] { return captureWallState(engine, true, titler_->TitleIdsInUse()); };
    links.show = [&engine](const viewers::RPreviewCaseInfo& r) { showWallState(engine, r, WallStateShow::Restore); };
    links.cycleKind = [this] {
        // Asked first, because the cycler's kind alone does not tell whether a cycle is running.
        if (!caseCycler_->Cycling_b8p()) return EWorkStateCycle::None;
        return caseCycler_->CycleKind_u8p() == viewers::kWeeklyPlan ? EWorkStateCycle::Weekly
                                                                          : EWorkStateCycle::Plain;
    };
    links.startCycle = [this](bool weeklyPlan) {
        caseCycler_->StartCycle_PreviewCase(weeklyPlan ? viewers::kWeeklyPlan : viewers::kPlainCycle);
    };
    links.reopenClockAndWeather = [this] {
        // Opens only what its own record marks as open; one that is marked closed stays closed.
        if (clock_->ClockerInfo_rp().Opened_b8) clock_->OpenLEDClocker();
        // A copy, so the city handed to OpenShower does not change under the call when the weather
        // object rewrites its record.
        const auto weather = weather_->ShowerInfo_rp();
        if (weather.Opened_b8) weather_->OpenShower(weather.City_ac16);
    };
    workState_ = std::make_unique<TWorkStateCtrl>(workStateDir(basicInfo_->SystemSetPath_s16p()), engine,
                                                  std::move(links));
    TOperationStepCtrlManager::Links steps;
    steps.capture = [this, &engine] { return captureWallState(engine, false, titler_->TitleIdsInUse()); };
    steps.show = [&engine](const viewers::RPreviewCaseInfo& r) { showWallState(engine, r, WallStateShow::Undo); };
    steps.restack = [&engine] { engine.face().ShowAllViewerByZOrder(); };
    steps.caseCycling = [this] { return caseCycler_->Cycling_b8p(); };
    // From here on the viewers' writeDownUndo link has something to call, and changes on the wall
    // become undo steps.
    steps_ = std::make_unique<TOperationStepCtrlManager>(std::move(steps));
}

// Runs before the panel is made, so device news takes two hops: the manager posts to the main
// form, and the form's route passes it on to the panel. The camera contents, registered later,
// need this manager.
void WallHost::createVideoDevices() {
    contents::TVideoDeviceManager::Settings s;
    s.hostDir = settings_.hostDir;
    s.systemDir = basicInfo_->SystemSetPath_s16p();
    contents::TVideoDeviceManager::Links links;
    links.sendTo = [this](const sockaddr_in& to, std::span<const uint8_t> m) {
        return commandPort_->SendDataTo(to, m.data(), static_cast<int32_t>(m.size()));
    };
    links.sendToQFW = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    links.sendToBXOG = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    links.controlServerLoggedIn = [this] { return commandPort_->Logined_BXOG_b8p(); };
    // The operator panel takes these once it exists; until then the main form drops them.
    links.postToPanel = [](int m, int64_t w, int64_t l) { platform::postMessage(gMainFormTarget.load(), m, w, l); };
    videoDevices_ = std::make_unique<contents::TVideoDeviceManager>(std::move(s), std::move(links));
    routeVideoDevices(*videoDevices_, *commandPort_);
    // The operator panel refreshes its camera grid on this, on the main thread.
    mainForm_->messages().route(kMsgDeviceStates, [this](platform::MessageEvent& m) {
        // Both parameters go on unchanged, since the panel reads from them what has to be
        // refreshed.
        if (panel_) platform::postMessage(panel_.get(), kMsgDeviceStates, m.wParam(), m.lParam());
    });
}

void WallHost::createDragControler() {
    TDragControler::Links links;
    // The capture is made later in start-up; a drag before it carries no picture.
    links.captureRect = [this](const common::TRect& r) {
        // An empty TCapturedRect stands for "no picture", so the drag itself still works.
        return capture_ ? capture_->CaptureRect(r) : TCapturedRect{};
    };
    dragControler_ = std::make_unique<TDragControler>(std::move(links));
    // Tiles of the panel find the controller through this one global pointer; the destructor takes
    // it back.
    panel::setDragStarter(dragControler_.get());
}

// Returns false only when the main form fails to show its caption. What was made up to then stays
// until the destructor runs. The order below is a dependency order: a step may use without a test
// whatever an earlier step made.
bool WallHost::Start() {
    // Comes first, because createSettingsAndGeometry hands it the control server's times. Its
    // thread may post before there is a form, which postToMainForm allows for.
    freeManager_ = new TThread_FreeObject_Manager(postToMainForm);
    createSettingsAndGeometry();

    // Office engines left by an earlier run would hold their documents open.
    const int ended = TArithmeticFunction::TerminateOfficeExe(basicInfo_->SystemSetPath_s16p());
    if (ended > 0) gLog.info("ended %d office engines of an earlier run", ended);

    com_ = std::make_unique<TCOMControler>();
    // Made before the capture, whose pointer its link therefore tests at each drag.
    createDragControler();
    geometry_->Align(true);
    geometry_->Align(true);
    users_ = std::make_unique<common::TUserSet>(basicInfo_->SystemSetPath_s16p(), config_->BuiltInAccount_rp());
    createCommandPort();
    depot_ = std::make_unique<TMaterialDepotManager>(TMaterialDepotManager::Settings{settings_.hostDir});
    renderer_ = CreateDirect3D();
    capture_ = CreateDesktopCapture();

    createMainForm();
    if (!mainForm_->ShowObjectCaption()) return false;
    // Set only after the caption check, so nothing is posted to a form that did not come up. From
    // here on the messages of other threads are delivered.
    gMainFormTarget = mainForm_.get();
    // Clock, weather, web viewers and office players each get this launcher as a plain pointer, so
    // it has to exist before they are made.
    launcher_ = std::make_unique<contents::TPlayerLauncher>(contents::TPlayerLauncher::Settings{settings_.hostDir});
    createClockAndWeather();
    createScrollTitler();
    createVideoDevices();
    // Form, launcher, titler and command port are used in here without a test, so this cannot move
    // further up.
    createViewerEngine();
    // Joins two parts, the engine's table of makers and the device manager, so it has to wait for
    // both.
    contents::registerCameraContent(viewerEngine_->face().contentMakers(), *videoDevices_);
    createDesktopSharers();
    createCasesAndTeams();
    createCaseList();
    createCommandDispatch();
    panelLists_ = makePanelLists(settings_.hostDir, basicInfo_->SystemSetPath_s16p(),
                                 hostpaths::depotDir(settings_.hostDir), *commandPort_);
    createSourcePages();
    createWebAndAppPages();
    // An optional hook of the caller, run once the source, web and application pages have been set
    // up; without a panel it is skipped.
    if (settings_.panelPages && panel_) settings_.panelPages(*this);
    // X clients share no cursors: only on a display, and not on a test bench.
    if (!config_->TestSign_b8p() && platform::chosenDisplay() == platform::DisplayKind::X11)
        mainForm_->InitCursor(basicInfo_->LocalBasicInfo_rp().Cursor_Size_u8);

    waveIn_ = std::make_unique<TWaveIn>();
    waveOut_ = std::make_unique<TWaveOut>();
    // Gives the speech link of the content makers something to call.
    voice_ = std::make_unique<TSpVoiceControler>();
    dirTree_ = std::make_unique<TLocalDirTreeServer>();
    TMinisizeSystemSingForm::Hooks sign;
    sign.wallRect = [this] { return geometry_->LimitRect_rp(); };
    sign.restoreWall = [this] { viewerEngine_->face().Show(); };
    // Falls back to the built-in logo when the settings hold none.
    minimisedSign_ = std::make_unique<TMinisizeSystemSingForm>(
        basicInfo_->Logo_VW_tp().value_or(common::builtInLogo()), std::move(sign));

    TTrayMenu::Actions tray;
    // Showing the wall and closing the sign belong together, as do hiding and showing in minimise
    // below. Doing only one half would leave the sign over a visible wall, or a hidden wall with
    // no sign.
    tray.maximise = [this] {
        viewerEngine_->face().Show();
        minimisedSign_->CloseSign();
    };
    tray.minimise = [this] {
        viewerEngine_->face().Hide();
        minimisedSign_->ShowSign();
    };
    // Posted, so the menu's click handler has returned before the form begins to shut the host
    // down.
    tray.exit = [] { platform::postMessage(gMainFormTarget.load(), kMsgShutdown, 0, 0); };
    tray_ = std::make_unique<TTrayMenu>(tray, language_.get());
    // Just one of the two ways is used: the right click on the wall is set up only where the tray
    // is missing.
    if (!tray_->Show()) tray_->OpenOnBareWallClicks(viewerEngine_->background());

    // Started before the restore, since the restored wall may hold shared desktops, which are
    // shown through the receiver.
    sharers_->StartReceiver();
    createWorkState();
    // Comes after viewers, cycler, clock and weather, because restoring can lay the wall, start a
    // cycle again and reopen both programs.
    workState_->Restore();
    mainForm_->ExecuteControlServer();
    // Enabled last, so that the form's timed work does not meet a half-built host.
    mainForm_->EnableTimers();
    gLog.info("host started in %s", settings_.hostDir.c_str());
    return true;
}
