#include "platform/display.h"

#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace platform {
namespace {
DisplayKind gChosen = DisplayKind::Offscreen;

DisplayKind decide() {
    const Log log("display");
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if (chosen && *chosen) {
        const bool offscreen = std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "minimal") == 0;
        log.info("platform %s, as QT_QPA_PLATFORM asks", chosen);
        return offscreen ? DisplayKind::Offscreen : DisplayKind::X11;
    }
    if (display && *display) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        log.info("drawing on the X server %s", display);
        return DisplayKind::X11;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    log.info("no DISPLAY: running headless on the offscreen platform");
    return DisplayKind::Offscreen;
}
}  // namespace

DisplayKind chooseDisplay() {
    gChosen = decide();
    return gChosen;
}

DisplayKind chosenDisplay() { return gChosen; }

}  // namespace platform
