#include "console/touch/touch_start.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include <thread>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/multi/main_picture.h"
#include "console/touch/server_desktop_view.h"
#include "controlserver/start/sdk_interface.h"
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

// The live picture in the console's own bounds, until the touch console's
// main window takes it over.
class TouchPictureWindow : public QWidget {
public:
    TouchPictureWindow() : handOver_(this) { setWindowTitle("KWX_QDMX_touchconsole"); }
    console::TMainPictureHandOver& HandOver() { return handOver_; }

protected:
    bool event(QEvent* e) override {
        if (e->type() == static_cast<QEvent::Type>(kMsgConsoleMainPicture)) {
            picture_ = handOver_.Picture().copy();
            handOver_.Done();
            update();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (picture_.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), picture_);
    }

private:
    console::TMainPictureHandOver handOver_;
    QImage picture_;
};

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
    const auto programDir = platform::currentExecutableDir();

    TQDMX_MessageManager::Settings linkSettings;
    TQDMX_MessageManager link(linkSettings);
    TAutoAlignSplicing align;
    TLanguageManager language(programDir);
    link.SetLanguageManager(&language);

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
    // A missing media library leaves the live picture empty, nothing else.
    controlserver::TSDKInterface_FFMPEG_API media(programDir / "Bin" / "KWX" / "libmediabridge.so");
    if (!media.loaded()) gLog.warn("media library not loaded: the live picture stays empty");
    TouchPictureWindow window;
    const auto& bounds = align.BoundsRect_SubControlor_rp();
    if (bounds.Width() > 0) window.setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Bottom - bounds.Top);
    window.show();
    TThread_ServerDesktopView view({&link, media.loaded() ? &media : nullptr, &window.HandOver(), true});
    const int code = application.exec();
    return code;
}

}  // namespace console::touch
