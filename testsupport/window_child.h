#pragma once
// A child program with ordinary top-level windows (x_window_child), started
// and ended by its pid, for tests that find, dock, list or picture the
// windows of another process.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace testsupport {

class WindowChild {
public:
    // program: the x_window_child executable; display: where it shows its
    // windows; options as x_window_child takes them.
    WindowChild(const std::filesystem::path& program, const std::string& display, uint32_t colour, int left,
                int top, int width, int height, std::vector<std::string> options = {}) {
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "%06x", colour & 0xffffff);
        std::vector<std::string> args = {idFile().string(), rgb,           std::to_string(left), std::to_string(top),
                std::to_string(width), std::to_string(height)};
        args.insert(args.end(), options.begin(), options.end());
        ::setenv("DISPLAY", display.c_str(), 1);
        pid_ = platform::spawnProcess(program, args).pid;
    }
    ~WindowChild() {
        if (pid_ > 0) platform::endProcess(pid_, std::chrono::seconds(2));
    }
    WindowChild(const WindowChild&) = delete;
    WindowChild& operator=(const WindowChild&) = delete;

    int pid() const { return pid_; }
    // The ids of the windows it showed so far, in order.
    std::vector<uint64_t> windows() const {
        std::vector<uint64_t> out;
        std::ifstream in(idFile(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // a line still being written has no newline yet
        size_t from = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; from = end + 1, end = text.find('\n', from))
            if (end > from) out.push_back(std::stoull(text.substr(from, end - from)));
        return out;
    }
    // Waits for its count-th window; 0 when it did not come within a few seconds.
    uint64_t awaitWindow(size_t count = 1) const {
        uint64_t id = 0;
        testsupport::waitFor(
            [&] {
                const auto w = windows();
                if (w.size() >= count) id = w[count - 1];
                return id != 0;
            },
            std::chrono::seconds(10));
        return id;
    }

private:
    std::filesystem::path idFile() const { return dir_.path() / "windows.txt"; }

    ScratchDir dir_;
    int pid_ = 0;
};

}  // namespace testsupport
