#pragma once
// Grabs what the desktop shows in a rectangle, across monitors, into a 32-bit
// bitmap: the drag image of a viewer is made from it. The monitors are taken
// once at creation, as the outputs to read; a capture whose monitors no longer
// match them (one attached later, a moved one) fails, as does every capture
// without a display. Used on the main thread only.
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

#include "common/base/rect.h"
#include "platform/screens.h"

namespace platform {
class ScreenGrabber;
}

enum class ECaptureResult {
    Captured,
    NoDisplay,       // headless, or the display did not open at creation
    EmptyRect,
    OutsideDesktop,  // reaches past the virtual desktop
    UnknownMonitor,  // a monitor now attached was not there at creation
    NoMonitorList,   // the display did not answer the monitor query
};

struct TCapturedRect {
    ECaptureResult Result = ECaptureResult::NoDisplay;
    // The rectangle's pixels (Format_RGB32), present only when Captured. A part
    // whose monitor could not be read stays black; PartsFailed counts them.
    std::optional<QImage> Bitmap;
    int PartsFailed = 0;
};

const char* describe(ECaptureResult result);

class TDXGICaptureRect {
public:
    TDXGICaptureRect();
    ~TDXGICaptureRect();
    TDXGICaptureRect(const TDXGICaptureRect&) = delete;
    TDXGICaptureRect& operator=(const TDXGICaptureRect&) = delete;

    // Desktop pixels; right and bottom exclusive.
    TCapturedRect CaptureRect(const common::TRect& Rect_ri);

    bool Available() const { return grabber_ != nullptr; }
    // The monitors that were read at creation, in the display's order.
    const std::vector<platform::Monitor>& Outputs() const { return List_Output_tm; }

private:
    struct TPart {
        platform::ScreenRect Part;  // the intersection of monitor and request
    };
    std::optional<std::vector<TPart>> Plan(const platform::ScreenRect& request, ECaptureResult& why) const;

    std::unique_ptr<platform::ScreenGrabber> grabber_;
    std::vector<platform::Monitor> List_Output_tm;
};
