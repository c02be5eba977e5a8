// A program with ordinary top-level windows, for the foreign-window tests:
//   x_window_child <idfile> <rrggbb> <left> <top> <width> <height> [option...]
// writes each window id it shows, one a line, to <idfile> (whole lines only).
// Options: caption=<text>, type=<utility|dialog|...>, transient (for a hidden
// owner), unmapped, close (takes part in WM_DELETE_WINDOW and ends on it),
// again (a window destroyed by someone else is followed by a new one),
// clicks=<file> (each button press on the window goes to <file> as "x y\n").
// A file "end.<pid>" beside <idfile> makes it end by itself with exit code 3.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string idFile;
    unsigned long colour = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::string caption = "child window";
    std::string type;
    std::string clicksFile;
    bool transient = false, unmapped = false, close = false, again = false;
};

void appendId(const std::string& file, Window w) {
    std::ofstream(file, std::ios::app) << w << "\n" << std::flush;
}

Window makeWindow(Display* d, const Options& o) {
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.background_pixel = o.colour;
    a.event_mask = StructureNotifyMask | (o.clicksFile.empty() ? 0 : ButtonPressMask);
    const Window w = XCreateWindow(d, RootWindow(d, screen), o.left, o.top, unsigned(o.width), unsigned(o.height), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &a);
    XStoreName(d, w, o.caption.c_str());
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(o.caption.data()), int(o.caption.size()));
    const long pid = ::getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (!o.type.empty()) {
        std::string name = "_NET_WM_WINDOW_TYPE_" + o.type;
        for (auto& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        const long atom = long(XInternAtom(d, name.c_str(), False));
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&atom), 1);
    }
    if (o.transient) XSetTransientForHint(d, w, XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, 0, 0));
    if (o.close) {
        Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d, w, &del, 1);
    }
    if (!o.unmapped) XMapWindow(d, w);
    XSync(d, False);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    Options o;
    o.idFile = argv[1];
    o.colour = std::strtoul(argv[2], nullptr, 16);
    o.left = std::atoi(argv[3]);
    o.top = std::atoi(argv[4]);
    o.width = std::atoi(argv[5]);
    o.height = std::atoi(argv[6]);
    for (int i = 7; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("caption=", 0) == 0) o.caption = a.substr(8);
        else if (a.rfind("type=", 0) == 0) o.type = a.substr(5);
        else if (a == "transient") o.transient = true;
        else if (a == "unmapped") o.unmapped = true;
        else if (a == "close") o.close = true;
        else if (a == "again") o.again = true;
        else if (a.rfind("clicks=", 0) == 0) o.clicksFile = a.substr(7);
    }
    const std::string idDir = o.idFile.find('/') == std::string::npos ? "." : o.idFile.substr(0, o.idFile.rfind('/'));
    const std::string endSign = idDir + "/end." + std::to_string(::getpid());
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 3;
    Window w = makeWindow(d, o);
    appendId(o.idFile, w);
    const Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // never outlives a broken test for long
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < end) {
        while (running && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ButtonPress && !o.clicksFile.empty())
                std::ofstream(o.clicksFile, std::ios::app) << e.xbutton.x << " " << e.xbutton.y << "\n" << std::flush;
            if (e.type == ClientMessage && Atom(e.xclient.data.l[0]) == del) running = false;
            if (e.type == DestroyNotify && e.xdestroywindow.window == w) {
                if (!o.again) {
                    running = false;
                    break;
                }
                w = makeWindow(d, o);
                appendId(o.idFile, w);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::access(endSign.c_str(), F_OK) == 0) {
            XCloseDisplay(d);
            return 3;
        }
    }
    XCloseDisplay(d);
    return 0;
}
