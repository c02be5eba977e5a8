// reeldeck: makes one video's thumbnail and information text for the host's
// depot lists, then ends. It has no window.
#include "media/binding/bound_libraries.h"
#include "platform/log.h"
#include "players/media/reeldeck/reeldeck_command_line.h"
#include "players/media/reeldeck/thumbnail_maker.h"
#include "sharing/base/player_watchdog.h"

int main(int argc, char** argv) {
    const platform::Log log{"reeldeck"};
    const auto args = reeldeck::parseReeldeckCommandLine(reeldeck::commandLineOf(argc, argv));
    if (!args) {
        log.warn("command line not taken: %s", reeldeck::commandLineOf(argc, argv).c_str());
        return 0;
    }
    binding::boundLibraries();
    const reeldeck::EMakerResult result = reeldeck::makeThumbnail(*args);
    log.info("%s: %s", args->videoFile.c_str(), reeldeck::makerResultName(result));
    // The engine's threads are closed; nothing else needs to run down.
    sharing::TerminateApplication();
}
