#pragma once
// The screencaster's start: one copy per desktop (a restart takes over from the
// copy it replaces), then the settings, the media libraries, capture, the
// encoder, the link to the receivers and the settings dialog.

namespace screencaster {

constexpr const char* kRestartMark = "_RestartForSelf_";
constexpr const char* kInstanceName = "KWX_DesktopSharer";
constexpr int kInstanceTries = 101;
constexpr int kInstanceTryPauseMs = 20;

int runScreencaster(int argc, char** argv);

}  // namespace screencaster
