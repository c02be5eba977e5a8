#pragma once
// The screencaster's start: one copy per desktop (a restart takes over from the
// copy it replaces), then the settings, the media libraries, capture, the
// encoder, the link to the receivers and the settings dialog.
#include <cstdint>

namespace screencaster {

constexpr const char* kRestartMark = "_RestartForSelf_";
constexpr const char* kInstanceName = "KWX_DesktopSharer";
constexpr int kInstanceTries = 101;
constexpr int kInstanceTryPauseMs = 20;

struct ProgramOptions {
    // Nonzero: the desktop is captured at this rate from the start, and a
    // share keeps the running capture's rate instead of the shipped one. For
    // the latency bench's build of the program only.
    uint8_t captureRate = 0;
};

int runScreencaster(int argc, char** argv, const ProgramOptions& options = {});

}  // namespace screencaster
