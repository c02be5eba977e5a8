// What presenting a 1080p picture costs on the test wall: the swscale pass,
// the put into the window, and the whole draw through the presenter. Run by
// hand: media_presenter_bench [pictures]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <sys/resource.h>

#include <ctime>
#include <thread>

#include "platform/clock.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/scratch.h"
#include "platform/window_painter.h"
#include "players/media/presenter/player_direct3d.h"
#include "players/media/presenter/tests/colour_bars.h"
#include "players/media/presenter/tests/wall_window.h"
#include "players/media/presenter/yv12_scaler.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the stages of showing a picture on a test wall of its own and prints a line of figures for
// each. main sets up the wall, a window and the bars, then measures scaling alone, the put alone
// and the whole draw at two picture sizes; the samples pass from timeIt through statsOf to print.
// A paced run on the same handle comes last and sets the CPU time of presenting against that of an
// ffmpeg child. A failed step in timeIt ends the program, so its lines cover successful steps
// only.
struct Stats {
    double meanMs, spreadMs, worstMs;
};

// The spread is the standard deviation over all samples, divided by n: 1 and 3 ms give mean 2,
// spread 1, worst 3. The list must not be empty, because the mean divides by its size and the
// maximum is dereferenced; the callers pass at least one sample.
Stats statsOf(const std::vector<double>& ms) {
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    double square = 0;
    for (double m : ms) square += (m - mean) * (m - mean);
    return {mean, std::sqrt(square / double(ms.size())), *std::max_element(ms.begin(), ms.end())};
}

// step returns whether it worked. Stopping at the first failure keeps quick failed calls from
// lowering the mean.
template <class Step>
Stats timeIt(int count, Step&& step) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!step()) {
            std::fprintf(stderr, "step %d failed\n", i);
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return statsOf(ms);
}

void print(const char* what, const Stats& s) {
    std::printf("%-34s mean %6.2f ms  spread %5.2f ms  worst %6.2f ms\n", what, s.meanMs, s.spreadMs, s.worstMs);
}

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The kernel adds a child to these figures only once it has ended and been waited for, so a
// difference is meaningful only around a call that waits, as std::system does.
double childCpuMs() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (double(r.ru_utime.tv_sec + r.ru_stime.tv_sec)) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// Ten seconds of 1080p presented at 25 a second, as a renderer does, against
// what the ffmpeg command spends decoding the same length in real time.
void pacedAt25(presenter::TDirect3D& d3d, uint64_t handle, const presenter::TYV12Picture& p) {
    // 250 pictures at 40 ms make 10000 ms, the span both CPU percentages are divided by.
    constexpr int kPictures = 250;
    std::vector<double> lateMs;
    const double cpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = Clock::now();
    for (int i = 0; i < kPictures; ++i) {
        // Counted from the common start, not from the previous picture, so one slow draw does not
        // shift the later ones: picture 3 is due at 120 ms whatever happened before. When already
        // late, the sleep returns at once.
        const auto due = start + std::chrono::milliseconds(40 * i);
        std::this_thread::sleep_until(due);
        d3d.StretchDraw(handle, p.Width_n32, p.Height_n32, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8,
                        p.CrLineSize_n32, p.CbData_pu8, p.CbLineSize_n32);
        lateMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    }
    // Covers all threads of this process but not the X server's own work. 500 ms of CPU over the
    // run would print as 5 %.
    const double presentCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    print("paced at 25 fps: done after due", statsOf(lateMs));
    std::printf("%-34s %6.1f %% of one core\n", "paced at 25 fps: present CPU", presentCpu / (kPictures * 40.0) * 100);

    testsupport::ScratchDir dir;
    // Made before the child time is read, so that preparing the file is not charged to decoding.
    const auto file = playertest::makeFixture(dir.path(), playertest::Fixture::Hd1080);
    const double childBefore = childCpuMs();
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -re -i '" + file.string() + "' -f null -";
    if (std::system(command.c_str()) != 0) return;
    std::printf("%-34s %6.1f %% of one core\n", "ffmpeg -re decoding the same 10 s",
                (childCpuMs() - childBefore) / (kPictures * 40.0) * 100);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which is raised to 1, so timeIt has a sample to
    // work with; without an argument it is 200.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // As the tests: the binding (and SDL with it) before any display is named.
    (void)presentertest::kBoundBeforeTheWall;
    // Declared before the canvas, painter and presenter, so it is destroyed after them and the
    // display outlives its users.
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    testsupport::XCanvas canvas(wall.display());
    const uint64_t window = canvas.showWindow({0, 0, 1920, 1080});
    if (!window) return 1;
    const auto bars = presentertest::makeBars(1920, 1080, 64);
    const auto& p = bars.picture;
    std::printf("%d pictures of 1920x1080 into a 1920x1080 window\n", count);

    presenter::TYV12Scaler scaler;
    auto painter = platform::WindowPainter::open(window);
    const auto frame = painter->canvas(1920, 1080);
    // The first sample includes creating the swscale context; later ones reuse it because the
    // sizes stay the same.
    print("swscale to the window size", timeIt(count, [&] {
              return scaler.scale(p, frame.pixels, frame.stride, 1920, 1080);
          }));
    // Puts the same canvas each time, still holding the last picture scaled above, so no scaling
    // is in this figure.
    print("put into the window", timeIt(count, [&] { return painter->paintCanvas(0, 0); }));

    presenter::TDirect3D d3d;
    const uint64_t h = d3d.OpenD3D(window);
    print("whole draw, same size", timeIt(count, [&] {
              return d3d.StretchDraw(h, 1920, 1080, p.YData_pu8, p.YLineSize_n32, p.CrData_pu8, p.CrLineSize_n32,
                                     p.CbData_pu8, p.CbLineSize_n32) == 0;
          }));
    const auto small = presentertest::makeBars(1280, 720, 0);
    const auto& q = small.picture;
    // 1280x720 grows by 1.5 in each direction, so this line includes real interpolation, unlike
    // the one before.
    print("whole draw, 720p stretched", timeIt(count, [&] {
              return d3d.StretchDraw(h, 1280, 720, q.YData_pu8, q.YLineSize_n32, q.CrData_pu8, q.CrLineSize_n32,
                                     q.CbData_pu8, q.CbLineSize_n32) == 0;
          }));
    pacedAt25(d3d, h, p);
    d3d.CloseD3D(h);
    return 0;
}
