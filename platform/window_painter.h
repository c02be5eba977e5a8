#pragma once
// Draws finished pictures into a native window named by its id (an X window
// id, as QWidget::winId() gives for a native widget), from any one thread at a
// time: each painter has a connection of its own, so a capture thread draws
// without the GUI thread's event loop. Headless (no DISPLAY) nothing opens.
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

class WindowPainter {
public:
    // nullptr without a display, for window 0 or a window that does not exist.
    static std::unique_ptr<WindowPainter> open(uint64_t windowId);
    ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    uint64_t window() const;
    // The window's client area now; nullopt once the window is gone.
    std::optional<WindowSize> clientSize();
    // The painter's own picture of width x height pixels (0xffRRGGBB, rows
    // stride bytes apart) to draw into and then put with paintCanvas. Where
    // the server shares memory with us (MIT-SHM) it reads this picture in
    // place, so a put sends no pixels through the connection. Valid until the
    // next call or the painter's end; pixels is nullptr for an empty size.
    struct Canvas {
        uint32_t* pixels = nullptr;
        size_t stride = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    Canvas canvas(int32_t width, int32_t height);
    // Puts the canvas at x, y of the window and returns once the server has
    // read it. False when there is none, the window is gone or the server refused.
    bool paintCanvas(int32_t x, int32_t y);

private:
    struct Impl;
    explicit WindowPainter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True when DISPLAY names a display that opens: what a renderer needs at all.
bool nativeWindowsAvailable();

}  // namespace platform
