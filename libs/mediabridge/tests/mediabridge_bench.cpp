// Decodes a 1080p H.264 stream through the library's decoder and through the
// ffmpeg command, both with one decoding thread: the time for the whole
// stream, and the decoding time per frame when each call brings one access
// unit, as the preview stream hands them. One thread because the library's
// decoder runs one: frame threads would hold every live picture back by a
// frame per thread.
//
//   mediabridge_bench [seconds of video, default 10] [runs, default 3]
#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/media_fixtures.h"
#include "platform/process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One decode call; true when it handed out a picture.
bool decodeOnce(int64_t h, const uint8_t* data, size_t size) {
    uint8_t* planes[3];
    int32_t lines[3], format = 0, width = 0, height = 0;
    Decoder_DecodeVideo(data, int32_t(size), &planes[0], &lines[0], &planes[1], &lines[1], &planes[2], &lines[2],
                        &format, &width, &height, h);
    return width > 0;
}

struct LibraryRun {
    double seconds = 0;
    int pictures = 0;
};

LibraryRun decodeInPieces(const std::vector<uint8_t>& stream) {
    // Smaller than any access unit, so each call finishes at most one picture
    // and every picture is handed out (a call hands out only its last one).
    constexpr size_t kPiece = 4096;
    const int64_t h = Decoder_Create();
    LibraryRun run;
    if (!Decoder_OpenVideo(0, 0, h)) return run;
    const auto started = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kPiece)
        run.pictures += decodeOnce(h, stream.data() + at, std::min(kPiece, stream.size() - at));
    run.seconds = seconds(Clock::now() - started);
    Decoder_Close(h);
    return run;
}

// The stream cut as the library's encoder writes its packets: each access
// unit with the delimiter that starts the next one at its end. The fixture
// carries a delimiter before every access unit; the last unit gets one added.
std::vector<std::vector<uint8_t>> accessUnits(const std::vector<uint8_t>& stream) {
    std::vector<size_t> ends;  // just past each delimiter
    for (size_t i = 0; i + 5 < stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && (stream[i + 3] & 0x1F) == 9)
            ends.push_back(i + 5);
    std::vector<std::vector<uint8_t>> units;
    size_t from = 0;
    for (size_t k = 1; k < ends.size(); ++k) {
        units.emplace_back(stream.begin() + long(from), stream.begin() + long(ends[k]));
        from = ends[k];
    }
    units.emplace_back(stream.begin() + long(from), stream.end());
    const auto end = mediatest::accessUnitDelimiter(false);
    units.back().insert(units.back().end(), end.begin(), end.end());
    return units;
}

struct LatencyRun {
    std::vector<double> callMs;  // sorted
    int inTheirCall = 0;         // units whose picture came out of their own call
    double median() const { return callMs.empty() ? 0 : callMs[callMs.size() / 2]; }
    double quantile(double q) const { return callMs.empty() ? 0 : callMs[size_t(q * double(callMs.size() - 1))]; }
    double mean() const {
        double sum = 0;
        for (const double ms : callMs) sum += ms;
        return callMs.empty() ? 0 : sum / double(callMs.size());
    }
};

LatencyRun decodeUnitByUnit(const std::vector<std::vector<uint8_t>>& units) {
    LatencyRun run;
    const int64_t h = Decoder_Create();
    if (!Decoder_OpenVideo(0, 0, h)) return run;
    for (const auto& unit : units) {
        const auto started = Clock::now();
        run.inTheirCall += decodeOnce(h, unit.data(), unit.size());
        run.callMs.push_back(seconds(Clock::now() - started) * 1000);
    }
    Decoder_Close(h);
    std::sort(run.callMs.begin(), run.callMs.end());
    return run;
}

double decodeThroughFfmpeg(const fs::path& file) {
    const auto started = Clock::now();
    const int code = mediatest::runFfmpeg({"-threads", "1", "-i", file.string(), "-f", "null", "-"},
                                          std::chrono::minutes(5));
    return code == 0 ? seconds(Clock::now() - started) : -1;
}

