#pragma once
// The start of the touch console: the restart mark, the managers in their
// order, the login form and the start-up steps, then the ready message.
namespace console::touch {

int runTouchConsole(int argc, char** argv);

}  // namespace console::touch
