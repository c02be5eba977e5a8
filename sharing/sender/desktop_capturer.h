#pragma once
// The sender's desktop capture: the shared capture over the primary monitor
// (RandR's primary, else the first; or the WALL_MONITORS layout's), at the
// share's rate while OnPrevCapture says yes, with 25 ms pauses while it says
// no. A grab that fails (a monitor that left the root between two re-fits, a
// refused shared segment) reads the monitors again and captures on at the
// next tick: a restart would end the running share over a layout change.
//
//   TDXGICapturer capturer;
//   capturer.OnPrevCapture = [&](bool& can) { can = sharing; };
//   capturer.OnFrameCaptured_fm = ...;
//   capturer.StartCapture(15);   // false without a display or a primary monitor
#include <functional>

#include "common/base/rect.h"
#include "media/capture/desktop_capturer.h"

namespace sender {

// The primary monitor's bounds in desktop pixels; empty when there is none.
common::TRect primaryMonitorArea();

class TDXGICapturer : public capture::TDXGICapturer {
public:
    using FDXGI_PrevCaptureEvent = std::function<void(bool& CanCapture_b8i)>;
    struct Options {
        Clock clock;  // unset: the system's
        platform::ScreenGrabPath grabPath = platform::ScreenGrabPath::SharedMemory;
    };

    TDXGICapturer();
    explicit TDXGICapturer(Options options);

    // The primary monitor at creation, which the encoders are sized for.
    const common::TRect& WorkArea_rp() const { return WorkArea_rm; }

    // Set before the first StartCapture; unset: capture.
    FDXGI_PrevCaptureEvent OnPrevCapture;

private:
    common::TRect WorkArea_rm;
};

}  // namespace sender
