// multiconsole: the operator's console of several display hosts.
#include "console/multi/window/console_start.h"

int main(int argc, char** argv) { return console::runMultiConsole(argc, argv); }
