// wallhost: the display host of the wall PC.
#include <QApplication>

#include "host/core/start/wall_host.h"
#include "host/pages/panel_pages.h"
#include "platform/display.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    // A second host ends here, silently, before it touches anything of the running one.
    auto instance = claimHostInstance();
    if (!instance) return 0;
    platform::chooseDisplay();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    WallHost host({platform::currentExecutableDir(), [](WallHost& h) { pages::addPanelPages(h); }});
    if (!host.Start()) return 1;
    return application.exec();
}
