// Costs of the player engine on 1080p H.264, beside the ffmpeg command's:
//  - reading and decoding as fast as it goes (the engine's decoder with the
//    library's thread count) against `ffmpeg -threads 1 -i f -f null -` and
//    ffmpeg's own thread choice;
//  - playing at 25 fps through the renderer (scaled to a 1280x720 client, a
//    presenter that takes the planes): the spread of the frame intervals and
//    the CPU time, against `ffmpeg -re -i f -f null -`.
//
//   media_engine_bench [runs, default 3]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "players/media/engine/av_player.h"
#include "platform/text.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mediaengine;

// Measures the engine beside the ffmpeg command on one generated 1080p file and prints wall time,
// CPU time and frame pacing. decodeRun joins a reader and a decoder and takes frames as fast as
// they come; paceRun plays through the whole player into a presenter that notes when each picture
// arrives. commandRun times the matching ffmpeg process. main makes the file once, outside the
// timings, and then repeats each group of runs.
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Adds user and system time. With RUSAGE_SELF this covers all threads of this process; with
// RUSAGE_CHILDREN it covers only children that have ended and been waited for.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    int pictures = 0;
};

Run commandRun(const std::string& options, const std::string& path) {
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin " + options + " -i '" + path +
                                "' -f null - 2>/dev/null";
    // The children's total grows over all runs, so only the difference belongs to this command.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto started = Clock::now();
    // Waits for the command to end, which is what puts its CPU time into the children's total.
    const int rc = std::system(command.c_str());
    if (rc != 0)
        std::printf("%s failed (%d)\n", command.c_str(), rc);
    return {seconds(Clock::now() - started), cpuSeconds(RUSAGE_CHILDREN) - cpuBefore, 0};
}

Run decodeRun(const std::string& path) {
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader(ctrl);
    TVideoDecoder decoder(ctrl);
    Run run;
    // A failed open shows in the table as a row of zeros.
    if (!reader.Open(path.c_str()) || !decoder.Open(&reader))
        return run;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto started = Clock::now();
    reader.Start();
    decoder.Start();
    // The waiting check also takes the frames; if they stayed in the decoder, its queue would fill
    // and decoding would stall. Each one goes back with Free_Frame so its holder can be used
    // again.
    testsupport::waitFor([&] {
        while (TFrameInfo* frame = decoder.TakeFirst_Frame()) {
            ++run.pictures;
            decoder.Free_Frame(frame);
        }
        // Both parts are needed: a drained decoder may still hold finished frames that haven't
        // been taken.
        return decoder.Drained_b8p() && decoder.DecodedCount_n32p() == 0;
    }, std::chrono::minutes(5));
    run.wall = seconds(Clock::now() - started);
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    // Stopping comes after both clocks were read, so the teardown isn't counted.
    reader.Stop();
    decoder.Stop();
    return run;
}

// Takes each picture as a presenter would: reads every line of each plane.
class TouchingPresenter : public IFramePresenter {
public:
    uint64_t OpenD3D(uint64_t window) override { return window; }
    int32_t StretchDraw(uint64_t, const RYV12Picture& p) override {
        uint64_t sum = 0;
        for (int32_t y = 0; y < p.Height_n32; ++y)
            sum += p.YData_pu8[size_t(y) * p.YLineSize_n32 + size_t(p.Width_n32) - 1];
        // The time is taken after the picture was read, and under the lock because paceRun looks
        // at the same list.
        std::lock_guard lock(mutex);
        at.push_back(Clock::now());
        checksum += sum;
        return kPresentDone;
    }
    // A fixed client area smaller than the video makes the renderer scale each picture.
    std::optional<platform::WindowSize> ClientSize(uint64_t) override { return platform::WindowSize{1280, 720}; }
    void CloseD3D(uint64_t) override {}

    std::mutex mutex;  // guards at and checksum
    std::vector<Clock::time_point> at;
    uint64_t checksum = 0;
};

