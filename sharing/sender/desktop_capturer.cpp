/*
 * Configures the shared capture for the primary monitor by handing its base a set of callbacks.
 * The area callback looks the monitors up afresh on each call, while the work area is looked up
 * once, at construction, and stays fixed.
 */
#include "sharing/sender/desktop_capturer.h"

#include "platform/screens.h"

namespace sender {
namespace {

constexpr uint32_t kIdlePauseMs = 25;

}  // namespace

common::TRect primaryMonitorArea() {
    if (const auto monitors = platform::attachedMonitors())
        for (const auto& m : *monitors)
            if (m.primary) return {m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom};
    return {};
}

TDXGICapturer::TDXGICapturer() : TDXGICapturer(Options{}) {}

TDXGICapturer::TDXGICapturer(Options options)
    : capture::TDXGICapturer([&] {
          Links links;
          links.area = [](const common::TRect&) { return primaryMonitorArea(); };
          links.canCapture = [this] {
              // Starts as yes, so an unset hook, or one that leaves it alone, captures.
              bool can = true;
              if (OnPrevCapture) OnPrevCapture(can);
              return can;
          };
          links.idlePauseMs = kIdlePauseMs;
          links.failedGrab = FailedGrab::CaptureOn;
          links.clock = std::move(options.clock);
          links.grabPath = options.grabPath;
          links.threadName = "sendercapture";
          links.what = "primary monitor";
          return links;
      }()),
      WorkArea_rm(primaryMonitorArea()) {}

}  // namespace sender
