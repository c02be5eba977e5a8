// What the two players cost next to the ffmpeg commands that do the same work,
// measured side by side in one run on a test wall of one 1920 x 1080 monitor:
//  - CPU: clipdeck playing 20 s of a 1080p25 H.264 file with sound into a full
//    1920 x 1080 viewer, against `ffmpeg -re -t 20 -i file -vf scale=1920:1080
//    -f null -` (the X server's share of clipdeck's run is printed beside it);
//  - time: pictureplayer's start to the first pixel of a 24-megapixel JPEG in
//    the viewer, with the bitmap cache cold and made, against `ffmpeg -i
//    big.jpg -vf scale=1920:1080 -f null -`.
// Not a test. Run the release build inside a private network:
//   scripts/netns-run.sh build/release/.../player_cost_bench [picture runs] [frame.png]
// With a PNG path it also saves what the viewer showed of the video.
#include <QImage>
#include <QPainter>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "players/small/pictureplayer/tests/fake_picture_host.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kViewerWidth = 1920, kViewerHeight = 1080;
constexpr int kPlaySeconds = 20;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

bool ffmpegMakes(const fs::path& out, const std::string& args) {
    const std::string command =
        "timeout 300 ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" + out.string() + "'";
    return std::system(command.c_str()) == 0 && fs::exists(out);
}

// CPU seconds (user + system) from a /proc stat file.
std::optional<double> statCpuSeconds(const fs::path& stat) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = -1, system = -1;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) user = std::stod(field);
        if (n == 15) system = std::stod(field);
    }
    if (user < 0 || system < 0) return std::nullopt;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// What a running process has used, all its threads.
std::optional<double> processCpuSeconds(int pid) {
    return statCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

// The same by thread name (threads of one name added up), most first.
std::vector<std::pair<std::string, double>> threadCpuSeconds(int pid) {
    std::map<std::string, double> byName;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (const auto cpu = statCpuSeconds(task.path() / "stat")) byName[name] += *cpu;
    }
    std::vector<std::pair<std::string, double>> sorted(byName.begin(), byName.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

double childrenCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The test wall's X server, from the lock file of its display.
std::optional<int> serverPid(const std::string& display) {
    std::ifstream lock("/tmp/.X" + display.substr(display.find(':') + 1) + "-lock");
    int pid = 0;
    if (!(lock >> pid) || pid <= 0) return std::nullopt;
    return pid;
}

// ---- video -----------------------------------------------------------------

struct VideoCost {
    double seconds = -1;  // from the start to the end of the measured play
    double cpu = -1;
    double serverCpu = -1;
    std::vector<std::pair<std::string, double>> threads;
};

bool videoShown(testsupport::XCanvas& canvas, uint64_t viewer) {
    const auto pixels = canvas.readWindow(viewer, kViewerWidth, kViewerHeight);
    if (pixels.size() != size_t(kViewerWidth) * kViewerHeight) return false;
    std::set<uint32_t> colours;
    for (int y = 0; y < kViewerHeight / 2; y += 37)
        for (int x = 0; x < kViewerWidth; x += 37) colours.insert(pixels[size_t(y) * kViewerWidth + x]);
    return colours.size() > 16;
}

void savePng(testsupport::XCanvas& canvas, uint64_t viewer, const fs::path& png) {
    const auto pixels = canvas.readWindow(viewer, kViewerWidth, kViewerHeight);
    if (pixels.empty()) return;
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), kViewerWidth, kViewerHeight, QImage::Format_RGB32);
    if (!image.save(QString::fromStdString(png.string()), "PNG"))
        std::fprintf(stderr, "%s not written\n", png.c_str());
}

