#pragma once
// The web player as its main wires it: command line, form, caption and the
// two workers, in the order the program needs them.
#include <optional>
#include <string>

#include "platform/presence.h"

class QObject;

namespace webplayer {

// The player's caption, through which another program may ask it to take its
// page controller away (message 1127 with -1, and nothing else).
std::optional<platform::WindowPresence> claimPlayerCaption(const std::u16string& caption, QObject* form);

// Runs the player with the host's command line (argv[1]); the exit code.
// A refused command line ends at once, without a window or a message.
int runWebPlayer(int argc, char** argv);

}  // namespace webplayer
