/*
 * Starts openbox on a display that has no window manager yet and accepts it after two checks in a
 * row: the root window carries the announcement property, then a probe window mapped afterwards
 * gets WM_STATE. Each check opens a display connection of its own and closes it again. The
 * constructor records trouble in failure_, so a caller asks running() before relying on the
 * manager, and the destructor ends the process whose pid is still held.
 */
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
    // The call also returns Success for a missing property, with type None and count 0, so all
    // three conditions are needed.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    XCloseDisplay(d);
    return found;
}

namespace {

// Whether the manager takes in a newly mapped window: it announces itself
// before it handles map requests, and windows mapped in between were left
// unmapped for good.
bool managesNewWindows(const std::string& display, std::chrono::milliseconds timeout) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // The probe is an ordinary top-level without override-redirect, so that mapping it goes
    // through the manager.
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    const Atom state = XInternAtom(d, "WM_STATE", False);
    XMapWindow(d, probe);
    XSync(d, False);
    const bool managed = waitFor(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // WM_STATE is both the name and the type of this property, hence state is passed
            // twice.
            const bool has = XGetWindowProperty(d, probe, state, 0, 1, False, state, &type, &format, &count, &after,
                                                &data) == Success &&
                             type == state;
            if (data) XFree(data);
            return has;
        },
        timeout);
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return managed;
}

}  // namespace

WindowManager::WindowManager(const std::string& display) {
    using namespace std::chrono_literals;
    // Returning here leaves pid_ at 0, so the destructor does not end the manager that was already
    // running.
    if (windowManagerRunning(display)) {
        failure_ = "another window manager runs on " + display;
        return;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    // Now and then an openbox that has announced itself takes in no window
    // at all (it sits in its event loop); such a start is ended and repeated.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // From the second round on, pid_ is the start that failed; it must go first, as only one
        // client at a time can manage the screen.
        if (pid_ > 0) platform::endProcess(pid_, 5s);
        pid_ = platform::spawnProcess("openbox", {"--sm-disable"}).pid;
        if (pid_ <= 0) {
            failure_ = "openbox did not start (scripts/setup.sh installs it)";
            return;
        }
        // Without this, a good second start would still carry the reason of the first and count as
        // failed.
        failure_.clear();
        if (!waitFor([&] { return windowManagerRunning(display) || !platform::isProcessRunning(pid_); }, 10s) ||
            !platform::isProcessRunning(pid_))
            failure_ = "openbox did not take the screen within 10 s";
        else if (!managesNewWindows(display, 3s))
            failure_ = "openbox took in no new window within 3 s";
        if (failure_.empty()) return;
    }
}

WindowManager::~WindowManager() {
    using namespace std::chrono_literals;
    if (pid_ > 0) platform::endProcess(pid_, 5s);
}

}  // namespace testsupport
