// Capture-to-frame latency and CPU of the wall preview: one round per frame
// at 12 frames per second, each reading a 3840 x 2160 wall (from the X
// display, or a moving synthetic picture where there is none), scaling it
// into the main and sub pictures and encoding them through the media library.
//
//   preview_bench [--frames N] [--library FILE] [--synthetic | --test-wall]
//
// --test-wall starts a 2 x 2 wall of 1920 x 1080 monitors on an Xorg dummy
// server of its own (where the test support is built) and reads from it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "controlserver/preview/desktop_encoder.h"
#include "controlserver/start/sdk_interface.h"
#include "platform/clock.h"
#include "platform/screen_capture.h"
#ifdef BENCH_TEST_WALL
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"
#endif

using namespace controlserver;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWallWidth = 3840;
constexpr int kWallHeight = 2160;
constexpr int kFps = 12;

struct Options {
    int frames = 120;
    std::filesystem::path library;
    bool synthetic = false;
    bool testWall = false;
};

// Unknown arguments are ignored, and so is an option whose value is missing at the end of the
// line. The frame count is at least 1, also for text that is no number, so later divisions by it
// hold.
Options parse(int argc, char** argv) {
    Options o;
    o.library = std::filesystem::path(WALL_STAGE_DIR) / "Bin" / "KWX" / kMediaLibraryFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) o.frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--library" && i + 1 < argc) o.library = argv[++i];
        else if (a == "--synthetic") o.synthetic = true;
        else if (a == "--test-wall") o.testWall = true;
    }
    return o;
}

