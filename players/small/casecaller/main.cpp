/*
 * Hands the command line unchanged to runCaseCaller and returns its result as the process's exit
 * code.
 */
#include "players/small/casecaller/casecaller_program.h"

int main(int argc, char** argv) { return casecaller::runCaseCaller(argc, argv); }
