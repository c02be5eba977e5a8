// The console's live picture path measured, run by hand, not a test case.
//
//   live_picture_bench decode [frames, default 300]
//     Records a main picture stream (1280 x 720 at 12 frames/s) with the
//     encoder the control server uses, then decodes and converts it frame by
//     frame through the console's path (one decode call per frame, then the
//     integer-table conversion to B, G, R pixels) and through the ffmpeg
//     command writing raw bgr24 frames, both with one decoding thread. Prints
//     both times and their ratio.
//
//   live_picture_bench memory [seconds, default 20]
//     A preview server over loopback sends that stream at 200 frames/s to a
//     main-picture client whose window takes a picture 5 times a second.
//     Prints the process's peak resident memory against its size before the
//     stream, and what was received, posted and dropped.
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base/window_messages.h"
#include "console/multi/live_stream_client.h"
#include "console/multi/main_picture.h"
#include "controlserver/preview/desktop_encoder_record.h"
#include "controlserver/start/sdk_interface.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "testsupport/loopback.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 1280, kHeight = 720;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A wall as a console sees it: four still coloured quarters and, in one of
// them, a viewer playing a moving picture.
void paintWall(controlserver::RDesktopBitmap& b, int frame) {
    const uint32_t quarters[4] = {0xFFC02020, 0xFF20C020, 0xFF2020C0, 0xFFC0C020};
    for (int y = 0; y < b.Height; ++y) {
        uint32_t* row = b.row(y);
        for (int x = 0; x < b.Width; ++x) row[x] = quarters[(y * 2 / b.Height) * 2 + x * 2 / b.Width];
    }
    for (int y = b.Height / 8; y < b.Height * 3 / 8; ++y) {
        uint32_t* row = b.row(y);
        for (int x = b.Width / 16; x < b.Width * 7 / 16; ++x)
            row[x] = 0xFF000000u | (static_cast<uint32_t>((x + frame * 8) & 0xFF) << 16) |
                     (static_cast<uint32_t>((y + frame * 4) & 0xFF) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
    }
}

struct RRecorded {
    std::vector<std::vector<uint8_t>> wire;  // each frame behind its head
    std::vector<uint8_t> elementary;         // the encoded bytes alone, in order
};

RRecorded record(controlserver::TSDKInterface_FFMPEG_API& media, int frames) {
    RRecorded out;
    auto encoder = controlserver::createEncoder(media, controlserver::kPreviewFps, {kWidth, kHeight});
    if (!encoder) return out;
    controlserver::RDesktopBitmap bitmap;
    bitmap.resize(kWidth, kHeight);
    for (int i = 0; i < frames; ++i) {
        paintWall(bitmap, i);
        const auto encoded = controlserver::encodeBitmap(media, *encoder, bitmap, i == 0);
        if (!encoded) continue;
        csrv::REncodedFrameHead head;
        head.FrameType_u8 = encoded->key ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
        head.PicWidth_u16 = kWidth;
        head.PicHeight_u16 = kHeight;
        head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize + encoded->data.size());
        std::vector<uint8_t> wire;
        head.writeTo(wire);
        wire.insert(wire.end(), encoded->data.begin(), encoded->data.end());
        out.wire.push_back(std::move(wire));
        out.elementary.insert(out.elementary.end(), encoded->data.begin(), encoded->data.end());
    }
    controlserver::closeEncoder(media, *encoder);
    return out;
}

controlserver::TSDKInterface_FFMPEG_API* loadMedia() {
    static controlserver::TSDKInterface_FFMPEG_API media(fs::path(WALL_STAGE_DIR) / "Bin" / "KWX" /
                                                         controlserver::kMediaLibraryFile);
    if (!media.loaded()) {
        std::fprintf(stderr, "the media library is not staged below %s\n", WALL_STAGE_DIR);
        return nullptr;
    }
    return &media;
}

int decodeBench(int frames) {
    auto* media = loadMedia();
    if (!media) return 1;
    const RRecorded stream = record(*media, frames);
    if (stream.wire.empty()) {
        std::fprintf(stderr, "the encoder made nothing\n");
        return 1;
    }
    std::string folderTemplate = (fs::temp_directory_path() / "live-picture-bench-XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) return 1;
    const fs::path folder = folderTemplate;
    const fs::path file = folder / "main.h264";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.elementary.data()),
               static_cast<std::streamsize>(stream.elementary.size()));

    // The console's path: every frame as the play thread takes it.
    std::vector<console::RLiveFrame> taken(stream.wire.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        taken[i].Wire = stream.wire[i];
        taken[i].Head_r.FrameType_u8 = stream.wire[i][4];
    }
    size_t pictures = 0;
    uint64_t checksum = 0;
    const auto started = Clock::now();
    {
        console::TLiveDecoder decoder(media);
        for (const auto& frame : taken) {
            const QImage picture = decoder.Decode(frame);
            if (picture.isNull()) continue;
            ++pictures;
            checksum += picture.constScanLine(kHeight / 2)[3 * (kWidth / 2)];
        }
    }
    const double ours = seconds(Clock::now() - started);

    // The ffmpeg command: decodes with one thread and writes each picture as
    // raw bgr24 into a pipe, whose bytes are counted.
    const fs::path script = folder / "ffmpeg.sh", counted = folder / "bytes";
    std::ofstream(script) << "set -o pipefail; ffmpeg -hide_banner -loglevel fatal -nostdin -threads 1 -f h264 -i '"
                          << file.string() << "' -f rawvideo -pix_fmt bgr24 - | wc -c > '" << counted.string()
                          << "'\n";
    const auto ffStarted = Clock::now();
    const auto child = platform::spawnProcess("bash", {script.string()});
    const auto code = child ? platform::waitForChildExit(child.pid, std::chrono::minutes(5)) : std::nullopt;
    const double theirs = seconds(Clock::now() - ffStarted);
    long long bytes = 0;
    std::ifstream(counted) >> bytes;
    fs::remove_all(folder);
    if (!code || *code != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    std::printf("main stream: %zu frames of %dx%d, %.1f KiB a frame on average\n", stream.wire.size(), kWidth,
                kHeight, static_cast<double>(stream.elementary.size()) / 1024.0 / static_cast<double>(frames));
    std::printf("console path (decode + convert): %.3f s, %zu pictures, %.2f ms a frame (check %llu)\n", ours,
                pictures, ours * 1000 / static_cast<double>(std::max<size_t>(1, pictures)),
                static_cast<unsigned long long>(checksum));
    std::printf("ffmpeg -threads 1 to raw bgr24: %.3f s (the process's start included), %lld pictures\n", theirs,
                bytes / (3LL * kWidth * kHeight));
    std::printf("ratio console / ffmpeg: %.2f\n", ours / theirs);
    return 0;
}

