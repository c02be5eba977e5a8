// By hand, in a release build, with DISPLAY naming an X server (for example
// scripts/test-wall.sh start 1x1 1920x1080):
//   1. the part zoom's conversion and draw of a 1920 x 1080 "YUV4" frame,
//      against libswscale's yuv420p-to-bgr24 conversion plus one XPutImage;
//   2. camrender's decode and draw of 10 s of 1080p H.264, against ffmpeg
//      decoding the same stream to null.
// Prints each time and the ratios; no pass or fail.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libswscale/swscale.h>
}

#include "libs/camera/include/camdecode.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/include/camvideo.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 1920, kH = 1080;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Window makeWindow(Display* d) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kW, kH, 0, 0, 0);
    XMapWindow(d, w);
    // XSync waits until the server has handled the requests, so creating the window does not run
    // into the first timing.
    XSync(d, False);
    return w;
}

// SetWnd and SetZoomPoint come before the untimed draw, so the loop holds nothing but repeated
// draws of the same frame; the result is milliseconds per draw.
double partZoomMs(Window window, const std::vector<uint8_t>& frame, int rounds) {
    PartZoom* zoom = nullptr;
    CreatePartZoom(&zoom);
    zoom->ops->SetWnd(zoom, window);
    const CamPoint centre{176, 144};
    zoom->ops->SetZoomPoint(zoom, &centre);
    VideoFrameInfo f{};
    f.data = frame.data();
    f.fourcc = CAM_FOURCC('Y', 'U', 'V', '4');
    f.width = kW;
    f.height = kH;
    zoom->ops->Draw(zoom, &f);  // warm: buffer and tables
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) zoom->ops->Draw(zoom, &f);
    const double ms = msSince(start) / rounds;
    DestroyPartZoom(&zoom);
    return ms;
}

double swscalePutMs(Display* d, Window window, const std::vector<uint8_t>& frame, int rounds) {
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> bgr(size_t(kW) * kH * 3);
    std::vector<uint32_t> pixels(size_t(kW) * kH);
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    // The image sits over pixels, which the conversion does not write: the loop adds the cost of a
    // conversion to that of a put, and the window's content plays no part.
    XImage* image = XCreateImage(d, a.visual, a.depth, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), kW, kH, 32, kW * 4);
    const GC gc = XCreateGC(d, window, 0, nullptr);
    // The three planes lie end to end, 2073600 bytes at full size and then two of a quarter each,
    // so they start at 0, 2073600 and 2592000.
    const uint8_t* src[3] = {frame.data(), frame.data() + kW * kH, frame.data() + kW * kH * 5 / 4};
    const int srcStride[3] = {kW, kW / 2, kW / 2};
    uint8_t* dst[1] = {bgr.data()};
    const int dstStride[1] = {kW * 3};
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
        XPutImage(d, window, gc, image, 0, 0, 0, 0, kW, kH);
        // XPutImage may return before the server has drawn; waiting here counts the server's share
        // in each round.
        XSync(d, False);
    }
    const double ms = msSince(start) / rounds;
    // XDestroyImage frees the data it points to, but the vector owns these pixels, so they are
    // detached first.
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(d, gc);
    sws_freeContext(sws);
    return ms;
}

// Cuts an H.264 byte stream at its start codes and wraps each piece as a stream unit. With 00 00
// 00 01 67 00 00 01 68 the starts are 1 and 5, giving two pieces of four bytes; the first zero is
// left out. Further on, the extra zero of a four-byte start code ends the piece before it.
std::vector<std::vector<uint8_t>> nalUnits(const std::vector<uint8_t>& s) {
    std::vector<size_t> starts;
    // Adding to i instead of subtracting from the size keeps a stream shorter than three bytes
    // from wrapping the unsigned bound.
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) starts.push_back(i);
    std::vector<std::vector<uint8_t>> out;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t end = n + 1 < starts.size() ? starts[n + 1] : s.size();
        // All pieces carry P_FR, parameter sets and key frames too; RenderDecoder treats the three
        // video tags alike.
        out.push_back(camstream::buildUnit("P_FR", AV_CODEC_ID_H264, kW, kH, 0, s.data() + starts[n], end - starts[n]));
    }
    return out;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display: set DISPLAY\n");
        return 1;
    }
    const Window window = makeWindow(d);

    // 4:2:0 needs one and a half bytes a pixel, here 3110400.
    std::vector<uint8_t> frame(size_t(kW) * kH * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + i / kW);
    const int rounds = 100;
    const double zoom = partZoomMs(window, frame, rounds);
    const double reference = swscalePutMs(d, window, frame, rounds);
    std::printf("part zoom 1920x1080 YUV4: %.2f ms a frame; swscale + XPutImage: %.2f ms; ratio %.2f\n", zoom,
                reference, zoom / reference);

    const fs::path dir = fs::temp_directory_path() / "camera-bench";
    fs::create_directories(dir);
    const fs::path stream = dir / "bench.h264";
    // Gives 250 pictures; -bf 0 leaves out B-frames, so decode order is also display order.
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=10 -c:v libx264 "
                             "-preset veryfast -bf 0 -pix_fmt yuv420p -f h264 '" + stream.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    std::ifstream in(stream, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const auto units = nalUnits(bytes);

    // The plug-in is looked up by fourcc, while the units name the codec by its libavcodec id.
    const uint32_t h264 = CAM_FOURCC('H', '2', '6', '4');
    VideoFactory* factory = GetDecodeVideoFactory(&h264, 1);
    if (!factory) {
        std::fprintf(stderr, "no H264 plug-in in the list beside libcamvideo.so\n");
        return 1;
    }
    VideoOut* out = nullptr;
    CreateVideoOut(&out);
    out->ops->SetWnd(out, window);
    DecodeVideo* decoder = factory->ops->CreateDecodeVideo(factory, -1);
    decoder->ops->SetVideoOut(decoder, out);
    // The header must go in first: RenderDecoder refuses frames while it has no decoder.
    const auto head = camstream::buildUnit("HEAD", AV_CODEC_ID_H264, kW, kH, 0, nullptr, 0);
    decoder->ops->OpenStream(decoder, "REAL", head.data(), uint32_t(head.size()));
    auto start = Clock::now();
    for (const auto& u : units) decoder->ops->InputData(decoder, u.data(), uint32_t(u.size()), nullptr, 0);
    const double render = msSince(start);
    // Destroyed before the output, since the decoder keeps a plain pointer to it.
    factory->ops->DestroyDecodeVideo(factory, &decoder);
    DestroyVideoOut(&out);

    // This time includes starting the ffmpeg process and reading the file, whereas the units above
    // were already in memory.
    start = Clock::now();
    const std::string decode = "ffmpeg -nostdin -v error -threads 1 -i '" + stream.string() + "' -f null -";
    const int rc = std::system(decode.c_str());
    const double ffmpeg = msSince(start);
    std::printf("camrender decode and draw of 10 s 1080p: %.0f ms; ffmpeg -threads 1 to null: %.0f ms%s; ratio %.2f\n",
                render, ffmpeg, rc == 0 ? "" : " (failed)", render / ffmpeg);
    fs::remove_all(dir);
    XCloseDisplay(d);
    return 0;
}
