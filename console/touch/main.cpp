// touchconsole: the operator's console on the wall PC's own touch screen.
#include "console/touch/touch_start.h"

int main(int argc, char** argv) { return console::touch::runTouchConsole(argc, argv); }
