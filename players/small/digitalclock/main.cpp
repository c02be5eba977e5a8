/*
 * Hands the command line unchanged to runDigitalClock and returns its result as the exit code.
 */
#include "players/small/digitalclock/clock_program.h"

int main(int argc, char** argv) { return ledclock::runDigitalClock(argc, argv); }
