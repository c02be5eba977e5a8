/*
 * Program entry: hands the command line to runCastreceiver and returns its result.
 */
#include "sharing/receiver/castreceiver_program.h"

int main(int argc, char** argv) { return receiver::runCastreceiver(argc, argv); }
