#pragma once
// A minimal window manager (openbox) on a test wall, for the cases that must
// also hold where a window manager frames, places and stacks top-levels.
// Started and ended by its pid.
#include <string>

namespace testsupport {

class WindowManager {
public:
    // Starts openbox on the display and waits until it manages the screen.
    explicit WindowManager(const std::string& display);
    ~WindowManager();  // ends it by its pid
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    int pid() const { return pid_; }

private:
    int pid_ = 0;
    std::string failure_;
};

// Whether a window manager announces itself on the display's root window.
bool windowManagerRunning(const std::string& display);

}  // namespace testsupport
