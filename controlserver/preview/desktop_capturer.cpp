/*
 * Maps the wall's links onto those of the general desktop capturer, which does the actual
 * capturing.
 */
#include "controlserver/preview/desktop_capturer.h"

namespace controlserver {
namespace {

capture::TDXGICapturer::Links wallLinks(TDXGICapturer::Links links) {
    capture::TDXGICapturer::Links general;
    // Evaluated at each call, so a changed wall takes effect without a new capturer; an unwired or
    // empty rectangle falls back to root.
    general.area = [wallRect = std::move(links.wallRect)](const common::TRect& root) {
        const common::TRect asked = wallRect ? wallRect() : common::TRect{};
        return asked.Width() > 0 && asked.Height() > 0 ? asked : root;
    };
    // One viewer of either kind is enough, and an unwired link counts as none.
    general.canCapture = [consoles = std::move(links.consoleLoggedIn),
                          ranges = std::move(links.rangeEncoderCount)] {
        return (consoles && consoles()) || (ranges && ranges() > 0);
    };
    general.failedGrab = capture::TDXGICapturer::FailedGrab::Restart;
    general.restart = std::move(links.restart);
    general.threadName = "csrvcapture";
    general.what = "wall";
    return general;
}

}  // namespace

TDXGICapturer::TDXGICapturer(Links links) : capture::TDXGICapturer(wallLinks(std::move(links))) {}

}  // namespace controlserver
