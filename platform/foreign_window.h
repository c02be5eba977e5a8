#pragma once
// Windows of other programs on the X display, by X window id: where they are,
// whose they are, taking them into one of our windows and giving them back,
// and their pictures. Each thread talks to the display over a connection of
// its own, so a worker's capture never interleaves with the main thread's
// requests; a window that is gone makes a call fail, never the program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The root window of the display; 0 without a display.
uint64_t rootWindowId();

// The window's rectangle, left and top on the desktop (root coordinates);
// nullopt for a window that is gone (the server's BadWindow) or no display.
std::optional<WindowRect> foreignWindowRect(uint64_t windowId);

// Takes the window into newParent at (x, y) and shows it there. A mapped
// top-level is withdrawn first, so that a window manager lets go of it
// instead of keeping its frame. Gives the parent to restore later: the root
// for a top-level (a window manager's frame dies with the withdrawal), else
// the old parent; nullopt when either window is gone.
std::optional<uint64_t> reparentForeignWindow(uint64_t windowId, uint64_t newParent, int x, int y);

// Moves and sizes the window within its parent; false when it is gone or the
// size is not positive.
bool moveForeignWindow(uint64_t windowId, const WindowRect& r);
// Bottom of its siblings without activating it.
bool lowerForeignWindow(uint64_t windowId);
bool raiseForeignWindow(uint64_t windowId);
// Keyboard focus to the window; false when it is gone or not viewable.
bool focusForeignWindow(uint64_t windowId);

enum class CloseRequest {
    Sent,          // WM_DELETE_WINDOW went to the program
    NotSupported,  // the window does not take part in the close protocol
    Gone,
};
// Asks the program to close the window the way a window manager does. Never
// kills the client connection: that would drop all of its windows.
CloseRequest askWindowToClose(uint64_t windowId);

// The process that owns the window: the X server's own record of the
// client's pid where the server keeps one, else the window's _NET_WM_PID.
std::optional<int> windowProcessId(uint64_t windowId);

// The top-level windows in stacking order, bottom first: a window manager's
// _NET_CLIENT_LIST when it keeps one, else the root's children.
std::vector<uint64_t> topLevelWindows();

// The window's children in stacking order, bottom first; empty when it is gone.
std::vector<uint64_t> childWindowsOf(uint64_t windowId);

// The first top-level of the process that is mapped, viewable and not empty;
// 0 when there is none or pid is not positive.
uint64_t firstWindowOfProcess(int pid);
// Every such window of the process.
std::vector<uint64_t> windowsOfProcess(int pid);

// What the desktop-window list asks of a window, read in one pass.
enum class WindowType : uint8_t {
    Normal,
    Desktop,
    Dock,
    Toolbar,
    Menu,
    Utility,
    Splash,
    Notification,
    Dialog,
    Other,
};
struct ForeignWindowFacts {
    WindowRect rect;
    bool viewable = false;
    bool overrideRedirect = false;
    bool transient = false;  // WM_TRANSIENT_FOR is set
    WindowType type = WindowType::Normal;
    std::string caption;     // _NET_WM_NAME, else WM_NAME (UTF-8)
    std::optional<int> pid;
};
// nullopt for a window that is gone at any point of the reading.
std::optional<ForeignWindowFacts> foreignWindowFacts(uint64_t windowId);

// A window's picture, pixels 0x00RRGGBB row by row, top row first.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
// The window's own contents, also where it is covered or off the desktop
// (taken from its off-screen copy, which this thread's connection keeps
// while it lives); nullopt when it is gone, not mapped or not captured whole.
std::optional<WindowPicture> captureForeignWindow(uint64_t windowId);

}  // namespace platform
