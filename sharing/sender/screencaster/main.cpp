/*
 * Hands the command line to runScreencaster and returns its exit code.
 */
#include "sharing/sender/screencaster/screencaster_program.h"

int main(int argc, char** argv) { return screencaster::runScreencaster(argc, argv); }
