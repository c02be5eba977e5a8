// Timings of the window captures (not a test case), on a test wall of its own:
// a 1920 x 1080 docked-window picture (raw, and as the docker's capture
// pass hands it to its viewer), one desktop-window search round over
// 50 windows and one 200 x 150 thumbnail, each against the X tools doing the
// same (xwd -id, and ffmpeg scaling its dump).
#include <QGuiApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/contents/docker_capture.h"
#include "host/panel/lists/window_search.h"
#include "platform/foreign_window.h"
#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/window_child.h"

namespace {

using namespace std::chrono_literals;

double medianMs(int rounds, const std::function<bool()>& step) {
    std::vector<qint64> ns;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!step()) return -1;
        ns.push_back(t.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1e6;
}

bool run(const std::string& program, const std::vector<std::string>& args) {
    const auto started = platform::spawnProcess(program, args);
    if (!started) return false;
    const auto code = platform::waitForChildExit(started.pid, 30s);
    return code && *code == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) {
        std::printf("no test wall: %s\n", wall.failure().c_str());
        return 0;
    }
    testsupport::WindowChild big(X_WINDOW_CHILD, wall.display(), 0x3060c0, 0, 0, 1920, 1080);
    const uint64_t window = big.awaitWindow();
    if (!window) return 1;
    std::vector<std::unique_ptr<testsupport::WindowChild>> small;
    for (int i = 0; i < 49; ++i)
        small.push_back(std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, wall.display(), 0x101010 * (i % 15),
                                                                   20 * i, 10 * i, 300, 200));
    for (auto& s : small) s->awaitWindow();
    testsupport::ScratchDir dir;
    const std::string dump = (dir.path() / "w.xwd").string(), thumb = (dir.path() / "t.bmp").string();
    const std::string id = std::to_string(window);
    const panel::WindowFilterContext context{platform::currentExecutablePath(), {}};

    std::printf("1920x1080 capture:   %8.2f ms   xwd -id: %8.2f ms\n",
                medianMs(20, [&] { return platform::captureForeignWindow(window).has_value(); }),
                medianMs(5, [&] { return run("xwd", {"-silent", "-id", id, "-out", dump}); }));
    std::printf("1920x1080 docker pass: %6.2f ms\n",
                medianMs(20, [&] { return contents::captureDockerPicture(window).has_value(); }));
    std::printf("50-window listing:   %8.2f ms\n",
                medianMs(20, [&] { return searchWindows({}, context).added.size() == 50; }));
    std::printf("200x150 thumbnail:   %8.2f ms   xwd + ffmpeg: %8.2f ms\n",
                medianMs(20, [&] { return panel::windowThumbnail(uint32_t(window)).has_value(); }),
                medianMs(5, [&] {
                    return run("xwd", {"-silent", "-id", id, "-out", dump}) &&
                           run("ffmpeg", {"-loglevel", "error", "-y", "-i", dump, "-vf", "scale=200:150", thumb});
                }));
    return 0;
}
