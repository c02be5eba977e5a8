/*
 * Copies a rectangle of the desktop into one bitmap, monitor by monitor. The constructor stores
 * the grabber and the monitor list only when it got both, so a null grabber_ marks capture as off.
 * CaptureRect checks the rectangle, lets Plan compare the monitors attached now with the stored
 * ones and cut the request into parts, and then grabs each part directly into its place in the
 * bitmap.
 */
#include "host/core/capture/dxgi_capture_rect.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/screen_capture.h"

namespace {

const platform::Log gLog("desktop-capture");

// Rectangles that don't meet give a right below the left, or a bottom below the top: 0 to 1920
// against 2000 to 2500 yields left 2000, right 1920. The caller must test both sides before using
// the result.
platform::ScreenRect intersection(const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace

const char* describe(ECaptureResult result) {
    switch (result) {
    case ECaptureResult::Captured: return "captured";
    case ECaptureResult::NoDisplay: return "no display to capture (headless or the display did not open)";
    case ECaptureResult::EmptyRect: return "the rectangle is empty";
    case ECaptureResult::OutsideDesktop: return "the rectangle reaches past the desktop";
    case ECaptureResult::UnknownMonitor: return "a monitor was attached after start";
    case ECaptureResult::NoMonitorList: return "the display gave no monitor list";
    }
    return "unknown";
}

TDXGICaptureRect::TDXGICaptureRect() {
    auto opened = platform::ScreenGrabber::open();
    if (!opened.grabber) {
        gLog.info("desktop capture off: %s (%s)", platform::describe(opened.failure), opened.detail.c_str());
        return;
    }
    auto monitors = platform::attachedMonitors();
    if (!monitors || monitors->empty()) {
        gLog.warn("desktop capture off: %s gave no monitors", opened.detail.c_str());
        return;
    }
    grabber_ = std::move(opened.grabber);
    List_Output_tm = std::move(*monitors);
    gLog.info("desktop capture of %zu monitors on %s", List_Output_tm.size(), opened.detail.c_str());
}

TDXGICaptureRect::~TDXGICaptureRect() = default;

std::optional<std::vector<TDXGICaptureRect::TPart>> TDXGICaptureRect::Plan(
    const platform::ScreenRect& request, ECaptureResult& why) const {
    const auto monitors = platform::attachedMonitors();
    if (!monitors) {
        why = ECaptureResult::NoMonitorList;
        return std::nullopt;
    }
    std::vector<TPart> plan;
    // Every attached monitor is checked, even one the request doesn't touch, so a moved monitor
    // stops all captures. A stored monitor that is no longer attached is not an error. Monitors
    // are matched by their bounds alone.
    for (const platform::Monitor& m : *monitors) {
        const bool known = std::any_of(List_Output_tm.begin(), List_Output_tm.end(),
                                       [&](const platform::Monitor& o) { return o.bounds == m.bounds; });
        if (!known) {
            why = ECaptureResult::UnknownMonitor;
            return std::nullopt;
        }
        const platform::ScreenRect part = intersection(m.bounds, request);
        // The plan may end up empty, when the request lies in a gap of the desktop that no monitor
        // covers; the bitmap then stays black.
        if (part.width() > 0 && part.height() > 0) plan.push_back({part});
    }
    return plan;
}

TCapturedRect TDXGICaptureRect::CaptureRect(const common::TRect& Rect_ri) {
    TCapturedRect out;
    if (!grabber_) return out;
    const platform::ScreenRect request{Rect_ri.Left, Rect_ri.Top, Rect_ri.Right, Rect_ri.Bottom};
    if (request.width() <= 0 || request.height() <= 0) {
        out.Result = ECaptureResult::EmptyRect;
        return out;
    }
    const platform::ScreenRect desktop = platform::desktopRect();
    if (request.left < desktop.left || request.top < desktop.top || request.right > desktop.right ||
        request.bottom > desktop.bottom) {
        out.Result = ECaptureResult::OutsideDesktop;
        return out;
    }
    // Plan writes out.Result only when it fails, so the result is set to Captured further down.
    const auto plan = Plan(request, out.Result);
    if (!plan) return out;
    QImage bitmap(request.width(), request.height(), QImage::Format_RGB32);
    // Areas outside all monitors are never written by a grab and keep this opaque black.
    bitmap.fill(0xff000000u);
    for (const TPart& p : *plan) {
        // The offset is in pixels from the request's corner. With monitors at 0 to 1920 and 1920
        // to 3840, a request from 1900 to 2100 puts the first part at column 0 and the second at
        // column 20. The whole bitmap's line length goes along, so each row of a part lands below
        // the one before.
        auto* row = reinterpret_cast<uint32_t*>(bitmap.scanLine(p.Part.top - request.top)) +
                    (p.Part.left - request.left);
        if (!grabber_->grab(p.Part, row, size_t(bitmap.bytesPerLine()))) ++out.PartsFailed;
    }
    if (out.PartsFailed)
        gLog.warnEvery(std::chrono::seconds(30), "%d of %zu monitor parts could not be read", out.PartsFailed,
                       plan->size());
    // Set even if some or all parts failed; a caller that needs every pixel must look at
    // PartsFailed.
    out.Result = ECaptureResult::Captured;
    out.Bitmap = std::move(bitmap);
    return out;
}