// clipdeck from its start to 20 s after its first picture: the CPU it used by
// then, as it shows no picture before it has played.
VideoCost clipdeckRun(testsupport::XCanvas& canvas, uint64_t viewer, const fs::path& video,
                      std::optional<int> server, const std::optional<fs::path>& png) {
    VideoCost cost;
    testsupport::FakePeer host(testsupport::fakeHostRole());
    if (!host.ok()) return cost;
    const std::string line =
        "qvrPlayer_1;" + std::to_string(viewer) + ";" + video.string() + ";0;1;50;7;1;";
    const double serverBefore = server ? processCpuSeconds(*server).value_or(-1) : -1;
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(CLIPDECK, {line}, fs::path(CLIPDECK).parent_path());
    if (!child) return cost;
    if (testsupport::waitFor([&] { return videoShown(canvas, viewer); }, 60s)) {
        std::this_thread::sleep_for(std::chrono::seconds(kPlaySeconds));
        cost.threads = threadCpuSeconds(child.pid);
        if (const auto cpu = processCpuSeconds(child.pid)) {
            cost.cpu = *cpu;
            cost.seconds = millisSince(start) / 1e3;
            if (server && serverBefore >= 0) cost.serverCpu = processCpuSeconds(*server).value_or(-1) - serverBefore;
        }
        if (png) savePng(canvas, viewer, *png);
    }
    platform::endProcess(child.pid, 2s);
    return cost;
}

VideoCost ffmpegPlay(const fs::path& video) {
    VideoCost cost;
    const double before = childrenCpuSeconds();
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(
        "ffmpeg", {"-v", "error", "-nostdin", "-re", "-t", std::to_string(kPlaySeconds), "-i", video.string(), "-vf",
                   "scale=1920:1080", "-f", "null", "-"});
    if (!child) return cost;
    const auto code = platform::waitForChildExit(child.pid, std::chrono::seconds(kPlaySeconds + 60));
    if (!code) platform::endProcess(child.pid, 2s);
    if (code != 0) return cost;
    cost.seconds = millisSince(start) / 1e3;
    cost.cpu = childrenCpuSeconds() - before;
    return cost;
}

// ---- picture ---------------------------------------------------------------

constexpr int kPictureWidth = 6000, kPictureHeight = 4000;  // 24 megapixels
constexpr uint32_t kCorner = 0xd02060;                      // the picture's top-left colour

bool makePicture(const fs::path& file) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kPictureWidth, kPictureHeight);
    gradient.setColorAt(0, QColor(kCorner));
    gradient.setColorAt(1, QColor(0x20c0f0));
    painter.fillRect(image.rect(), gradient);
    for (int x = 0; x < kPictureWidth; x += 97) painter.fillRect(x, 600, 13, kPictureHeight - 600, QColor(0x303030));
    painter.end();
    // Grain like a camera's, so the file is as large as a photo's, not a flat gradient's.
    uint32_t seed = 12345;
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] ^= (seed >> 8) & 0x0f0f0f;
        }
    }
    return image.save(QString::fromStdString(file.string()), "JPG", 90);
}

bool cornerShown(testsupport::XCanvas& canvas, uint64_t window) {
    const auto pixels = canvas.readWindow(window, 16, 16);
    if (pixels.size() != 256) return false;
    const uint32_t p = pixels[8 * 16 + 8];
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((p >> shift) & 0xff) - int((kCorner >> shift) & 0xff)) > 40) return false;
    return true;
}

// Spawn to the first time the viewer shows the picture; negative on failure.
// The player is ended once the cache is there (it is made after the picture
// shows), or at once when none is awaited.
double pictureplayerRun(testsupport::XCanvas& canvas, uint64_t viewer, const fs::path& picture,
                        const std::optional<fs::path>& cache, const std::optional<fs::path>& png) {
    const std::string line = "\"" PICTUREPLAYER "\" kwxImageShower_1;" + std::to_string(viewer) + ";" +
                             picture.string() + ";1;1;";
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
    if (!child) return -1;
    const bool shown = testsupport::waitFor([&] { return cornerShown(canvas, viewer); }, 60s);
    const double ms = millisSince(start);
    if (shown && png) savePng(canvas, viewer, *png);
    if (shown && cache && !testsupport::waitFor([&] { return fs::exists(*cache); }, 60s))
        std::fprintf(stderr, "the player made no cache\n");
    platform::endProcess(child.pid, 2s);
    // The next run starts from a viewer without the picture.
    testsupport::waitFor([&] { return !cornerShown(canvas, viewer); }, 5s);
    return shown ? ms : -1;
}

