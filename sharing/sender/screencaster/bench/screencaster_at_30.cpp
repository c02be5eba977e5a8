// The screencaster as shipped but for its capture rate: 30 frames a second,
// for the latency bench's rows at that rate.
#include "sharing/sender/screencaster/screencaster_program.h"

int main(int argc, char** argv) { return screencaster::runScreencaster(argc, argv, {.captureRate = 30}); }
