// Not a test: the time of one reeldeck thumbnail against ffmpegthumbnailer's
// for the same 1080p clip, printed as a ratio. Needs the private network for
// the fake host: run under scripts/netns-run.sh.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Wall time of a shell command, the start of the shell included. A failed command gives -1, so
// callers test for a value below zero.
double secondsOf(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Spans the child's whole life, from spawn to exit. A child that does not start, does not end
// within 60 s or ends with another code than 0 gives -1.
double reeldeckSeconds(const fs::path& video) {
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(REELDECK, {";kwxThumb;" + video.string() + ";"});
    if (!child || platform::waitForChildExit(child.pid, std::chrono::seconds(60)) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "reeldeck_bench: %s\n", why.c_str());
        return 1;
    }
    // Must exist before the first round and live through the last: makeThumbnail gives up at once
    // when it finds no host.
    testsupport::FakePeer host(testsupport::fakeHostRole());
    testsupport::ScratchDir dir;
    // The thumbnail files go into this folder beside the video, and reeldeck does not create it.
    fs::create_directory(dir.path() / "Ext");
    const fs::path video = dir.path() / "hd.mp4";
    if (secondsOf("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                  "-t 20 -c:v libx264 -preset veryfast -g 50 '" + video.string() + "'") < 0) {
        std::fprintf(stderr, "reeldeck_bench: ffmpeg failed\n");
        return 1;
    }
    constexpr int kRounds = 5;
    double ours = 0, theirs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double r = reeldeckSeconds(video);
        // 95% is the place reeldeck seeks to as well (duration - duration / 20): second 19 of this
        // 20 s clip.
        const double t = secondsOf("ffmpegthumbnailer -s 192 -t 95% -i '" + video.string() + "' -o '" +
                                   (dir.path() / "other.png").string() + "' >/dev/null 2>&1");
        // reeldeck also ends with 0 when it made nothing, so the exit code alone proves no
        // thumbnail; the bitmap has to be there.
        if (r < 0 || t < 0 || !fs::exists(dir.path() / "Ext" / "hd.mp4.bmp")) {
            std::fprintf(stderr, "reeldeck_bench: a run failed (reeldeck %.3f s, ffmpegthumbnailer %.3f s)\n", r, t);
            return 1;
        }
        ours += r;
        theirs += t;
    }
    // The sums' ratio equals the means' ratio; above 1 reeldeck is the slower one.
    std::printf("reeldeck thumbnail %.3f s, ffmpegthumbnailer -s 192 %.3f s (mean of %d): ratio %.2f\n",
                ours / kRounds, theirs / kRounds, kRounds, ours / theirs);
    return 0;
}
