#pragma once
namespace receiver {
// The program: the command line, the presence, the sharer manager, the search
// answerer and the host link; returns when the message loop ends.
int runCastreceiver(int argc, char** argv);
}  // namespace receiver
