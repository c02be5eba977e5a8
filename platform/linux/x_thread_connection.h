#pragma once
// The calling thread's own connection to the X display, opened on first use
// and closed when the thread ends. Xlib connections are not shared between
// threads here: a worker's long capture must not hold up the main thread.
#include <X11/Xlib.h>

#include <cstdint>

namespace platform::detail {

// nullptr without a display (DISPLAY unset or the server unreachable); the
// next call tries again.
Display* threadDisplay();

// Changes whenever the thread's connection is opened anew: what the server
// kept for the old one (redirections, ids) is gone.
uint64_t threadConnectionGeneration();

// An atom by name, made when missing.
Atom threadAtom(Display* display, const char* name);

}  // namespace platform::detail
