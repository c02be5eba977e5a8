#pragma once
// The wall capture: the shared desktop capture over the wall's part of the
// desktop (the monitors that meet the wall rectangle), while some console is
// logged in or some range is viewed. A grab that fails has lost the desktop,
// and the control server restarts.
//
//   TDXGICapturer capturer(links);
//   capturer.OnFrameCaptured_fm = ...;   // before the first StartCapture
//   capturer.StartCapture(12);
#include <functional>

#include "common/base/rect.h"
#include "controlserver/preview/desktop_capturer_bitmap.h"
#include "media/capture/desktop_capturer.h"

namespace controlserver {

class TDXGICapturer : public capture::TDXGICapturer {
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

    explicit TDXGICapturer(Links links);
};

}  // namespace controlserver
