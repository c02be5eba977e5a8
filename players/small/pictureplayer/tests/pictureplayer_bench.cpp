// Start to first paint of a 24-megapixel JPEG in a 1920 x 1080 viewer, with
// the bitmap cache cold and made, against ffmpeg decoding and scaling the
// same file. Not a test: run it on a test wall inside a private network,
//   scripts/netns-run.sh build/.../pictureplayer_bench [runs]
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "players/small/pictureplayer/tests/fake_picture_host.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000, kHeight = 4000;  // 24 megapixels
constexpr uint32_t kCorner = 0xd02060;         // the picture's top-left colour

// Paints a gradient, stripes and noise, and returns false when the JPEG cannot be saved, which
// ends main before any timing.
bool makePicture(const fs::path& file) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, QColor(kCorner));
    gradient.setColorAt(1, QColor(0x20c0f0));
    painter.fillRect(image.rect(), gradient);
    // Stripes 13 pixels wide start every 97 columns, but from row 600 down, so the corner that
    // cornerShown looks for keeps the gradient's first colour.
    for (int x = 0; x < kWidth; x += 97) painter.fillRect(x, 600, 13, kHeight - 600, QColor(0x303030));
    painter.end();
    // Grain like a camera's, so the file is as large as a photo's, not a flat gradient's.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same grain at
            // every start, so figures from two starts come from the same pixels.
            seed = seed * 1664525u + 1013904223u;
            // The mask leaves the low four bits of each colour channel, so a channel moves by at
            // most 15, well inside the 40 that cornerShown allows.
            line[x] ^= (seed >> 8) & 0x0f0f0f;
        }
    }
    return image.save(QString::fromStdString(file.string()), "JPG", 90);
}

// Tells whether the viewer shows the picture by one pixel near its top-left. Each channel may
// differ from kCorner by up to 40, which leaves room for grain, gradient and JPEG loss; a black
// viewer fails at once, since red 0xd0 is 208 away from 0.
bool cornerShown(testsupport::XCanvas& canvas, uint64_t window) {
    const auto pixels = canvas.readWindow(window, 16, 16);
    // A read that did not give the full 16 x 16 pixels counts as not shown, so waitFor simply asks
    // again.
    if (pixels.size() != 256) return false;
    const uint32_t p = pixels[8 * 16 + 8];
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((p >> shift) & 0xff) - int((kCorner >> shift) & 0xff)) > 40) return false;
    return true;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Spawn to the first time the viewer shows the picture; negative on failure.
double playerRun(testsupport::XCanvas& canvas, uint64_t viewer, const fs::path& picture) {
    // The player gets everything as one argument: its quoted path, a space, then fields parted by
    // semicolons, among them the viewer's window id in decimal and the picture's path.
    // PICTUREPLAYER has to be a string literal for this joining to compile.
    const std::string line = "\"" PICTUREPLAYER "\" kwxImageShower_1;" + std::to_string(viewer) + ";" +
                             picture.string() + ";1;1;";
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
    if (!child) return -1;
    const bool shown = testsupport::waitFor([&] { return cornerShown(canvas, viewer); }, 60s);
    // Taken before the process is ended, so neither its shutdown nor the wait for an empty viewer
    // counts.
    const double ms = millisSince(start);
    platform::endProcess(child.pid, 2s);
    // The next run starts from a viewer without the picture.
    testsupport::waitFor([&] { return !cornerShown(canvas, viewer); }, 5s);
    return shown ? ms : -1;
}

// Times the whole process, from spawn to exit, with the frame going to the null output so that no
// encoding or writing of a result is measured. A failed start, a timeout or an exit code other
// than 0 gives -1.
double ffmpegRun(const fs::path& picture) {
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(
        "ffmpeg", {"-v", "error", "-i", picture.string(), "-vf", "scale=1920:1080", "-f", "null", "-"});
    if (!child) return -1;
    const auto code = platform::waitForChildExit(child.pid, 60s);
    const double ms = millisSince(start);
    if (!code) platform::endProcess(child.pid, 2s);
    return code == 0 ? ms : -1;
}

// Sorts its own copy, so print still lists the runs in the order they were made. With an even
// count it takes the upper of the two middle values: four runs give index 2, the third smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void print(const char* what, const std::vector<double>& runs) {
    std::printf("%-34s median %8.1f ms  (", what, median(runs));
    for (double r : runs) std::printf(" %.1f", r);
    std::printf(" )\n");
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, and max lifts that and negative counts to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "no private network: %s\n", why.c_str());
        return 1;
    }
    testsupport::coreApp();
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::XCanvas canvas(wall.display());
    // Black is far from kCorner, so cornerShown starts out false and the first run has a change to
    // wait for.
    const uint64_t viewer = canvas.showWindow({0, 0, 1920, 1080}, 0x000000);
    pictureplayer::testing::FakePictureHost host;
    if (!canvas.opened() || !viewer || !host.ok()) {
        std::fprintf(stderr, "no viewer window or fake host\n");
        return 1;
    }
    testsupport::ScratchDir dir;
    const fs::path picture = dir.path() / "f.jpg";
    if (!makePicture(picture)) return 1;
    std::printf("%d x %d JPEG, %.1f MB, viewer 1920 x 1080, %d runs each\n", kWidth, kHeight,
                fs::file_size(picture) / 1e6, runs);

    std::vector<double> cold, cached, ffmpeg;
    for (int i = 0; i < runs; ++i) {
        // Without this folder the first player run has to make the cache, and the second finds
        // what the first left. Swapping the two calls would swap their meaning.
        fs::remove_all(dir.path() / "Ext");
        cold.push_back(playerRun(canvas, viewer, picture));
        cached.push_back(playerRun(canvas, viewer, picture));
        ffmpeg.push_back(ffmpegRun(picture));
    }
    print("pictureplayer, cache cold", cold);
    print("pictureplayer, cache made", cached);
    print("ffmpeg decode + scale to 1080p", ffmpeg);
    return 0;
}