// User and system time of the whole process, so the work of threads the encoders may start is
// counted too.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A picture that changes every frame everywhere: bands that move.
void synthesize(RDesktopBitmap& b, int frame) {
    // Red moves by 8 and green by 4 per frame, while blue stays a fixed pattern. Both wrap at 256,
    // so the picture repeats after 64 frames.
    for (int y = 0; y < b.Height; ++y) {
        uint32_t* row = b.row(y);
        for (int x = 0; x < b.Width; ++x)
            row[x] = 0xFF000000u | (static_cast<uint32_t>((x + frame * 8) & 0xFF) << 16) |
                     (static_cast<uint32_t>((y + frame * 4) & 0xFF) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
    }
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
#ifdef BENCH_TEST_WALL
    std::unique_ptr<testsupport::TestWall> testWall;
    if (o.testWall) {
        // The wall has to stay alive until main returns, and DISPLAY has to point to it before the
        // grabber is opened further down.
        testWall = std::make_unique<testsupport::TestWall>(2, 2, 1920, 1080);
        if (!testWall->started()) {
            std::fprintf(stderr, "test wall did not start: %s\n", testWall->failure().c_str());
            return 1;
        }
        ::setenv("DISPLAY", testWall->display().c_str(), 1);
        testsupport::XCanvas canvas{testWall->display()};
        canvas.paintRoot({0, 0, kWallWidth, kWallHeight},
                         [](int x, int y) { return static_cast<uint32_t>((x * 7) ^ (y * 13)) & 0xFFFFFF; });
    }
#else
    if (o.testWall) {
        std::fprintf(stderr, "built without the test support: no --test-wall\n");
        return 1;
    }
#endif
    TSDKInterface_FFMPEG_API media(o.library);
    std::unique_ptr<platform::ScreenGrabber> grabber;
    // When no display can be opened the grabber stays null, and the run falls back to the
    // synthetic picture just as with --synthetic.
    if (!o.synthetic) grabber = platform::ScreenGrabber::open().grabber;
    common::TRect wall{0, 0, kWallWidth, kWallHeight};
    if (grabber) {
        const auto root = grabber->rootRect();
        // A larger display is cut to 3840 x 2160 from its top left corner; a smaller one is
        // measured at its own size.
        wall = {0, 0, std::min(root.width(), kWallWidth), std::min(root.height(), kWallHeight)};
    }

    // The mutex and the fields are declared before the encoder and so outlive it: a frame event
    // that comes while the encoder shuts down still finds them.
    std::mutex mutex;  // guards the fields below, written by the frame events
    Clock::time_point roundStart;
    std::vector<double> toFrameMs;
    uint64_t bytes = 0;
    TDesktopEncoder::Links links;
    links.canSendMain = [] { return true; };
    links.canSendSub = [] { return true; };
    // Serves both pictures, so the times and bytes of main and sub frames end up in the same
    // totals. Each time is taken from the start of the round begun last.
    auto onFrame = [&](const REncoderInfo&, const uint8_t*, uint16_t, uint16_t, int32_t, int32_t length) {
        std::lock_guard lock(mutex);
        bytes += static_cast<uint64_t>(length);
        toFrameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - roundStart).count());
    };
    links.frameEncodedMain = onFrame;
    links.frameEncodedSub = onFrame;
    TDesktopEncoder encoder(media, wall, links);
    // Gives the encoders up to 200 * 10 ms = 2 s to open. Without a loaded library there is
    // nothing to wait for and the loop ends at once.
    for (int i = 0; i < 200 && !(encoder.mainReady() && encoder.subReady()) && media.loaded(); ++i) platform::Sleep(10);

    RDesktopBitmap desktop;
    desktop.resize(wall.Width(), wall.Height());
    std::vector<double> roundMs, grabMs;
    // The clocks start only now, so loading the library and opening the encoders do not count.
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    for (int frame = 0; frame < o.frames; ++frame) {
        // Each due time is reckoned from t0 and not from the round before, so delays do not add
        // up: frame 1 is due at 83333 us, frame 12 at 1 s. When a round overruns, the next one
        // starts without a pause.
        const auto due = t0 + std::chrono::microseconds(1000000LL * frame / kFps);
        std::this_thread::sleep_until(due);
        {
            std::lock_guard lock(mutex);
            roundStart = Clock::now();
        }
        const auto start = Clock::now();
        if (grabber) grabber->grab({wall.Left, wall.Top, wall.Right, wall.Bottom}, desktop.row(0), desktop.stride());
        else synthesize(desktop, frame);
        grabMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        encoder.HandleFrameCaptured(desktop, true, wall);
        roundMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;

    std::printf("preview pipeline: wall %dx%d from %s, %d frames at %d fps\n", wall.Width(), wall.Height(),
                grabber ? "the X display" : "a synthetic picture", o.frames, kFps);
    std::printf("media library: %s (%s)\n", o.library.c_str(),
                media.loaded() ? (encoder.mainReady() ? "encoders open" : "loaded, no encoder") : "not loaded");
    std::printf("main %s, sub %s\n", encoder.mainReady() ? "ready" : "none", encoder.subReady() ? "ready" : "none");
    std::printf("%s: p50 %.2f ms  p95 %.2f  max %.2f\n", grabber ? "grab" : "synthesize", percentile(grabMs, 0.5),
                percentile(grabMs, 0.95), percentile(grabMs, 1.0));
    std::printf("round (capture, scale, encode main and sub): p50 %.2f ms  p95 %.2f  max %.2f\n",
                percentile(roundMs, 0.5), percentile(roundMs, 0.95), percentile(roundMs, 1.0));
    // The lock is declared after the encoder and so is released before the encoder is destroyed; a
    // late frame event can still take the mutex.
    std::lock_guard lock(mutex);
    if (!toFrameMs.empty())
        std::printf("capture to frame event: p50 %.2f ms  p95 %.2f  max %.2f  (%zu frames, %.1f KiB each)\n",
                    percentile(toFrameMs, 0.5), percentile(toFrameMs, 0.95), percentile(toFrameMs, 1.0),
                    toFrameMs.size(), bytes / 1024.0 / toFrameMs.size());
    else
        std::printf("capture to frame event: no frames came out (no encoder)\n");
    // The elapsed time includes the waits between rounds, so this is the load at the set frame
    // rate. 2.5 s of CPU over 10 s and 120 frames print as 25.0% and 20.8 ms per frame.
    std::printf("cpu: %.1f%% of one core over %.1f s (%.1f ms per frame)\n", 100.0 * cpu / elapsed, elapsed,
                1000.0 * cpu / o.frames);
    return 0;
}