// Pacing of one play: the mean interval between pictures and its standard deviation, both in
// milliseconds.
struct PaceRun {
    double meanMs = 0;
    double spreadMs = 0;
    double cpu = 0;
    double wall = 0;
    size_t frames = 0;
};

PaceRun paceRun(const std::string& path) {
    auto presenter = std::make_unique<TouchingPresenter>();
    // Taken before the move, since the player owns the presenter from then on. The pointer is
    // still used after Close, so the presenter has to live as long as the player.
    TouchingPresenter* seen = presenter.get();
    TAVF_Player player(std::move(presenter));
    player.SetPlayWND_uip(1);
    std::atomic<bool> ended{false};
    // Once set, the flag stays set, whatever statuses follow.
    player.SetOnPlayStatus([&](void*, int32_t status) { ended = ended || status == kPlayStatusEnded; });
    PaceRun run;
    if (!player.Open(platform::fileNameToUtf16(path)))
        return run;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto started = Clock::now();
    player.Play();
    testsupport::waitFor([&] { return ended.load(); }, std::chrono::minutes(2));
    run.wall = seconds(Clock::now() - started);
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    // Closed before the list is read, so that no further pictures are added to it.
    player.Close();
    std::lock_guard lock(seen->mutex);
    std::vector<double> intervals;
    // Starts at the second picture: n pictures give n - 1 intervals.
    for (size_t i = 1; i < seen->at.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(seen->at[i] - seen->at[i - 1]).count());
    run.frames = seen->at.size();
    // With fewer than two pictures there is no interval, and the divisions below would be by zero.
    if (intervals.empty())
        return run;
    run.meanMs = std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
    double squares = 0;
    for (double v : intervals)
        squares += (v - run.meanMs) * (v - run.meanMs);
    // Intervals of 38, 40 and 42 ms have a mean of 40 and squares adding up to 8, so the spread is
    // the root of 8 / 3, about 1.63 ms.
    run.spreadMs = std::sqrt(squares / double(intervals.size()));
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number reads as 0 and is raised to one run; without an argument there are
    // three.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    testsupport::ScratchDir dir;
    const std::string path = playertest::makeFixture(dir.path(), playertest::Fixture::Hd1080).string();
    std::printf("fixture: 10 s of 1920x1080 H.264 at 25 fps, %d runs each\n\n", runs);
    std::printf("%-40s %9s %9s %9s\n", "read + decode, as fast as it goes", "wall s", "cpu s", "pictures");
    // The three variants take turns within each round, so a slow spell of the machine doesn't hit
    // just one of them.
    for (int i = 0; i < runs; ++i) {
        const Run engine = decodeRun(path);
        const Run one = commandRun("-threads 1", path);
        const Run any = commandRun("", path);
        std::printf("%-40s %9.3f %9.3f %9d\n", "engine (library's thread count)", engine.wall, engine.cpu,
                    engine.pictures);
        std::printf("%-40s %9.3f %9.3f %9s\n", "ffmpeg -threads 1", one.wall, one.cpu, "");
        std::printf("%-40s %9.3f %9.3f %9s\n", "ffmpeg (its thread count)", any.wall, any.cpu, "");
    }
    std::printf("\n%-40s %9s %9s %9s %9s %9s\n", "playing at 25 fps, scaled to 1280x720", "wall s", "cpu s",
                "frames", "mean ms", "spread ms");
    for (int i = 0; i < runs; ++i) {
        const PaceRun pace = paceRun(path);
        // With -re ffmpeg reads at the file's own speed, so the wall times should be close and the
        // CPU times are what to compare.
        const Run realtime = commandRun("-re", path);
        std::printf("%-40s %9.3f %9.3f %9zu %9.2f %9.2f\n", "engine, decode + scale + present", pace.wall, pace.cpu,
                    pace.frames, pace.meanMs, pace.spreadMs);
        std::printf("%-40s %9.3f %9.3f\n", "ffmpeg -re", realtime.wall, realtime.cpu);
    }
    return 0;
}
