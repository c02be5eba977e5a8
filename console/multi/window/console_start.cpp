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
#include "console/multi/depot/material_depot.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/functions/main_form_function_bar.h"
#include "console/multi/host_wire.h"
#include "console/multi/hostlist/main_form_host_list.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/server_desktop_view.h"
#include "console/multi/window/main_form.h"
#include "console/multi/window/wall_mirror_face.h"
#include "console/multi/zrpw_manager.h"
#include "controlserver/start/sdk_interface.h"
#include "host/core/capture/dxgi_capture_rect.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/drag_start.h"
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
    TDXGICaptureRect captureRect;
    TDragControler drag({[&captureRect](const common::TRect& r) { return captureRect.CaptureRect(r); }, {}, {}});
    panel::setDragStarter(&drag);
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
    // The case strip and the team rows, made once the mirror exists; the
    // host messages reach them through fillCaseTargets.
    MainFormCases cases;
    auto form = std::make_unique<TMainForm>(std::move(formSettings));
    showCameraList(*form, *cameras);
    hosts.SetMainForm(form.get());
    // The mirror of the wall on the picture's panel, hidden until a host is current.
    TMirrorLink mirrorLink(hosts, *links);
    auto face = std::make_unique<TWindowViewerFace>(mirrorLink, mirrorSurroundings(*form));
    face->SetParent(form->MirrorParent());
    face->Hide();
    TWallMirrorOfFace mirror(*face);
    form->SetWallMirror(&mirror);
    // The case strip and the team rows under the picture, for the current host.
    RCaseListSources caseSources;
    caseSources.cameras = [&cameras] { return cameraChannelsOf(*cameras->List()); };
    cases = makeMainFormCases(*form, mirrorLink, *face, casePictures, &depot, &language, std::move(caseSources));
    functionBar = functions::makeMainFormFunctionBar(*form, *functionButtons, &language);
    auto preview = std::make_unique<TThread_ServerDesktopView>(TThread_ServerDesktopView::Settings{
        &hosts, media.loaded() ? &media : nullptr, &form->PictureHandOver(), std::chrono::milliseconds(500)});
    THostListPanel::Settings hostActions;
    hostActions.StopMainView = [&preview] { preview->StopView_Main(); };
    hostActions.StopSubView = [&preview](const PZRPWInfo& record) { preview->StopView_Sub(record); };
    hostActions.ShowMirror = [&face] { face->Show(); };
    hostActions.BindSourceLists = [&cases, &hosts, bind = std::move(hostActions.BindSourceLists)](uint64_t id) {
        if (bind) bind(id);
        bindCaseLists(cases, nullptr, hosts, id);
    };
    hostActions.ReleaseMirror = [&face] { face->Hide(); };
    hostActions.CurrentHostDropped = [&preview, &form](const PZRPWInfo& record, bool deleted) {
        preview->StopView_Main();
        if (deleted)
            platform::postMessage(form.get(), kMsgConsoleLogin, 0, kLoginDropped, platform::makePayload(record));
    };
    hostList = makeMainFormHostList(*form, hosts, links.get(), &config, &language, std::move(hostActions));
    // Shown last, as the loop would show it: the window's show steps find
    // every object of the start in place.
    form->show();
    links->SetMainFormShown();
    gLog.info("main window shown");

    const int code = application.exec();
    // Its actions use the preview and the mirror's face.
    hostList.panel.reset();
    // The workers go before the window they post to; the links with the window.
    preview.reset();
    // The bar's controls live on the window; the sends use the links.
    functionBar = {};
    functionButtons.reset();
    form->SetWallMirror(nullptr);
    cases.area.reset();
    face.reset();
    links->SetCaseImageFetch({});
    links.reset();
    hosts.SetMainForm(nullptr);
    form.reset();
    cameras.reset();
    panel::setDragStarter(nullptr);
    return code;
}

}  // namespace console
