#include "console/touch/touch_start.h"

#include <QApplication>
#include <QMessageBox>

#include <thread>

#include "common/config/language_manager.h"
#include "console/multi/window/console_start.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/login_form.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.start");
}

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
    const auto programDir = platform::currentExecutableDir();

    TQDMX_MessageManager::Settings linkSettings;
    TQDMX_MessageManager link(linkSettings);
    TAutoAlignSplicing align;
    TLanguageManager language(programDir);

    TLoginForm::Settings formSettings;
    formSettings.link = &link;
    formSettings.align = &align;
    formSettings.language = &language;
    formSettings.folders.root = programDir;
    formSettings.restart = restart;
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
    gLog.info("logged in to %s", link.Address().c_str());
    if (!link.LoginerReady_BXOG()) {
        QMessageBox::warning(nullptr, QString(), QString::fromUtf8("登录失败"));
        return 1;
    }
    gLog.info("ready");
    return application.exec();
}

}  // namespace console::touch
