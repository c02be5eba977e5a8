#pragma once
// Keeps a process off the desktop's message bus. Qt's X11 platform asks the
// session bus about accessibility when the application starts; with no bus
// address set, the bus library then forks a child to launch one, and such a
// fork of a threaded process (the sanitizer build's allocator above all) can
// hang before it runs anything, outliving its parent. A player that needs no
// bus calls this before its QApplication: it then opens none and forks none.
namespace platform {

void shutOutSessionBus();

}  // namespace platform
