#pragma once
// One foreign window held inside a window of the host (a docker's): a window
// that was on the desktop (given back where it was on undock), or the main
// window of a program the host started for it (closed on undock). A program
// whose window disappears is looked for again by its process; when it stays
// lost, its alarm text is announced once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/foreign_window.h"

namespace contents {

enum class DockType : uint8_t { Window = 0, App = 1 };

struct DockedApp {
    uint64_t appId = 0;
    std::filesystem::path program;
    std::u16string commandLine;
    std::u16string alarm;
};

class DockedWindow {
public:
    struct Hooks {
        // Starts the program and gives its new main window (0: none);
        // TArithmeticFunction::ExecuteEXEFile unless a test puts another here.
        std::function<uint64_t(const std::filesystem::path&, std::u16string_view)> start;
        // Speaks a text count times (TSpVoiceControler::ToSpeak).
        std::function<void(const std::u16string&, int)> speak;
        // Ends a program this docker started that does not close on request.
        std::function<void(int pid)> endProgram;
    };

    explicit DockedWindow(Hooks hooks);
    ~DockedWindow();
    DockedWindow(const DockedWindow&) = delete;
    DockedWindow& operator=(const DockedWindow&) = delete;

    // host: the X window to dock into, width x height its client size.
    bool DockWindow(uint64_t window, uint64_t host, int width, int height);
    bool DockApp(const DockedApp& app, uint64_t host, int width, int height);
    // Takes a given window as the docked program's main window.
    bool DockApp_DockForm(uint64_t window);
    // Moves the docked window into another host window of ours, sized to it;
    // what Undock restores stays as it was.
    bool moveToHost(uint64_t host, int width, int height);
    // One step of the watch over a docked program; the owner calls it once a second.
    void MonitorDockApp();
    void Undock();
    // The docked window follows its host's size; sizes below 1 are ignored.
    void resize(int width, int height);

    bool Docked_b8p() const { return window_ != 0; }
    DockType DockType_u8p() const { return type_; }
    uint64_t window() const { return window_; }
    int processId() const { return pid_; }
    uint64_t AppID_u64p() const { return app_.appId; }
    // Office programs draw through their own surfaces: capture them directly.
    bool DirectCaptureDockWindow_b8p() const { return directCapture_; }
    bool DockAppLostAlarmed_b8p() const { return lostAlarmed_; }

private:
    bool takeIn(uint64_t window);
    void clear();

    static constexpr int kAppStarts = 6;
    static constexpr int kLostRects = 2;
    static constexpr int kLookups = 6;

    Hooks hooks_;
    DockType type_ = DockType::Window;
    uint64_t host_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t window_ = 0;
    uint64_t oldParent_ = 0;
    platform::WindowRect oldRect_;
    int pid_ = 0;
    DockedApp app_;
    bool directCapture_ = false;
    bool lostAlarmed_ = false;
    int failedRects_ = 0;
    int lookups_ = 0;
};

}  // namespace contents
