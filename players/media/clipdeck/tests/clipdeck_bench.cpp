// Not a test: clipdeck's form from start to its first rendered picture, and
// the pacing of 5 s of 1080p at 25 fps, against the ffmpeg command's, printed
// as ratios. Needs the private network for the fake host: run under
// scripts/netns-run.sh.
#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "players/media/clipdeck/clip_main_form.h"
#include "testsupport/fake_peers.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Wall time of the whole command, with the shell and the program's start included; -1 when it
// fails.
double commandSeconds(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return seconds(Clock::now() - start);
}

// firstFrame stays at -1 unless a run delivered at least two pictures, and main takes that as
// failure.
struct Played {
    double firstFrame = -1;
    double playedFor = 0;
    double intervalSpreadMs = 0;
    size_t frames = 0;
};

// The clock starts before the form is built, so the time to the first picture includes
// construction and opening the file.
Played playOnce(const std::string& file, double forSeconds) {
    clipdeck::ClipArgs args;
    args.caption = "qvrPlayer_1";
    args.PlayWindowHandle_uim = 1;
    args.MediaFileName_s16m = file;
    clipdeck::ClipFormOptions options;
    options.terminate = [] {};
    // Declared before the form and so destroyed after it: the render callback must not outlive
    // what it writes to.
    std::mutex lock;
    std::vector<Clock::time_point> frames;
    const auto start = Clock::now();
    clipdeck::TMainForm form(args, options);
    // Set before StartPlay, so the first picture is not missed.
    form.player().SetOnRenderFrame([&](void*, const AVFrame*) {
        std::lock_guard guard(lock);
        frames.push_back(Clock::now());
    });
    Played played;
    if (!form.StartPlay()) return played;
    // Ends once the pictures span the wanted time, or 10 s beyond it by the clock, so a stalled
    // engine cannot hang the run.
    while (seconds(Clock::now() - start) < forSeconds + 10) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Locked after the events have been handled, so the callback can add pictures meanwhile.
        std::lock_guard guard(lock);
        if (!frames.empty() && seconds(frames.back() - frames.front()) >= forSeconds) break;
    }
    std::lock_guard guard(lock);
    if (frames.size() < 2) return played;
    played.firstFrame = seconds(frames.front() - start);
    played.playedFor = seconds(frames.back() - frames.front());
    played.frames = frames.size();
    double sum = 0, sumSq = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const double ms = seconds(frames[i] - frames[i - 1]) * 1000;
        sum += ms;
        sumSq += ms * ms;
    }
    const double n = static_cast<double>(frames.size() - 1);
    // Standard deviation of the intervals: 38 and 42 ms have mean 40 and mean square 1604, which
    // leaves 4 and so 2 ms. The max keeps a rounding error just below zero out of the root.
    played.intervalSpreadMs = std::sqrt(std::max(0.0, sumSq / n - (sum / n) * (sum / n)));
    return played;
}

}  // namespace

int main() {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "clipdeck_bench: %s\n", why.c_str());
        return 1;
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    testsupport::guiApp();
    testsupport::FakePeer host(testsupport::fakeHostRole());
    testsupport::ScratchDir dir;
    const std::string file = playertest::makeFixture(dir.path(), playertest::Fixture::Hd1080).string();
    const std::string ffmpeg = "ffmpeg -hide_banner -loglevel error -nostdin ";
    // Decodes one picture and throws it away, the nearest match to the form's first picture.
    const double theirFirst = commandSeconds(ffmpeg + "-i '" + file + "' -frames:v 1 -f null - 2>/dev/null");
    // -re reads the file at its own pace, so this run should take about 5 s as well.
    const double theirPlay = commandSeconds(ffmpeg + "-re -t 5 -i '" + file + "' -f null - 2>/dev/null");
    const Played ours = playOnce(file, 5);
    if (ours.firstFrame < 0 || theirFirst < 0 || theirPlay < 0) {
        std::fprintf(stderr, "clipdeck_bench: a run failed\n");
        return 1;
    }
    // Above 1 means clipdeck took longer than ffmpeg.
    std::printf("start to first picture: clipdeck %.3f s, ffmpeg %.3f s: ratio %.2f\n", ours.firstFrame, theirFirst,
                ours.firstFrame / theirFirst);
    std::printf("pacing: %zu pictures in %.3f s (interval spread %.1f ms), ffmpeg -re 5 s in %.3f s: ratio %.2f\n",
                ours.frames, ours.playedFor, ours.intervalSpreadMs, theirPlay, ours.playedFor / theirPlay);
    return 0;
}
