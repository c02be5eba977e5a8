/*
 * Reads video from an FFmpeg input, decodes it and hands out frames scaled to one fixed size and
 * pixel layout. Run opens the input on the caller's thread, so that failure can be returned, then
 * leaves reading to a capture thread until Stop or the end of the input. A session holds the
 * FFmpeg objects and belongs to that thread while it runs; only the stop flag is shared.
 * ProbeAvInput uses the same session without a thread, just to learn the format.
 */
#include "host/core/capture/avdevice_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const platform::Log gLog("capture-input");
// Every blocking call of the demuxer gives up after this; a live device
// delivers many frames a second.
constexpr auto kBlockingTimeout = 5s;

// The deadline needs no lock: it is written by the thread that makes the blocking call, first the
// opener and then, once started, the capture thread.
struct Interrupt {
    const std::atomic<bool>* stop = nullptr;
    Clock::time_point deadline;
};

// FFmpeg polls this during blocking calls, and a nonzero result aborts them. A null stop flag, as
// when probing, leaves only the deadline.
int interrupted(void* opaque) {
    const auto* i = static_cast<const Interrupt*>(opaque);
    return (i->stop && i->stop->load()) || Clock::now() > i->deadline;
}

void registerDevices() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Must stay at one address while open, because FFmpeg keeps a pointer to its interrupt member. The
// destructor also suits a half-opened session, as the three free functions accept null.
struct TAvSession {
    Interrupt interrupt;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    std::vector<uint8_t> out;

    ~TAvSession() {
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // The input open and its first video stream's decoder ready; the reason
    // on failure.
    std::string open(const TAvInput& input, const std::atomic<bool>* stop) {
        registerDevices();
        const AVInputFormat* demuxer = av_find_input_format(input.Demuxer.c_str());
        if (!demuxer) return "FFmpeg has no " + input.Demuxer + " input";
        format = avformat_alloc_context();
        // One deadline covers opening and stream analysis together. The context is allocated by
        // hand so that the callback is in place before avformat_open_input can block.
        interrupt = {stop, Clock::now() + kBlockingTimeout};
        format->interrupt_callback = {interrupted, &interrupt};
        AVDictionary* options = nullptr;
        for (const auto& [k, v] : input.Options) av_dict_set(&options, k.c_str(), v.c_str(), 0);
        int r = avformat_open_input(&format, input.Url.c_str(), demuxer, &options);
        // Frees the options the demuxer did not take; they are dropped without a message.
        av_dict_free(&options);
        if (r < 0) return "does not open: " + avError(r);  // frees format
        if ((r = avformat_find_stream_info(format, nullptr)) < 0) return "gives no stream: " + avError(r);
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) return "has no video stream to decode";
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            return std::string("cannot decode ") + decoder->name;
        return {};
    }
};

TAvCaptureStream::TAvCaptureStream(TAvInput input, bool yuy2, int32_t width, int32_t height,
                                   FOnCaptureFrame onFrame)
    : input_(std::move(input)), yuy2_(yuy2), width_(width), height_(height), onFrame_(std::move(onFrame)) {}

TAvCaptureStream::~TAvCaptureStream() { Stop(); }

// Returns true at once if a thread is already there, and can block up to the timeout while the
// input opens. Nonpositive sizes are refused because Deliver computes its buffer from them.
bool TAvCaptureStream::Run() {
    if (thread_.joinable()) return true;
    if (width_ <= 0 || height_ <= 0) return false;
    stop_ = false;
    auto session = std::make_unique<TAvSession>();
    const std::string failure = session->open(input_, &stop_);
    if (!failure.empty()) {
        gLog.warn("%s %s %s", input_.Demuxer.c_str(), input_.Url.c_str(), failure.c_str());
        return false;
    }
    // Stored before the thread starts, as the thread dereferences it. Moving the pointer leaves
    // the session itself where it is.
    session_ = std::move(session);
    thread_ = std::thread([this] {
        platform::nameCurrentThread("capture-input");
        Loop(*session_);
    });
    return true;
}

// The order matters: the flag breaks off a blocked read, the join waits for the last frame, and
// only then is the session freed. It must not be called from the frame callback, since the capture
// thread cannot join itself.
void TAvCaptureStream::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    session_.reset();
}

