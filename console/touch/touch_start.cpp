#include "console/touch/touch_start.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <thread>

#include "common/config/language_manager.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "console/multi/window/console_start.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/login_form.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/server_desktop_view.h"
#include "console/touch/touch_host.h"
#include "console/touch/touch_window.h"
#include "controlserver/start/sdk_interface.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"
#include "host/core/devices/drag_controler.h"
#include "host/panel/kit/panel.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.start");
}  // namespace

int runTouchConsole(int argc, char** argv) {
    // Before anything of ours opens a file or a socket, so that the older
    // copy lets go of them first.
    const std::string commandLine = processCommandLine();
    const auto restart = parseRestart(commandLine);
    if (restart) {
        const int ended = sharing::TArithmeticFunction::Terminate_OldSelf();
        gLog.info("restart: %d older copies ended", ended);
    }
    platform::chooseDisplay();
    QApplication application(argc, argv);
    // Nothing of the wall's viewers lives here: the panels are plain widgets,
    // so the mirror's viewers over the live picture let it be seen.
    panel::SetNativePanels(false);
    const auto programDir = platform::currentExecutableDir();
    // The lists' tiles and rows drag onto the mirror, with a picture of themselves.
    TScreenDragStarter drag;

    TQDMX_MessageManager::Settings linkSettings;
    auto link = std::make_unique<TQDMX_MessageManager>(linkSettings);
    TAutoAlignSplicing align;
    TLanguageManager language(programDir);
    link->SetLanguageManager(&language);
    // The link's threads reach the language manager: the link goes first.
    struct LinkGoesFirst {
        std::unique_ptr<TQDMX_MessageManager>& link;
        ~LinkGoesFirst() { link.reset(); }
    } linkGoesFirst{link};
    // The touch console's one host, in the depot manager's and the window's terms.
    TTouchHost host({programDir, link.get(), &align});

    TLoginForm::Settings formSettings;
    formSettings.link = link.get();
    formSettings.align = &align;
    formSettings.language = &language;
    formSettings.folders.root = programDir;
    formSettings.restart = restart;
    formSettings.steps.depot = [&host](const FilesProgress& files) { host.DownloadDepot(files); };
    // The host's case pictures, in the touch tree's own folder (it keeps no
    // folder per host), asked for as the touch console on the link's login.
    const TVideoPreviewCaseSet casePictures(
        [folder = formSettings.folders.CasePictures()](uint64_t) { return folder; });
    formSettings.steps.cases = [&casePictures, &link](const FilesProgress& files) {
        RCasePictureSource from;
        from.Sender_u16 = kComponentTouchConsole;
        from.Address_s8 = link->Address();
        from.Port_u16 = link->Port();
        from.LoginID_u64 = link->LoginID_u64p();
        from.CaseListFile_s16 = link->HostText(TQDMX_MessageManager::kCaseListText);
        const RCasePictureFetch fetched = casePictures.DownloadCasesImage(0, from, files);
        gLog.info("case pictures: %zu of %zu cases fetched, %zu passed over", fetched.Fetched, fetched.Cases,
                  fetched.Skipped);
    };
    bool accepted = false;
    {
        TLoginForm form(std::move(formSettings));
        if (restart) std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        accepted = form.Run();
    }
    if (!accepted) {
        gLog.info("login form closed without a login");
        return 0;
    }
    gLog.info("logged in to %s", link->Address().c_str());
    TTouchMainWindow window({&host, link.get(), &align, &language, [&link] {
                                 RestartSelf(link->Address(), link->LocalInfo_rp().UserName_ac16);
                             },
                             programDir});
    if (!link->LoginerReady_BXOG()) {
        QMessageBox::warning(nullptr, QString(), QString::fromUtf8("登录失败"));
        return 1;
    }
    gLog.info("ready");
    window.Show();
    // A missing media library leaves the live picture empty, nothing else.
    controlserver::TSDKInterface_FFMPEG_API media(programDir / "Bin" / "KWX" / "libmediabridge.so");
    if (!media.loaded()) gLog.warn("media library not loaded: the live picture stays empty");
    TThread_ServerDesktopView view(
        {link.get(), media.loaded() ? &media : nullptr, &window.PictureHandOver(), true, host.Record()});
    return application.exec();
}

}  // namespace console::touch