// The ffmpeg command's own decoding time per frame: the sum of the
// "decode_video" times that -benchmark_all reports (sending the packet and
// receiving the picture, its demuxer's parser not included), over the frames.
double ffmpegDecodeMsPerFrame(const fs::path& file, const fs::path& folder, size_t frames) {
    const fs::path report = folder / "ffmpeg-report.log";
    const std::string setting = "file=" + report.string() + ":level=32";
    setenv("FFREPORT", setting.c_str(), 1);
    const int code = mediatest::runFfmpeg(
        {"-benchmark_all", "-threads", "1", "-i", file.string(), "-f", "null", "-"}, std::chrono::minutes(5));
    unsetenv("FFREPORT");
    if (code != 0 || frames == 0) return -1;
    std::ifstream in(report);
    double microseconds = 0;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("bench:");
        if (at == std::string::npos || line.find("real decode_video") == std::string::npos) continue;
        long long user = 0, sys = 0, real = 0;
        if (std::sscanf(line.c_str() + at, "bench: %lld user %lld sys %lld real", &user, &sys, &real) == 3)
            microseconds += double(real);
    }
    fs::remove(report);
    return microseconds / 1000 / double(frames);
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
                                           "-pix_fmt", "yuv420p", "-bsf:v", "h264_metadata=aud=insert", "-f",
                                           "h264", file.string()},
                                          std::chrono::minutes(5));
    const auto stream = mediatest::readFile(file);
    if (made != 0 || stream.empty()) {
        std::fprintf(stderr, "cannot make the fixture with ffmpeg (exit %d)\n", made);
        fs::remove_all(folder);
        return 1;
    }
    const auto units = accessUnits(stream);
    double bestLibrary = 1e9, bestFfmpeg = 1e9, bestFfmpegPerFrame = 1e9;
    int pictures = 0;
    LatencyRun bestLatency;
    for (int i = 0; i < runs; ++i) {
        const auto run = decodeInPieces(stream);
        pictures = run.pictures;
        bestLibrary = std::min(bestLibrary, run.seconds);
        const double ff = decodeThroughFfmpeg(file);
        if (ff > 0) bestFfmpeg = std::min(bestFfmpeg, ff);
        auto latency = decodeUnitByUnit(units);
        if (bestLatency.callMs.empty() || latency.median() < bestLatency.median()) bestLatency = std::move(latency);
        const double perFrame = ffmpegDecodeMsPerFrame(file, folder, units.size());
        if (perFrame > 0) bestFfmpegPerFrame = std::min(bestFfmpegPerFrame, perFrame);
    }
    fs::remove_all(folder);
    std::printf("fixture: %d s of 1920x1080 H.264 at 25 fps, %zu bytes, %zu access units\n", videoSeconds,
                stream.size(), units.size());
    std::printf("threads: 1; best of %d runs\n", runs);
    std::printf("whole stream in 4096-byte pieces (%d pictures handed out; the last unit waits for a next one):\n",
                pictures);
    std::printf("  mediabridge: %.3f s\n  ffmpeg:      %.3f s (process start included)\n", bestLibrary, bestFfmpeg);
    std::printf("  ratio mediabridge / ffmpeg: %.3f\n", bestLibrary / bestFfmpeg);
    std::printf("one access unit a call, as the preview stream hands them:\n");
    std::printf("  pictures out of their own call: %d of %zu\n", bestLatency.inTheirCall, units.size());
    std::printf("  mediabridge per-frame decode: median %.2f ms, p95 %.2f ms, max %.2f ms, mean %.2f ms\n",
                bestLatency.median(), bestLatency.quantile(0.95), bestLatency.quantile(1.0), bestLatency.mean());
    if (bestFfmpegPerFrame < 1e9)
        std::printf("  ffmpeg per-frame decode:      mean %.2f ms (-benchmark_all decode_video)\n", bestFfmpegPerFrame);
    else
        std::printf("  ffmpeg per-frame decode:      not measured (no -benchmark_all report)\n");
    return 0;
}
