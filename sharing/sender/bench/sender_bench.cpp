// The sender's capture and encoding on one test wall of 1920 x 1080 (Xorg's
// dummy driver), against the ffmpeg command's own screen grab and encoder on
// the same display and changing picture. Run by hand, in a release build:
//
//   sender_bench [--frames N]
//
// 1. capture + encode per frame at level 0, H.264 and HEVC: median and p95,
//    split into capture, BGRA-to-YUV conversion and encode, with CPU per frame
//    against ffmpeg -f x11grab ... -c:v libx264 -preset ultrafast -tune zerolatency;
// 2. per level, the bit rate of 10 s of a changing desktop against its ceiling.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "platform/screen_capture.h"
#include "sharing/sender/bench/bench_support.h"
#include "sharing/sender/av_encoder.h"
#include "sharing/sender/desktop_encoder.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

extern "C" {
#include <libswscale/swscale.h>
}

using Clock = std::chrono::steady_clock;

namespace {

using sharing::bench::ms;

using sharing::bench::spread;
using sharing::bench::Spread;

constexpr int kW = 1920, kH = 1080;

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint32_t desktopAt(int frame, int x, int y) { return sharing::bench::presentationPixel(frame, x, y, kW); }

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Paints a new picture again and again while it lives. It runs in this
// process, so its own CPU is kept apart from the capture's.
struct Painter {
    explicit Painter(const std::string& display)
        : thread([this, display] {
              testsupport::XCanvas canvas{display};
              for (int f = 0; !stop; ++f) {
                  canvas.paintRoot({0, 0, kW, kH}, [f](int x, int y) { return desktopAt(f, x, y); });
                  cpuMicroseconds = int64_t(threadCpuSeconds() * 1e6);
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    ~Painter() {
        stop = true;
        thread.join();
    }
    double cpu() const { return double(cpuMicroseconds.load()) / 1e6; }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> cpuMicroseconds{0};
    std::thread thread;
};

struct RoundCost {
    Spread total, capture, convert, encode;
    double cpuMsPerFrame = 0;
};

// One round per frame: grab, convert (measured apart through the same
// scaler the encoder uses), and the encoder's call (its own conversion plus
// the encode).
RoundCost captureAndEncode(platform::ScreenGrabber& grabber, const Painter& painter, int32_t codec, int frames) {
    sender::TAVEncoder e;
    e.setVideo_Width_n32p(kW);
    e.setVideo_Height_n32p(kH);
    e.setVideo_EncodeFormat_e32p(codec);
    const int fps = codec == sender::kCodecHevc ? 30 : 15;
    e.setVideo_FPS_n32p(fps);
    e.setVideo_IFrameInterval_n32p(2 * fps);
    e.setVideo_BitrateCeiling_n64p(codec == sender::kCodecHevc ? 4194304 : 1048576);
    if (!e.Open_Video()) {
        std::fprintf(stderr, "encoder %d does not open\n", codec);
        std::exit(1);
    }
    const auto& s = binding::boundLibraries().swScale;
    SwsContext* convert =
        s.sws_getContext_fm(kW, kH, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> y(size_t(kW) * kH), u(size_t(kW) * kH / 4), v(size_t(kW) * kH / 4);
    uint8_t* planes[4] = {y.data(), u.data(), v.data()};
    const int strides[4] = {kW, kW / 2, kW / 2};

    capture::RDesktopBitmap picture;
    picture.resize(kW, kH);
    std::vector<double> total, grab, conv, enc;
    double cpuConvert = 0;  // the separate conversion is measured, not part of the round
    const double cpuBefore = cpuSeconds(), painterBefore = painter.cpu();
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        grabber.grab({0, 0, kW, kH}, picture.row(0), picture.stride());
        const auto t1 = Clock::now();
        const uint8_t* from[4] = {picture.Pixels.data()};
        const int fromStride[4] = {int(picture.stride())};
        const double cpuConvertStart = cpuSeconds();
        s.sws_scale_fm(convert, from, fromStride, 0, kH, planes, strides);
        cpuConvert += cpuSeconds() - cpuConvertStart;
        const auto t2 = Clock::now();
        const uint8_t* data = nullptr;
        int32_t length = 0, type = 0;
        e.Encode_Video(picture.Pixels.data(), int32_t(picture.byteSize()), nullptr, 0, nullptr, 0, false, data, length,
                       type);
        const auto t3 = Clock::now();
        grab.push_back(ms(t1 - t0));
        conv.push_back(ms(t2 - t1));
        enc.push_back(ms(t3 - t2) - ms(t2 - t1));
        total.push_back(ms(t1 - t0) + ms(t3 - t2));
    }
    const double cpu = cpuSeconds() - cpuBefore - cpuConvert - (painter.cpu() - painterBefore);
    s.sws_freeContext_fm(convert);
    return {spread(total), spread(grab), spread(conv), spread(enc), cpu * 1000.0 / frames};
}

// ffmpeg's own grab and encoder, with its CPU per frame from -benchmark.
double ffmpegCpuMsPerFrame(const std::string& display, int frames) {
    return sharing::bench::ffmpegCpuMsPerFrame(
        "timeout 120 ffmpeg -hide_banner -nostdin -benchmark -f x11grab -video_size 1920x1080 -framerate 30 -i " +
            display + "+0,0 -frames:v " + std::to_string(frames) +
            " -c:v libx264 -preset ultrafast -tune zerolatency -f null -",
        frames);
}

// Ten seconds of encoder time: 150 frames at 15 fps (300 at 30 with
// definition first), each level fed every frame, painted before each grab.
void levelRates(const std::string& display, platform::ScreenGrabber& grabber, bool definitionFirst) {
    testsupport::XCanvas canvas{display};
    sender::TDesktopEncoder encoder(kW, kH, definitionFirst);
    const int fps = definitionFirst ? 30 : 15;
    int64_t bytes[sender::kLevelCount] = {};
    int8_t level = 0;
    encoder.OnPrevEncode = [&](bool& can, int8_t& index, bool& force) {
        can = true;
        index = level;
        force = false;
    };
    encoder.OnFrameEncoded = [&](sender::TAVEncoder&, const uint8_t*, int32_t size, int32_t, uint8_t, int8_t l) {
        bytes[l] += size;
    };
    capture::RDesktopBitmap picture;
    picture.resize(kW, kH);
    for (int f = 0; f < 10 * fps; ++f) {
        canvas.paintRoot({0, 0, kW, kH}, [f](int x, int y) { return desktopAt(f, x, y); });
        grabber.grab({0, 0, kW, kH}, picture.row(0), picture.stride());
        for (level = 0; level < sender::kLevelCount; ++level) encoder.DoFrameCaptured(picture, true);
    }
    for (int l = 0; l < sender::kLevelCount; ++l) {
        const auto size = encoder.GetPicSize(l);
        const double rate = double(bytes[l]) * 8 / 10.0;
        const int64_t ceiling = definitionFirst ? sender::kEncodeLevels[l].ceilingDefinitionFirst
                                                : sender::kEncodeLevels[l].ceiling;
        std::printf("  level %d %4ux%-4u %s: %9.0f bit/s, ceiling %8lld, ratio %.2f\n", l, size.Width_u16,
                    size.Height_u16, definitionFirst ? "HEVC " : "H.264", rate, static_cast<long long>(ceiling),
                    rate / double(ceiling));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 150;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(10, std::atoi(argv[++i]));
    testsupport::TestWall wall{1, 1, kW, kH};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    auto opened = platform::ScreenGrabber::open();
    if (!opened.grabber) {
        std::fprintf(stderr, "no grabber: %s\n", opened.detail.c_str());
        return 1;
    }
    std::printf("sender capture and encode, 1920x1080, %d frames, display %s (%s)\n", frames, wall.display().c_str(),
                opened.grabber->path() == platform::ScreenGrabPath::SharedMemory ? "shared memory" : "XGetImage");
    double ffmpegCpu = 0;
    {
        Painter painter{wall.display()};
        for (const int32_t codec : {sender::kCodecH264, sender::kCodecHevc}) {
            const auto c = captureAndEncode(*opened.grabber, painter, codec, frames);
            std::printf("%s level 0: round median %.1f ms, p95 %.1f ms; capture %.1f / %.1f, convert %.1f / %.1f, "
                        "encode %.1f / %.1f (median / p95); CPU %.1f ms a frame\n",
                        codec == sender::kCodecHevc ? "HEVC " : "H.264", c.total.p50, c.total.p95, c.capture.p50,
                        c.capture.p95, c.convert.p50, c.convert.p95, c.encode.p50, c.encode.p95,
                        c.cpuMsPerFrame);
            if (codec == sender::kCodecH264) {
                ffmpegCpu = ffmpegCpuMsPerFrame(wall.display(), frames);
                std::printf("ffmpeg x11grab + libx264: CPU %.1f ms a frame; ours / ffmpeg's: %.2f\n", ffmpegCpu,
                            ffmpegCpu > 0 ? c.cpuMsPerFrame / ffmpegCpu : 0.0);
            }
        }
    }
    std::printf("bit rate of 10 s of a changing desktop, per level:\n");
    levelRates(wall.display(), *opened.grabber, false);
    levelRates(wall.display(), *opened.grabber, true);
    return 0;
}
