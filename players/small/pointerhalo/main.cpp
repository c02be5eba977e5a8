/*
 * Hands the arguments to runPointerHalo and returns its exit code.
 */
#include "players/small/pointerhalo/pointerhalo_program.h"

int main(int argc, char** argv) { return pointerhalo::runPointerHalo(argc, argv); }
