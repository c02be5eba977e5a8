#pragma once
// The desktop capture of the control server (the wall) and of the sender (its
// primary monitor): reads an area of the desktop from the X server, monitor by
// monitor, on a thread of its own at a set frame rate while its program wants
// pictures, and hands each picture with a "changed" flag to its event, every
// tick (the picture keeps its last content). The area is asked again every
// second, so the capture follows rearranged monitors.
//
//   TDXGICapturer capturer(links);
//   capturer.OnFrameCaptured_fm = ...;   // before the first StartCapture
//   capturer.StartCapture(15);
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "common/base/rect.h"
#include "media/capture/desktop_bitmap.h"
#include "platform/screen_capture.h"

namespace capture {

class TDXGICapturer {
public:
    // What a grab that fails means to the program.
    enum class FailedGrab {
        Restart,    // the desktop is lost: the program restarts
        CaptureOn,  // the monitors are read again and the capture goes on at the next tick
    };
    struct Clock {
        std::function<uint64_t()> tick;        // ms; unset: platform::GetTickCount64
        std::function<void(uint32_t)> sleep;   // ms; unset: platform::Sleep
    };
    struct Links {
        // The area in desktop pixels, given the root window's; asked at start and
        // every second; cut to the root. Empty: nothing to capture.
        std::function<common::TRect(const common::TRect& root)> area;
        // Whether to capture now; unset: always.
        std::function<bool()> canCapture;
        // Slept besides the round's 1 ms while canCapture says no.
        uint32_t idlePauseMs = 0;
        FailedGrab failedGrab = FailedGrab::Restart;
        std::function<void()> restart;
        Clock clock;
        platform::ScreenGrabPath grabPath = platform::ScreenGrabPath::SharedMemory;
        const char* threadName = "capture";
        const char* what = "desktop";  // the area's name in the log
    };
    struct Stats {
        uint64_t frames = 0;       // pictures handed to the event
        uint64_t changed = 0;      // of which the picture had changed
        uint64_t idleRounds = 0;   // rounds skipped: nobody wants pictures
        uint64_t failures = 0;
    };
    using FrameCaptured = std::function<void(const RDesktopBitmap& desktop, bool updated, const common::TRect& area)>;

    explicit TDXGICapturer(Links links);
    virtual ~TDXGICapturer();
    TDXGICapturer(const TDXGICapturer&) = delete;
    TDXGICapturer& operator=(const TDXGICapturer&) = delete;

    // True at once while the thread runs; otherwise opens the display, finds
    // the area's monitors and starts the thread at that rate. False without a
    // display or without a monitor in the area (logged).
    bool StartCapture(uint8_t FrameRate_u8i);
    // Ends the capture thread (waits for the round in progress).
    void StopCapture();
    bool Capturing_b8p() const { return Capturing_b8m.load(); }
    Stats stats() const;

    FrameCaptured OnFrameCaptured_fm;

private:
    struct Session;
    void captureLoop(Session& session);
    bool refit(Session& session, uint64_t now);
    bool canCapture() const { return !links_.canCapture || links_.canCapture(); }
    uint64_t tick() const;
    void sleep(uint32_t ms) const;

    const Links links_;
    std::mutex startMutex_;  // serialises StartCapture and StopCapture
    std::atomic<bool> Capturing_b8m{false};
    std::atomic<bool> exit_{false};
    std::thread Thread_Capturer_tm;
    std::atomic<uint64_t> frames_{0}, changed_{0}, idleRounds_{0}, failures_{0};
};

}  // namespace capture
