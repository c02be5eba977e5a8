#include "platform/linux/x_thread_connection.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::detail {
namespace {

// A connection whose server went away (a test wall ended, and another took
// its number) would end the program on its next request, closing included
// (Xlib ends the program when it cannot talk to the server). Such a
// connection is kept, reachable, instead.
bool serverGone(Display* d);
void keepLost(Display* d) {
    static auto* lost = new std::vector<Display*>;
    static std::mutex lostMutex;
    std::lock_guard lock(lostMutex);
    lost->push_back(d);
}

struct DisplayCloser {
    void operator()(Display* d) const {
        if (serverGone(d))
            keepLost(d);
        else
            XCloseDisplay(d);
    }
};

struct ThreadConnection {
    std::unique_ptr<Display, DisplayCloser> display;
    std::string name;  // the DISPLAY it was opened for: tests switch displays
    std::map<std::string, Atom> atoms;
    uint64_t generation = 0;
};

thread_local ThreadConnection tConnection;

bool serverGone(Display* d) {
    char byte = 0;
    const ssize_t got = ::recv(ConnectionNumber(d), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

Display* threadDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    if (tConnection.display && (tConnection.name != name || serverGone(tConnection.display.get()))) {
        tConnection.display.reset();
        tConnection.atoms.clear();
    }
    if (!tConnection.display) {
        tConnection.display.reset(XOpenDisplay(name));
        tConnection.name = name;
        ++tConnection.generation;
    }
    return tConnection.display.get();
}

uint64_t threadConnectionGeneration() { return tConnection.generation; }

Atom threadAtom(Display* display, const char* name) {
    const auto found = tConnection.atoms.find(name);
    if (found != tConnection.atoms.end()) return found->second;
    const Atom atom = XInternAtom(display, name, False);
    tConnection.atoms.emplace(name, atom);
    return atom;
}

}  // namespace platform::detail
