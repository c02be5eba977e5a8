#include "host/contents/docked_window.h"

#include <algorithm>
#include <cctype>

#include "common/base/arithmetic_function.h"
#include "platform/log.h"
#include "platform/process.h"

namespace contents {
namespace {

const platform::Log gLog("docker");

bool pathHoldsOffice(const std::filesystem::path& program) {
    std::string text = program.string();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.find("office") != std::string::npos;
}

}  // namespace

DockedWindow::DockedWindow(Hooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.start) hooks_.start = [](const std::filesystem::path& p, std::u16string_view line) {
        return TArithmeticFunction::ExecuteEXEFile(p, line);
    };
}

DockedWindow::~DockedWindow() { Undock(); }

bool DockedWindow::takeIn(uint64_t window) {
    const auto back = platform::reparentForeignWindow(window, host_, 0, 0);
    if (!back) return false;
    window_ = window;
    if (!oldParent_) oldParent_ = *back;
    platform::moveForeignWindow(window_, {0, 0, width_, height_});
    failedRects_ = 0;
    lookups_ = 0;
    return true;
}

bool DockedWindow::DockWindow(uint64_t window, uint64_t host, int width, int height) {
    if (Docked_b8p() || window == 0 || host == 0) return false;
    directCapture_ = false;
    const auto rect = platform::foreignWindowRect(window);
    if (!rect) return false;
    host_ = host;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    oldRect_ = *rect;
    oldParent_ = 0;
    if (!takeIn(window)) return false;
    type_ = DockType::Window;
    if (const auto pid = platform::windowProcessId(window))
        if (const auto exe = platform::processExecutablePath(*pid)) directCapture_ = pathHoldsOffice(*exe);
    gLog.info("docked window %llu", static_cast<unsigned long long>(window));
    return true;
}

bool DockedWindow::DockApp(const DockedApp& app, uint64_t host, int width, int height) {
    if (Docked_b8p() || app.program.empty() || host == 0) return false;
    uint64_t window = 0;
    for (int attempt = 0; attempt < kAppStarts && window == 0; ++attempt)
        window = hooks_.start(app.program, app.commandLine);
    if (window == 0) {
        gLog.warn("%s showed no window in %d starts", app.program.c_str(), kAppStarts);
        return false;
    }
    platform::lowerForeignWindow(window);
    const auto pid = platform::windowProcessId(window);
    if (!platform::foreignWindowRect(window) || !pid) return false;
    host_ = host;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    oldParent_ = 0;
    if (!takeIn(window)) return false;
    type_ = DockType::App;
    pid_ = *pid;
    app_ = app;
    lostAlarmed_ = false;
    directCapture_ = false;
    return true;
}

bool DockedWindow::DockApp_DockForm(uint64_t window) {
    if (window == 0 || host_ == 0) return false;
    return takeIn(window);
}

bool DockedWindow::moveToHost(uint64_t host, int width, int height) {
    if (!Docked_b8p() || host == 0) return false;
    const uint64_t oldHost = host_;
    const int oldWidth = width_, oldHeight = height_;
    host_ = host;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (takeIn(window_)) return true;
    host_ = oldHost;
    width_ = oldWidth;
    height_ = oldHeight;
    return false;
}

void DockedWindow::MonitorDockApp() {
    if (type_ != DockType::App || pid_ <= 0) return;
    if (window_ && platform::foreignWindowRect(window_)) {
        failedRects_ = 0;
        return;
    }
    if (++failedRects_ < kLostRects) return;
    if (lookups_ < kLookups) {
        ++lookups_;
        const uint64_t next = TArithmeticFunction::GetHWNDByProcessID(uint32_t(pid_));
        if (next && DockApp_DockForm(next)) {
            gLog.info("docked program %d: took in its window %llu", pid_, static_cast<unsigned long long>(next));
            return;
        }
        if (lookups_ < kLookups) return;
    }
    if (lostAlarmed_) return;
    lostAlarmed_ = true;
    gLog.warn("docked program %s (pid %d) lost its window", app_.program.c_str(), pid_);
    if (!app_.alarm.empty() && hooks_.speak) hooks_.speak(app_.alarm, 10);
}

void DockedWindow::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    if (window_) platform::moveForeignWindow(window_, {0, 0, width, height});
}

void DockedWindow::Undock() {
    if (!Docked_b8p() && pid_ == 0) return;
    if (type_ == DockType::App) {
        // asked first; the program we started is then ended by its pid after a
        // grace, which also covers one that ignores the request
        if (window_) platform::askWindowToClose(window_);
        if (pid_ > 0 && hooks_.endProgram) hooks_.endProgram(pid_);
    } else if (window_) {
        // its old size first: a window manager takes the window in with the
        // size it has when it is shown on the desktop again
        platform::moveForeignWindow(window_, {0, 0, oldRect_.width, oldRect_.height});
        platform::reparentForeignWindow(window_, oldParent_ ? oldParent_ : platform::rootWindowId(), oldRect_.left,
                                        oldRect_.top);
        platform::moveForeignWindow(window_, oldRect_);
    }
    clear();
}

void DockedWindow::clear() {
    window_ = 0;
    oldParent_ = 0;
    pid_ = 0;
    app_ = {};
    type_ = DockType::Window;
    failedRects_ = 0;
    lookups_ = 0;
}

}  // namespace contents