// Resident memory of this process now and at its peak, in KiB.
struct RMemory {
    long rss = 0, peak = 0;
};
RMemory memory() {
    RMemory m;
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peak = std::atol(line.c_str() + 6);
    }
    return m;
}

// Stands in for the main form: paints the picture into its own surface.
class TSlowWindow : public QObject {
public:
    explicit TSlowWindow(console::TMainPictureHandOver*& handOver) : handOver_(handOver), surface_(960, 540, QImage::Format_RGB32) {}
    bool event(QEvent* e) override {
        if (e->type() != static_cast<QEvent::Type>(kMsgConsoleMainPicture)) return QObject::event(e);
        QPainter p(&surface_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(surface_.rect(), handOver_->Picture());
        ++painted;
        handOver_->Done();
        return true;
    }
    int painted = 0;

private:
    console::TMainPictureHandOver*& handOver_;
    QImage surface_;
};

int memoryBench(int secondsToRun) {
    int argc = 1;
    char name[] = "live_picture_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto* media = loadMedia();
    if (!media) return 1;
    // Two key-frame intervals, so that the loop back to the first frame
    // starts again at a key frame.
    const RRecorded stream = record(*media, 4 * controlserver::kPreviewFps);
    if (stream.wire.empty()) return 1;

    console::TMainPictureHandOver* handOverRef = nullptr;
    TSlowWindow window(handOverRef);
    console::TMainPictureHandOver handOver(&window);
    handOverRef = &handOver;
    console::TLiveStreamClient client(console::kWallPreviewMain, media,
                                      [&](QImage picture) { handOver.Offer(picture, nullptr); });

    testsupport::PlainListener listener;
    testsupport::PlainStream peer;
    const auto start = console::previewStart(0, 1);
    std::thread accepting([&] {
        peer = listener.accept(5s);
        if (peer) peer.readExactly(start.size(), 5s);
    });
    const bool opened = client.Open("127.0.0.1", listener.port(), start);
    accepting.join();
    if (!opened || !peer) {
        std::fprintf(stderr, "the stream did not open\n");
        return 1;
    }
    const RMemory before = memory();
    // The peak from here on only.
    std::ofstream("/proc/self/clear_refs") << "5";
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    std::thread producer([&] {
        auto next = Clock::now();
        for (size_t i = 0; !stop; i = (i + 1) % stream.wire.size()) {
            next += 5ms;  // 200 frames/s
            std::this_thread::sleep_until(next);
            if (!peer.sendAll(stream.wire[i], 5s)) break;
            ++sent;
        }
    });
    std::thread acks([&] {
        while (!stop) peer.readExactly(24, 100ms);
    });
    std::atomic<long> highest{before.rss};
    std::thread sampler([&] {
        while (!stop) {
            highest = std::max(highest.load(), memory().rss);
            std::this_thread::sleep_for(10ms);
        }
    });
    const auto until = Clock::now() + std::chrono::seconds(secondsToRun);
    while (Clock::now() < until) {
        // The window's loop comes round 5 times a second.
        std::this_thread::sleep_for(200ms);
        QCoreApplication::sendPostedEvents(&window);
    }
    stop = true;
    producer.join();
    acks.join();
    sampler.join();
    const RMemory after = memory();
    client.Close();
    std::printf("producer %llu frames in %d s (%.0f a second), %zu-frame stream of %dx%d\n",
                static_cast<unsigned long long>(sent.load()), secondsToRun,
                static_cast<double>(sent.load()) / secondsToRun, stream.wire.size(), kWidth, kHeight);
    std::printf("client: %llu queued, %llu dropped by the queue, %llu acknowledged\n",
                static_cast<unsigned long long>(client.Queued()), static_cast<unsigned long long>(client.Dropped()),
                static_cast<unsigned long long>(client.Acknowledged()));
    std::printf("window: %d painted; hand-over %llu posted, %llu dropped\n", window.painted,
                static_cast<unsigned long long>(handOver.Posted()), static_cast<unsigned long long>(handOver.Dropped()));
    std::printf("resident memory: %ld KiB before the stream, %ld KiB highest sampled (every 10 ms), %ld KiB "
                "peak while streaming (VmHWM), %ld KiB at the end\n",
                before.rss, highest.load(), after.peak, after.rss);
    std::printf("peak growth while streaming: %ld KiB\n", after.peak - before.rss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
    if (mode == "decode") return decodeBench(n ? n : 300);
    if (mode == "memory") return memoryBench(n ? n : 20);
    std::fprintf(stderr, "usage: live_picture_bench decode [frames] | memory [seconds]\n");
    return 2;
}
