// The receiver's cost per 1920 x 1080 frame on a test wall: the frame stream
// split, decoded and drawn into a viewer window, H.264 and HEVC, against the
// ffmpeg command decoding the same stream to null; and the time from a frame's
// last byte to its picture drawn in the window. Run by hand, in a release build:
//
//   receiver_bench [--frames N]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "players/media/presenter/share_direct3d.h"
#include "sharing/protocol/frame_splitter.h"
#include "sharing/receiver/ffmpeg_decoder.h"
#include "sharing/sender/bench/bench_support.h"
#include "sharing/sender/av_encoder.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using Clock = std::chrono::steady_clock;

namespace {

using sharing::bench::ms;

using sharing::bench::presentationPixel;
using sharing::bench::spread;
using sharing::bench::Spread;

constexpr int kW = 1920, kH = 1080;
constexpr size_t kReadSize = 64 * 1024;  // what one socket read brings at most

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A presentation with a video in it, as BGRA.
std::vector<uint8_t> desktop(int frame) {
    std::vector<uint8_t> bgra(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t c = presentationPixel(frame, x, y, kW);
            uint8_t* p = &bgra[(size_t(y) * kW + x) * 4];
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0xFF;
        }
    return bgra;
}

struct Stream {
    std::vector<uint8_t> framed;     // heads and payloads, as on the data connection
    std::vector<uint8_t> annexB;     // the payloads alone, for ffmpeg
    std::vector<size_t> frameEnds;   // offset behind each frame in framed
};

Stream encode(int32_t codec, int frames) {
    Stream s;
    sender::TAVEncoder e;
    e.setVideo_Width_n32p(kW);
    e.setVideo_Height_n32p(kH);
    e.setVideo_FPS_n32p(30);
    e.setVideo_IFrameInterval_n32p(60);
    e.setVideo_EncodeFormat_e32p(codec);
    e.setVideo_BitrateCeiling_n64p(4194304);
    if (!e.Open_Video()) return s;
    for (int i = 0; i < frames; ++i) {
        const auto picture = desktop(i);
        const uint8_t* data = nullptr;
        int32_t length = 0, type = 0;
        if (e.Encode_Video(picture.data(), int32_t(picture.size()), nullptr, 0, nullptr, 0, false, data, length,
                           type) != 0 || !data || length <= 0)
            continue;
        csrv::REncodedFrameHead head;
        head.FrameType_u8 = type == 1 ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
        head.Count_u8 = uint8_t(i);
        head.EncodeKind_u8 = codec == sender::kCodecHevc ? 1 : 0;
        head.PicWidth_u16 = kW;
        head.PicHeight_u16 = kH;
        head.Size_n32 = int32_t(csrv::kFrameHeadSize) + length;
        head.writeTo(s.framed);
        s.framed.insert(s.framed.end(), data, data + length);
        s.annexB.insert(s.annexB.end(), data, data + length);
        s.frameEnds.push_back(s.framed.size());
    }
    return s;
}

struct Result {
    int pictures = 0;
    double cpuMsPerFrame = 0;
    Spread latency;  // last byte of a frame to its picture drawn
};

// The data handler's work: reads of at most kReadSize into the splitter, each
// whole frame decoded and drawn as the receiver does.
Result receive(const Stream& s, uint64_t window) {
    Result r;
    sharing::TFrameSplitter splitter(sharing::frameBufferSize(kW, kH));
    receiver::TFFMPEG_Decoder decoder;
    presenter::share::TDirect3D d3d;
    if (!decoder.Open_Video(s.framed.size() && s.framed[6] ? 173 : 27, false) || !d3d.OpenD3D(window, 1)) return r;
    std::vector<double> latency;
    const double cpu0 = threadCpuSeconds();
    size_t offset = 0, nextEnd = 0;
    Clock::time_point lastByte{};
    while (offset < s.framed.size()) {
        const size_t n = splitter.append(std::span(s.framed).subspan(offset, std::min(kReadSize, s.framed.size() - offset)));
        offset += n;
        // Only the read that brought a frame's last byte starts its clock.
        if (nextEnd < s.frameEnds.size() && offset >= s.frameEnds[nextEnd]) lastByte = Clock::now();
        while (nextEnd < s.frameEnds.size() && offset >= s.frameEnds[nextEnd]) ++nextEnd;
        splitter.split([&](const csrv::REncodedFrameHead&, std::span<const uint8_t> frame) {
            const auto payload = frame.subspan(csrv::kFrameHeadSize);
            receiver::decodeAll(decoder, payload.data(), payload.size(), [&](const receiver::RDecodedPicture& p) {
                if (d3d.StretchDraw(p.width, p.height, p.YData, p.YLineSize, p.VData, p.VLineSize, p.UData,
                                    p.ULineSize) == 0) {
                    ++r.pictures;
                    latency.push_back(ms(Clock::now() - lastByte));
                }
            });
        });
    }
    r.cpuMsPerFrame = (threadCpuSeconds() - cpu0) * 1000.0 / std::max<size_t>(1, s.frameEnds.size());
    r.latency = spread(latency);
    return r;
}

double ffmpegCpuMsPerFrame(const std::string& file, bool hevc, int frames, const char* threads) {
    return sharing::bench::ffmpegCpuMsPerFrame(std::string("timeout 300 ffmpeg -hide_banner -nostdin -benchmark -threads ") +
                                                   threads + " -f " + (hevc ? "hevc" : "h264") + " -i " + file +
                                                   " -f null -",
                                               frames);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 150;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(10, std::atoi(argv[i + 1]));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("DISPLAY");
    binding::boundLibraries();
    testsupport::TestWall wall{1, 1, kW, kH};
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    testsupport::XCanvas canvas{wall.display()};
    const uint64_t window = canvas.showWindow({0, 0, kW, kH});
    if (!window) return 1;
    testsupport::ScratchDir dir;

    std::printf("receiver, %d frames of %d x %d, reads of %zu bytes, window %d x %d\n", frames, kW, kH, kReadSize, kW,
                kH);
    for (const int32_t codec : {sender::kCodecH264, sender::kCodecHevc}) {
        const bool hevc = codec == sender::kCodecHevc;
        const Stream s = encode(codec, frames);
        if (s.frameEnds.empty()) {
            std::fprintf(stderr, "the encoder gave nothing\n");
            return 1;
        }
        const auto file = (dir.path() / (hevc ? "stream.hevc" : "stream.h264")).string();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(s.annexB.data()),
                                                    std::streamsize(s.annexB.size()));
        const Result r = receive(s, window);
        const int n = int(s.frameEnds.size());
        const double one = ffmpegCpuMsPerFrame(file, hevc, n, "1");
        const double any = ffmpegCpuMsPerFrame(file, hevc, n, "0");
        std::printf("%s: %d of %d pictures drawn, %.0f kB/frame\n", hevc ? "HEVC" : "H.264", r.pictures, n,
                    double(s.annexB.size()) / n / 1024.0);
        std::printf("  receiver split+decode+draw CPU %.2f ms/frame (one thread)\n", r.cpuMsPerFrame);
        std::printf("  ffmpeg decode to null CPU %.2f ms/frame with -threads 1 (ratio %.2f), %.2f with auto (ratio "
                    "%.2f)\n",
                    one, one > 0 ? r.cpuMsPerFrame / one : 0, any, any > 0 ? r.cpuMsPerFrame / any : 0);
        std::printf("  last byte to picture drawn: p50 %.2f ms, p95 %.2f ms\n", r.latency.p50, r.latency.p95);
    }
    return 0;
}
