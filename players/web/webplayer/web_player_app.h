#pragma once
// The web player as its main wires it: command line, form, caption and the
// two workers, in the order the program needs them.
#include <string>

namespace webplayer {

// Runs the player with the host's command line (argv[1]); the exit code.
// A refused command line ends at once, without a window or a message.
int runWebPlayer(int argc, char** argv);

}  // namespace webplayer
