#include "players/small/keyboardlauncher/keyboard_launcher.h"

int main() { return keyboardlauncher::runKeyboardLauncher(); }