void TAvCaptureStream::Loop(TAvSession& s) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (!stop_) {
        // Renewed for every read; otherwise the deadline set at opening would end the capture
        // after five seconds.
        s.interrupt.deadline = Clock::now() + kBlockingTimeout;
        const int r = av_read_frame(s.format, packet);
        // No packet yet is not an error; the loop goes round and checks the stop flag again.
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) {
            if (!stop_) gLog.warn("%s %s ended: %s", input_.Demuxer.c_str(), input_.Url.c_str(), avError(r).c_str());
            break;
        }
        // One packet may yield no frame or several, so the decoder is drained before the next
        // packet is sent.
        if (packet->stream_index == s.stream && avcodec_send_packet(s.codec, packet) == 0)
            while (!stop_ && avcodec_receive_frame(s.codec, frame) == 0) {
                Deliver(s, *frame);
                av_frame_unref(frame);
            }
        // Reached for packets of other streams too, whose data would otherwise leak.
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

bool TAvCaptureStream::Deliver(TAvSession& s, const AVFrame& f) {
    const AVPixelFormat target = yuy2_ ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGRA;
    // Reuses the scaler while the frame size and format stay the same, and replaces it when the
    // input changes them midway.
    s.scaler = sws_getCachedContext(s.scaler, f.width, f.height, AVPixelFormat(f.format), width_, height_, target,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        gLog.warnEvery(30s, "%s: no conversion from %s %dx%d", input_.Url.c_str(),
                       av_get_pix_fmt_name(AVPixelFormat(f.format)), f.width, f.height);
        return false;
    }
    // At 640x360 a YUY2 line takes 1280 bytes and a frame 460800; for BGRA it is 2560 and 921600.
    const int lineSize = width_ * (yuy2_ ? 2 : 4);
    s.out.resize(size_t(lineSize) * height_);
    uint8_t* out[4] = {s.out.data(), nullptr, nullptr, nullptr};
    int strides[4] = {lineSize, 0, 0, 0};
    if (!yuy2_) {
        // RGB frames travel bottom row first, as capture drivers always gave them.
        out[0] = s.out.data() + size_t(height_ - 1) * lineSize;
        // With a negative stride the scaler starts at the last line and works towards the front:
        // at 640x360 it begins at byte 359 * 2560 = 919040.
        strides[0] = -lineSize;
    }
    if (sws_scale(s.scaler, f.data, f.linesize, 0, f.height, out, strides) != height_) return false;
    // Runs on the capture thread. The buffer is overwritten by the next frame, so the receiver
    // must copy what it wants to keep.
    onFrame_(s.out.data(), s.out.size());
    return true;
}

// The session closes on return, so the input is free again for a later Open. Fourcc is left
// untouched.
bool ProbeAvInput(const TAvInput& input, TCaptureFormat& format) {
    TAvSession s;
    const std::string failure = s.open(input, nullptr);
    if (!failure.empty()) {
        gLog.warn("%s %s %s", input.Demuxer.c_str(), input.Url.c_str(), failure.c_str());
        return false;
    }
    const AVStream* stream = s.format->streams[s.stream];
    format.Width = stream->codecpar->width;
    format.Height = stream->codecpar->height;
    const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    // A rate of 25/1 gives 400000, and 30000/1001 gives 333666, rounded down. The product is
    // 64-bit to avoid overflow; zero stands for an unknown rate.
    format.FrameTime100ns = rate.num > 0 ? int64_t(10'000'000) * rate.den / rate.num : 0;
    format.Subtype = SubtypeOfPixelFormat(stream->codecpar->format);
    return format.Width > 0 && format.Height > 0;
}

// A pixel format not listed gives an empty subtype, which does not fail the probe; Open then
// delivers it as BGRA.
std::string SubtypeOfPixelFormat(int pixelFormat) {
    switch (AVPixelFormat(pixelFormat)) {
    case AV_PIX_FMT_YUYV422: return "YUY2";
    case AV_PIX_FMT_UYVY422: return "UYVY";
    case AV_PIX_FMT_YVYU422: return "YVYU";
    case AV_PIX_FMT_YUV420P: return "IYUV";
    case AV_PIX_FMT_BGR24: return "RGB24";
    case AV_PIX_FMT_BGR0: return "RGB32";
    case AV_PIX_FMT_BGRA: return "ARGB32";
    default: return {};
    }
}
