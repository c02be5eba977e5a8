#include "console/multi/window/console_start.h"

#include <QApplication>

#include <fstream>
#include <iterator>
#include <memory>

#include "common/base/wave_audio.h"
#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/multi/cameras/main_form_cameras.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/config_set.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/editor/main_form_editor.h"
#include "console/multi/functions/main_form_function_bar.h"
#include "console/multi/host_wire.h"
#include "console/multi/hostlist/main_form_host_list.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/server_desktop_view.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/titles/main_form_titles.h"
#include "console/multi/sources/host_replay.h"
#include "console/multi/sources/main_form_sources.h"
#include "console/multi/window/main_form.h"
#include "console/multi/window/wall_mirror_face.h"
#include "console/multi/zrpw_manager.h"
#include "controlserver/start/sdk_interface.h"
#include "host/core/capture/dxgi_capture_rect.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/tile_graveyard.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"

namespace console {
namespace {
const platform::Log gLog("console.start");
}

std::string processCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!line.empty() && line.back() == '\0') line.pop_back();
    for (char& c : line)
        if (c == '\0') c = ' ';
    return line;
}

int runMultiConsole(int argc, char** argv) {
    // Before anything of ours opens a file or a socket, so that the older
    // copy lets go of them first.
    if (hasRestartMark(processCommandLine())) {
        const int ended = sharing::TArithmeticFunction::Terminate_OldSelf();
        gLog.info("restart: %d older copies ended", ended);
    }
    platform::chooseDisplay();
    QApplication application(argc, argv);
    // Nothing of the wall's viewers lives here: the panels are plain widgets,
    // so the mirror's viewers over the live picture let it be seen.
    panel::SetNativePanels(false);
    const auto programDir = platform::currentExecutableDir();

    TConfigSet config(programDir);
    TZRPWManager::Settings hostSettings;
    hostSettings.programDir = programDir;
    hostSettings.localId = config.ID_u64p();
    hostSettings.userName = config.UserName_s16p();
    TZRPWManager hosts(hostSettings);
    gLog.info("host list: %zu hosts from %s", hosts.List_ZRPWInfo_tp().size(), hosts.FileName().c_str());
    auto links = std::make_unique<TQDMX_MessageManager>(hosts);
    TWaveOut waveOut;
    // A missing media library leaves the live pictures empty, nothing else.
    controlserver::TSDKInterface_FFMPEG_API media(programDir / "Bin" / "KWX" / "libmediabridge.so");
    if (!media.loaded()) gLog.warn("media library not loaded: the live pictures stay empty");
    TScreenDragStarter drag;
    // The clock and weather proxies take every logged-in host's reports.
    MainFormSettings wallSettings(hosts, *links);
    feedClockWeather(wallSettings, *links);
    TLanguageManager language(programDir);
    // Tiles of the lists die on the main thread's sweep, locked ones waiting.
    panel::TileGraveyard::instance();

    // Each host's depot lists, fetched after each login; its form from the material button.
    TMaterialDepotManager depot(hosts, {programDir});
    for (const auto& host : hosts.List_ZRPWInfo_tp()) depot.AddMaterialDepotInfo(host);
    links->SetDepotFetch([&depot](const PZRPWInfo& host) { depot.Download_MaterialDepotInfo(host); });
    // Each host's case pictures, fetched after each login, beside its depot.
    TVideoPreviewCaseSet casePictures(hostCaseFolders(hosts));
    links->SetCaseImageFetch([&casePictures](const PZRPWInfo& host) { Download_CaseImages(casePictures, host); });

    auto functionButtons =
        std::make_unique<functions::TMulticonsole_FunctionManager>(functions::TMulticonsole_FunctionManager::Settings{
            programDir, &hosts, links.get()});

    functions::MainFormFunctionBar functionBar;
    TMainForm::Settings formSettings;
    formSettings.manager = &hosts;
    formSettings.language = &language;
    formSettings.config = &config;
    functions::hookFunctionBar(formSettings.hooks, functionBar, *functionButtons);
    formSettings.hooks.OpenMaterialDepotManager = [&depot, &hosts, &language](TMainForm& f) {
        TMaterialDepotManagerForm::Settings depotForm;
        depotForm.language = &language;
        OpenMaterialDepotManagerForm(depot, hosts.ZRPWInfo_Current_prp(), &f, std::move(depotForm));
    };
    MainFormHostList hostList;
    hookHostList(formSettings.hooks, hostList, hosts, &language);
    // The current host's cameras: the camera page's list and the camera button's form.
    auto cameras = makeConsoleCameras(hosts, links.get());
    hookCameras(formSettings.hooks, *cameras, hosts, &language);
    // The visual editor of the mirror's current viewer; the mirror is given below.
    MainFormEditor viewEditor{&hosts, links.get(), media.loaded() ? &media : nullptr, {}, {}};
    hookViewEditor(formSettings.hooks, viewEditor);
    hookSettings(formSettings.hooks, wallSettings, hosts, *links, &language, [&depot](const PZRPWInfo& host) {
        return depot.GetZRPWMaterialDepotPath(host->Head_r.ID_u64, 1);
    });
    MainFormTitles titles;
    hookTitles(formSettings.hooks, titles, hosts, *links, &language);
    // The current host's source lists, and the one dispatch of the hosts'
    // messages: both outlive the window, whose controls and posts reach them.
    std::unique_ptr<TSourcePanels> sources;
    std::unique_ptr<THostMessageDispatch> dispatch;
    hookSources(formSettings.hooks, sources, dispatch);
    // The mirror's split and viewer-in-viewer forms, made with the mirror.
    std::unique_ptr<TMirrorForms> mirrorForms;
    hookMirrorForms(formSettings.hooks, mirrorForms);
    formSettings.hooks.ReleaseHostViews.push_back([&cameras, &dispatch](TMainForm&) {
        if (dispatch) cameras->Bind(*dispatch, 0);
    });
    formSettings.hooks.HostMessage = [&dispatch](TMainForm&, std::span<const uint8_t> message, const PZRPWInfo& from,
                                                 int64_t lParam) {
        if (dispatch) dispatch->Dispatch(message, from, lParam);
    };
    // The controller lists; their thumbnails follow the mirror's viewers.
    MainFormControllers controllers;
    TWindowViewerFace* mirrorFace = nullptr;
    QWidget* playImage = nullptr;
    hookControllers(formSettings.hooks, controllers, [&mirrorFace, &playImage](uint64_t id) {
        return mirrorFace ? viewerPlaces(*mirrorFace, playImage)(id) : std::nullopt;
    });
    formSettings.hooks.ReleaseHostViews.push_back([&controllers](TMainForm&) {
        controllers.ClearMedia();
        controllers.ClearWeb();
        controllers.ClearSlides();
    });
    // The case strip and the team rows, made once the mirror exists; the
    // host messages reach them through fillCaseTargets.
    MainFormCases cases;
    formSettings.hooks.ReleaseHostViews.push_back([&cases](TMainForm&) {
        if (cases.area) cases.area->Clear();
    });
    formSettings.programDir = programDir;
    auto form = std::make_unique<TMainForm>(std::move(formSettings));
    showCameraList(*form, *cameras);
    playImage = form->Play_Image_tc;
    hosts.SetMainForm(form.get());
    MainFormMessageTap tap(form.get());
    tapSettings(tap, wallSettings);
    tapTitles(tap, titles);
    // The mirror of the wall on the picture's panel, hidden until a host is current.
    TMirrorLink mirrorLink(hosts, *links);
    auto face = std::make_unique<TWindowViewerFace>(mirrorLink, mirrorSurroundings(*form));
    mirrorFace = face.get();
    face->SetParent(form->MirrorParent());
    face->Hide();
    TWallMirrorOfFace mirror(*face);
    form->SetWallMirror(&mirror);
    TMirrorForms::Settings mirrorFormSettings;
    mirrorFormSettings.form.language = &language;
    mirrorFormSettings.form.mainFormBounds = [&form] { return form->frameGeometry(); };
    mirrorFormSettings.mainForm = form.get();
    mirrorFormSettings.hideMainMark = [&form] { form->Mark_Panel_tc->hide(); };
    mirrorForms = std::make_unique<TMirrorForms>(*face, mirrorLink, std::move(mirrorFormSettings));
    tapMirrorForms(tap, mirrorForms);
    viewEditor.currentViewer = [&face] { return face->CurrentWindowViewer_tp(); };
    // The case strip and the team rows under the picture, for the current host.
    RCaseListSources caseSources;
    caseSources.cameras = [&cameras] { return cameraChannelsOf(*cameras->List()); };
    caseSources.websites = [&sources] { return sources ? websitesOf(*sources) : std::vector<panel::RWebsiteSite>{}; };
    caseSources.sharers = [&sources] { return sources ? sharersOf(*sources) : std::vector<RDesktopSharer>{}; };
    cases = makeMainFormCases(*form, mirrorLink, *face, casePictures, &depot, &language, std::move(caseSources));
    functionBar = functions::makeMainFormFunctionBar(*form, *functionButtons, &language);
    TSourcePanels::Links sourceLinks;
    sourceLinks.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
    sourceLinks.send = [&links](const PZRPWInfo& host, std::span<const uint8_t> data) {
        return links->SendDataToBXOG(host, data.data(), static_cast<uint32_t>(data.size()), true);
    };
    sourceLinks.currentViewer = [&face] { return face->CurrentWindowViewer_tp(); };
    sources = makeMainFormSources(*form, std::move(sourceLinks), &language);
    cameras->List()->OnItemDblClick = [&sources, &cameras](panel::TViewTile&) {
        sources->CameraDblClick(cameras->List()->Selected());
    };
    MainFormControllersSettings controllerSettings;
    controllerSettings.send = controlerSend(hosts, links.get());
    controllerSettings.videoFolder = [&depot, &hosts]() -> std::filesystem::path {
        const PZRPWInfo host = hosts.ZRPWInfo_Current_prp();
        return host ? depot.GetMaterialDepotPath_Logined(host->LoginID_u64, 0) : std::filesystem::path();
    };
    controllerSettings.viewerAddress = [&face](uint64_t viewerId, const std::u16string& address) {
        if (TWindowViewer* viewer = face ? face->ViewerByID(viewerId) : nullptr) viewer->SetHost_s16p(address);
    };
    controllers = makeMainFormControllers(*form, std::move(controllerSettings));
    // Every area's targets of the hosts' messages, in the one dispatch.
    THostMessageDispatch::Targets dispatchTargets;
    dispatchTargets.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
    dispatchTargets.colours = [&wallSettings, &hosts, &mirrorForms](const PZRPWInfo& host, uint8_t kind) {
        wallColourEchoed(wallSettings, hosts, host, kind);
        coloursChanged(mirrorForms.get(), host);
    };
    cameras->FillTargets(dispatchTargets);
    fillCaseTargets(dispatchTargets, cases);
    sources->FillTargets(dispatchTargets);
    dispatchTargets.mirror = [&face](std::span<const uint8_t> message) { return face->HandleHostMessage(message); };
    dispatchTargets.splitLines = [&mirrorForms](bool) { splitLinesChanged(mirrorForms.get()); };
    dispatchTargets.materialFiles = [&depot](uint64_t loginId, uint8_t fileType, uint32_t count,
                                             std::span<const uint8_t> data) {
        depot.DecodeFileListData(loginId, fileType, count, data);
    };
    fillControllerTargets(dispatchTargets, controllers);
    fillEditorTargets(dispatchTargets);
    viewEditor.slidesOfViewer = slidesOfControllers(controllers);
    dispatch = std::make_unique<THostMessageDispatch>(std::move(dispatchTargets));
    auto preview = std::make_unique<TThread_ServerDesktopView>(TThread_ServerDesktopView::Settings{
        &hosts, media.loaded() ? &media : nullptr, &form->PictureHandOver(), std::chrono::milliseconds(500)});
    THostListPanel::Settings hostActions;
    hostActions.StopMainView = [&preview] { preview->StopView_Main(); };
    hostActions.StopSubView = [&preview](const PZRPWInfo& record) { preview->StopView_Sub(record); };
    hostActions.ShowMirror = [&face] { face->Show(); };
    hostActions.ReleaseMirror = [&mirror, &form] {
        mirror.ReleaseViewers();
        form->EmptyLivePicture();
    };
    hostActions.BindSourceLists = [&sources, &cameras, &cases, &hosts, &dispatch](uint64_t hostId) {
        sources->Bind(hostId, dispatch.get());
        cameras->Bind(*dispatch, hostId);
        bindCaseLists(cases, dispatch.get(), hosts, hostId);
    };
    hostActions.ReplayCaches = [&hosts, &form](const PZRPWInfo& record) { ReplayCaches(hosts, record, form.get()); };
    hostActions.CurrentHostDropped = [&preview, &form](const PZRPWInfo& record, bool deleted) {
        preview->StopView_Main();
        if (deleted)
            platform::postMessage(form.get(), kMsgConsoleLogin, 0, kLoginDropped, platform::makePayload(record));
    };
    hostList = makeMainFormHostList(*form, hosts, links.get(), &config, &language, std::move(hostActions));
    // Tiles dropped on the mirror: a host becomes current, a source plays in the viewer.
    hookHostListDrops(*face, hostList);
    sources->RegisterDragSources(*face);
    // Shown last, as the loop would show it: the window's show steps find
    // every object of the start in place.
    form->show();
    links->SetMainFormShown();
    gLog.info("main window shown");

    const int code = application.exec();
    // Its actions use the preview and the mirror's face.
    hostList.editor.reset();
    hostList.panel.reset();
    // Its targets use the mirror's face.
    dispatch.reset();
    // The workers go before the window they post to; the links with the window.
    preview.reset();
    // The bar's controls live on the window; the sends use the links.
    functionBar = {};
    functionButtons.reset();
    controllers.owner.reset();
    form->SetWallMirror(nullptr);
    viewEditor.currentViewer = nullptr;
    mirrorForms.reset();
    mirrorFace = nullptr;
    cases.area.reset();
    face.reset();
    links->SetClockWeatherSink({});
    links->SetCaseImageFetch({});
    links.reset();
    hosts.SetMainForm(nullptr);
    form.reset();
    cameras.reset();
    return code;
}

}  // namespace console
