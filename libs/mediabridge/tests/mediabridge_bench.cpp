// Decodes a 1080p H.264 stream through the library's decoder and through the
// ffmpeg command, both with one decoding thread, and prints the time ratio.
// One thread because the library's decoder runs one: frame threads would hold
// every live picture back by a frame per thread.
//
//   mediabridge_bench [seconds of video, default 10] [runs, default 3]
#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/media_fixtures.h"
#include "platform/process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct LibraryRun {
    double seconds = 0;
    int pictures = 0;
};

LibraryRun decodeThroughLibrary(const std::vector<uint8_t>& stream) {
    // Smaller than any access unit, so each call finishes at most one picture
    // and every picture is handed out (a call hands out only its last one).
    constexpr size_t kPiece = 4096;
    const int64_t h = Decoder_Create();
    LibraryRun run;
    if (!Decoder_OpenVideo(0, 0, h)) return run;
    const auto started = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kPiece) {
        uint8_t* planes[3];
        int32_t lines[3], format = 0, width = 0, height = 0;
        const auto n = int32_t(std::min(kPiece, stream.size() - at));
        Decoder_DecodeVideo(stream.data() + at, n, &planes[0], &lines[0], &planes[1], &lines[1], &planes[2],
                            &lines[2], &format, &width, &height, h);
        if (width > 0) ++run.pictures;
    }
    run.seconds = seconds(Clock::now() - started);
    Decoder_Close(h);
    return run;
}

double decodeThroughFfmpeg(const fs::path& file) {
    const auto started = Clock::now();
    const int code = mediatest::runFfmpeg({"-threads", "1", "-i", file.string(), "-f", "null", "-"},
                                          std::chrono::minutes(5));
    return code == 0 ? seconds(Clock::now() - started) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int videoSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::string folderTemplate = (fs::temp_directory_path() / "mediabridge-bench-XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) return 1;
    const fs::path folder = folderTemplate;
    const fs::path file = folder / "wall-1080p.h264";
    const int made = mediatest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t",
                                           std::to_string(videoSeconds), "-c:v", "libx264", "-bf", "0", "-g", "50",
                                           "-pix_fmt", "yuv420p", "-f", "h264", file.string()},
                                          std::chrono::minutes(5));
    const auto stream = mediatest::readFile(file);
    if (made != 0 || stream.empty()) {
        std::fprintf(stderr, "cannot make the fixture with ffmpeg (exit %d)\n", made);
        fs::remove_all(folder);
        return 1;
    }
    double bestLibrary = 1e9, bestFfmpeg = 1e9;
    int pictures = 0;
    for (int i = 0; i < runs; ++i) {
        const auto run = decodeThroughLibrary(stream);
        pictures = run.pictures;
        bestLibrary = std::min(bestLibrary, run.seconds);
        const double ff = decodeThroughFfmpeg(file);
        if (ff > 0) bestFfmpeg = std::min(bestFfmpeg, ff);
    }
    fs::remove_all(folder);
    std::printf("fixture: %d s of 1920x1080 H.264 at 25 fps, %zu bytes, %d pictures handed out by the library\n",
                videoSeconds, stream.size(), pictures);
    std::printf("(the last access unit stays in the parser: a live stream ends it with the next one)\n");
    std::printf("threads: 1; best of %d runs\n", runs);
    std::printf("mediabridge: %.3f s\nffmpeg:      %.3f s (process start included)\n", bestLibrary, bestFfmpeg);
    std::printf("ratio mediabridge / ffmpeg: %.3f\n", bestLibrary / bestFfmpeg);
    return 0;
}
