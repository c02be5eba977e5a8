#pragma once
// The wall capture: reads the wall's part of the desktop (the monitors that
// meet the wall rectangle) from the X server on a thread of its own, at a set
// frame rate, while some console is logged in or some range is viewed, and
// hands each picture with a "changed" flag to its event.
//
//   TDXGICapturer capturer(links);
//   capturer.OnFrameCaptured_fm = ...;   // before the first StartCapture
//   capturer.StartCapture(12);
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/base/rect.h"
#include "controlserver/preview/desktop_capturer_bitmap.h"

namespace controlserver {

class TDXGICapturer {
public:
    struct Links {
        // The wall in desktop pixels (TWallBounds::LimitRect_rp, which never waits);
        // unwired or empty: the whole desktop. Asked again every second, so
        // the capture follows a narrowed wall or rearranged monitors.
        std::function<common::TRect()> wallRect;
        // TThread_LoginerManager::LoginerCount_n32p() > 0.
        std::function<bool()> consoleLoggedIn;
        // TDesktopEncoder::GetRangeEncoderCount_n32p.
        std::function<int()> rangeEncoderCount;
        // TMainForm::Restart: a capture that fails has lost the desktop.
        std::function<void()> restart;
    };
    struct Stats {
        uint64_t frames = 0;       // pictures handed to the event
        uint64_t changed = 0;      // of which the picture had changed
        uint64_t idleRounds = 0;   // rounds skipped: nobody watches
        uint64_t failures = 0;
    };
    using FrameCaptured = std::function<void(const RDesktopBitmap& desktop, bool updated, const common::TRect& wall)>;

    explicit TDXGICapturer(Links links);
    ~TDXGICapturer();
    TDXGICapturer(const TDXGICapturer&) = delete;
    TDXGICapturer& operator=(const TDXGICapturer&) = delete;

    // True at once while the thread runs; otherwise opens the display, finds
    // the wall's monitors and starts the thread at that rate.
    bool StartCapture(uint8_t FrameRate_u8i);
    // Ends the capture thread (waits for the round in progress).
    void StopCapture();
    bool Capturing_b8p() const { return Capturing_b8m.load(); }
    Stats stats() const;

    FrameCaptured OnFrameCaptured_fm;

private:
    struct Session;
    void captureLoop(Session& session);
    void refit(Session& session, uint64_t now);
    bool watched() const;

    const Links links_;
    std::mutex startMutex_;  // serialises StartCapture and StopCapture
    std::atomic<bool> Capturing_b8m{false};
    std::atomic<bool> exit_{false};
    std::thread Thread_Capturer_tm;
    std::atomic<uint64_t> frames_{0}, changed_{0}, idleRounds_{0}, failures_{0};
};

}  // namespace controlserver
