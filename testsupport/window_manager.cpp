#include "testsupport/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

#include "platform/process.h"
#include "testsupport/wait.h"

namespace testsupport {

bool windowManagerRunning(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    XCloseDisplay(d);
    return found;
}

WindowManager::WindowManager(const std::string& display) {
    using namespace std::chrono_literals;
    if (windowManagerRunning(display)) {
        failure_ = "another window manager runs on " + display;
        return;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    pid_ = platform::spawnProcess("openbox", {"--sm-disable"}).pid;
    if (pid_ <= 0) {
        failure_ = "openbox did not start (scripts/setup.sh installs it)";
        return;
    }
    if (!waitFor([&] { return windowManagerRunning(display) || !platform::isProcessRunning(pid_); }, 10s) ||
        !windowManagerRunning(display))
        failure_ = "openbox did not take the screen within 10 s";
}

WindowManager::~WindowManager() {
    using namespace std::chrono_literals;
    if (pid_ > 0) platform::endProcess(pid_, 5s);
}

}  // namespace testsupport