double ffmpegPicture(const fs::path& picture) {
    const auto start = Clock::now();
    const auto child = platform::spawnProcess(
        "ffmpeg", {"-v", "error", "-nostdin", "-i", picture.string(), "-vf", "scale=1920:1080", "-f", "null", "-"});
    if (!child) return -1;
    const auto code = platform::waitForChildExit(child.pid, 60s);
    const double ms = millisSince(start);
    if (!code) platform::endProcess(child.pid, 2s);
    return code == 0 ? ms : -1;
}

void printRuns(const char* what, const std::vector<double>& runs) {
    std::printf("  %-32s median %7.1f ms  (", what, median(runs));
    for (double r : runs) std::printf(" %.1f", r);
    std::printf(" )\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int pictureRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::optional<fs::path> png = argc > 2 ? std::optional<fs::path>(argv[2]) : std::nullopt;
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "no private network: %s\n", why.c_str());
        return 1;
    }
    testsupport::coreApp();
    testsupport::TestWall wall{1, 1, kViewerWidth, kViewerHeight};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::XCanvas canvas(wall.display());
    const uint64_t viewer = canvas.showWindow({0, 0, kViewerWidth, kViewerHeight}, 0x000000);
    if (!canvas.opened() || !viewer) {
        std::fprintf(stderr, "no viewer window\n");
        return 1;
    }
    const auto server = serverPid(wall.display());
    testsupport::ScratchDir dir;

    const fs::path video = dir.path() / "clip_1080p25.mp4";
    const std::string sources =
        "-f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 ";
    if (!ffmpegMakes(video, sources + "-t " + std::to_string(kPlaySeconds + 10) +
                                " -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac")) {
        std::fprintf(stderr, "the video was not made\n");
        return 1;
    }
    const VideoCost theirs = ffmpegPlay(video);
    const VideoCost ours = clipdeckRun(canvas, viewer, video, server, png);
    if (ours.cpu < 0 || theirs.cpu < 0) {
        std::fprintf(stderr, "a video run failed\n");
        return 1;
    }
    std::printf("video: %d s of 1080p25 H.264 with sound into a 1920 x 1080 viewer\n", kPlaySeconds);
    std::printf("  clipdeck  %6.2f CPU s in %5.1f s (X server %.2f CPU s meanwhile)\n", ours.cpu, ours.seconds,
                ours.serverCpu);
    std::printf("   by thread:");
    for (const auto& [name, cpu] : ours.threads)
        if (cpu >= 0.01) std::printf(" %s %.2f", name.c_str(), cpu);
    std::printf("\n");
    std::printf("  ffmpeg -re %5.2f CPU s in %5.1f s\n", theirs.cpu, theirs.seconds);

    pictureplayer::testing::FakePictureHost host;
    if (!host.ok()) {
        std::fprintf(stderr, "no fake host for the picture player\n");
        return 1;
    }
    const fs::path picture = dir.path() / "big.jpg";
    if (!makePicture(picture)) return 1;
    std::vector<double> cold, cached, ffmpeg;
    for (int i = 0; i < pictureRuns; ++i) {
        fs::remove_all(dir.path() / "Ext");
        const fs::path cache = dir.path() / "Ext" / "big.jpg.s.bmp";
        cold.push_back(pictureplayerRun(canvas, viewer, picture, cache, std::nullopt));
        const auto picturePng = png ? std::optional<fs::path>(png->string() + ".picture.png") : std::nullopt;
        cached.push_back(pictureplayerRun(canvas, viewer, picture, std::nullopt, i == 0 ? picturePng : std::nullopt));
        ffmpeg.push_back(ffmpegPicture(picture));
    }
    std::printf("picture: %d x %d JPEG, %.1f MB, into the same viewer, %d runs each\n", kPictureWidth,
                kPictureHeight, double(fs::file_size(picture)) / 1e6, pictureRuns);
    printRuns("pictureplayer, cache cold", cold);
    printRuns("pictureplayer, cache made", cached);
    printRuns("ffmpeg decode + scale to 1080p", ffmpeg);

    const double worstPicture = std::max(median(cold), median(cached));
    std::printf("ratio video CPU, clipdeck / ffmpeg: %.2f\n", ours.cpu / theirs.cpu);
    std::printf("ratio first picture, pictureplayer (slower of cold and made) / ffmpeg: %.2f\n",
                worstPicture / median(ffmpeg));
    return 0;
}
