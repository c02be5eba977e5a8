#include "platform/linux/x_error_trap.h"

#include <mutex>

namespace platform::detail {
namespace {

// One trap at a time: the handler is process-wide. Errors of other connections
// (another thread's) go on to the handler that was set before.
std::mutex gTrapMutex;
Display* gTrapped = nullptr;
int gFirstError = 0;
XErrorHandler gPrevious = nullptr;

int trapHandler(Display* display, XErrorEvent* event) {
    if (display == gTrapped) {
        if (gFirstError == 0) gFirstError = event->error_code;
        return 0;
    }
    return gPrevious ? gPrevious(display, event) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
    gTrapMutex.lock();
    XSync(display_, False);
    gTrapped = display_;
    gFirstError = 0;
    gPrevious = XSetErrorHandler(trapHandler);
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(gPrevious);
    gTrapped = nullptr;
    gTrapMutex.unlock();
}

int XErrorTrap::sync() {
    XSync(display_, False);
    return gFirstError;
}

}  // namespace platform::detail
