#pragma once
// Pixels of the desktop as the X server shows them: rectangles of the root
// window in desktop coordinates, across monitors. Shared memory (MIT-SHM) is
// used where the server offers it and accepts our segment; otherwise, or when
// a shared grab fails, plain XGetImage does the same slower.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/screens.h"

namespace platform {

enum class ScreenGrabPath { SharedMemory, GetImage };

enum class ScreenGrabFailure {
    Ok,  // (not "None": Xlib defines that name as a macro)
    NoDisplay,          // DISPLAY is not set: a headless run has no desktop to read
    DisplayDoesNotOpen,
    UnsupportedVisual,  // the root window is not 24/32-bit true colour
};

class ScreenGrabber {
public:
    struct Opened {
        std::unique_ptr<ScreenGrabber> grabber;  // null on failure
        ScreenGrabFailure failure = ScreenGrabFailure::Ok;
        std::string detail;  // the display's name and the reason, for the log
    };
    // Connects to the display named by DISPLAY (a connection of its own).
    // GetImage skips shared memory from the start (for a check of the fall-back).
    static Opened open(ScreenGrabPath preferred = ScreenGrabPath::SharedMemory);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The root window's size: the whole desktop that can be read.
    ScreenRect rootRect() const;
    ScreenGrabPath path() const;

    // Copies the part r of the root window into dest, row by row (destStride
    // bytes apart), as 32-bit pixels 0xffRRGGBB in native byte order. False when
    // r is empty or reaches outside the root window, or the server refused.
    bool grab(const ScreenRect& r, uint32_t* dest, size_t destStride);

private:
    struct Impl;
    explicit ScreenGrabber(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

const char* describe(ScreenGrabFailure failure);

}  // namespace platform
