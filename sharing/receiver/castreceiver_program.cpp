/*
 * Checks the argument, claims the caption, then builds the host link, the sharer manager and the
 * search answerer and runs the Qt message loop, whose result becomes the exit code. The manager
 * reaches the host through a callback into the link, and the link's thread in turn works on the
 * manager, so their lifetimes are tied both ways.
 */
#include "sharing/receiver/castreceiver_program.h"

#include <QCoreApplication>

#include <cstdlib>

#include "media/binding/bound_libraries.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "sharing/receiver/host_link.h"
#include "sharing/receiver/searcher_server.h"
#include "sharing/receiver/sharer_manager.h"

namespace receiver {

int runCastreceiver(int argc, char** argv) {
    static const platform::Log log("castreceiver");
    QCoreApplication app(argc, argv);
    // Refused before any port opens.
    const auto line = ProcessCommandLine(argc == 2 ? argv[1] : "");
    if (!line) {
        log.warn("command line \"<caption>;<host id>;\" expected");
        return 1;
    }
    // The receiver plays no sound; SDL's own handlers would otherwise swallow
    // the SIGTERM that ends it.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    binding::boundLibraries();
    QObject windowTarget;
    auto presence = platform::WindowPresence::claim(line->caption, &windowTarget);
    if (!presence) {
        log.warn("the caption \"%s\" is held already", line->caption.c_str());
        return 1;
    }
    THostLink link(line->hostId);
    TManager_DesktopSharer manager(line->hostId, [&link](std::span<const uint8_t> data) {
        return link.SendDataToQDMX(data, true);
    });
    TSearcherServer searcher(line->hostId, manager);
    link.start(manager);
    const int result = app.exec();
    // Joined here because the manager is destroyed before the link, so the link's own destructor
    // would stop the thread too late.
    link.stop();
    return result;
}

}  // namespace receiver
