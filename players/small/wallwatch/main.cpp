#include "players/small/wallwatch/wallwatch_program.h"

int main(int argc, char** argv) { return wallwatch::runWallwatch(argc, argv); }
