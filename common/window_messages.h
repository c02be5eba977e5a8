#pragma once
// Numbers of the window messages that the system's parts post to the host's
// main form and to each other (kept as Qt event types, all in Qt's user range).

enum EWindowMessage : int {
    kMsgWallCommand = 2124,          // payload RWallCommand: a copy of a command-port message and its sender
    kMsgFreeObject = 3029,           // wParam: the object to free on the main thread; lParam 0 tile, 1 case item
    kMsgRestartControlServer = 4024, // the control server stopped answering
};
