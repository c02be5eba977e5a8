// clipdeck: plays one media file inside one viewer of the wall, docked as a
// control strip along the viewer's bottom edge, steered by the host, the
// sub-controller and the control server over 127.0.0.1.
#include <QApplication>

#include <unistd.h>

#include "common/base/player_exit.h"

#include "media/binding/bound_libraries.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "players/media/clipdeck/clip_command_line.h"
#include "players/media/clipdeck/clip_main_form.h"
#include "sharing/base/player_watchdog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    binding::boundLibraries();
    const platform::Log log{"clipdeck"};
    const std::string line = clipdeck::commandLineOf(argc, argv);
    const auto args = clipdeck::parseClipCommandLine(line);
    if (!args) {
        log.warn("command line not taken: %s", line.c_str());
        return 0;
    }
    clipdeck::TMainForm form(*args);
    // The host finds the player by its caption.
    const auto presence = platform::WindowPresence::claim(args->caption, &form);
    if (!presence) log.warn("caption %s is held already", args->caption.c_str());
    form.show();
    form.DoDock();
    // Without the file there is nothing to play, and no link to end it by;
    // the host hears from the exit code that starting it again is no use.
    if (!form.StartPlay()) ::_exit(common::kExitCannotShow);
    return app.exec();
}
