#include "libs/mediabridge/encoder.h"

#include "libs/mediabridge/plane_copy.h"
#include "media/shared/stream_marks.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace mediabridge {
namespace {

constexpr int kFormatHevc = 1;

struct HardwareCandidate {
    int format;  // 1 HEVC, 0 H.264
    const char* name;
};
// Tried in order; the first that opens a trial context wins.
constexpr HardwareCandidate kHardwareEncoders[] = {
    {kFormatHevc, "hevc_qsv"}, {kFormatHevc, "hevc_nvenc"}, {kFormatHevc, "hevc_amf"},
    {0, "h264_qsv"},           {0, "h264_nvenc"},           {0, "h264_amf"},
};

bool trialOpens(const AVCodec* codec) {
    CodecContextPtr trial{avcodec_alloc_context3(codec)};
    if (!trial) return false;
    trial->width = 1280;
    trial->height = 720;
    trial->pix_fmt = AV_PIX_FMT_NV12;
    trial->codec_id = codec->id;
    trial->time_base = {1, 25};
    trial->framerate = {25, 1};
    trial->gop_size = 50;
    trial->keyint_min = 25;
    trial->max_b_frames = 0;
    return avcodec_open2(trial.get(), codec, nullptr) >= 0;
}

// Formats other than 0 and 1 have no hardware candidate.
const AVCodec* findHardwareEncoder(int format) {
    for (const auto& candidate : kHardwareEncoders) {
        if (candidate.format != format) continue;
        const AVCodec* codec = avcodec_find_encoder_by_name(candidate.name);
        if (codec && trialOpens(codec)) return codec;
    }
    return nullptr;
}

AVCodecID codecIdOf(int format) { return format == kFormatHevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264; }

void applyRateControl(AVCodecContext* c, const EncoderSettings& s) {
    if (!s.constantRate) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->rc_min_rate = 512000;
        c->rc_max_rate = int64_t{s.codeRateUpKbits} * 2000;
        c->bit_rate = c->rc_max_rate / 2;
        c->rc_buffer_size = static_cast<int>(c->rc_max_rate);
        return;
    }
    const int64_t r = std::min<int64_t>(int64_t{s.codeRateUpKbits} * 1000, int64_t{c->width} * c->height);
    c->bit_rate = c->bit_rate_tolerance = static_cast<int>(r);
    c->rc_min_rate = c->rc_max_rate = r;
    c->rc_buffer_size = static_cast<int>(r);
    c->rc_initial_buffer_occupancy = static_cast<int>(r * 3 / 4);
}

AVDictionary* openOptions(int format, bool zeroLatency) {
    AVDictionary* options = nullptr;
    if (format != kFormatHevc) {
        if (zeroLatency) {
            av_dict_set(&options, "preset", "superfast", 0);
            av_dict_set(&options, "tune", "zerolatency", 0);
        }
        return options;
    }
    av_dict_set(&options, mediashared::kX265ForcedIdrOption, mediashared::kX265ForcedIdrValue, 0);
    if (!zeroLatency) {
        av_dict_set(&options, "x265-params", mediashared::x265Params(false, {}).c_str(), 0);
        return options;
    }
    av_dict_set(&options, "x265-params", mediashared::x265Params(true, "qp=20").c_str(), 0);
    av_dict_set(&options, "preset", "ultrafast", 0);
    av_dict_set(&options, "tune", "zero-latency", 0);
    return options;
}

FramePtr allocateFrame(int width, int height, AVPixelFormat format) {
    FramePtr frame{av_frame_alloc()};
    if (!frame) return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 32) < 0) return nullptr;
    return frame;
}

}  // namespace

bool Encoder::configureVideo(AVCodecContext* c, const AVCodec* codec, bool useHardware) const {
    c->width = settings.outWidth;
    c->height = settings.outHeight;
    c->time_base = {1, settings.fps};
    c->framerate = {settings.fps, 1};
    c->gop_size = settings.keyFrameInterval;
    c->keyint_min = settings.keyFrameInterval;
    c->max_b_frames = 0;
    c->thread_count = 0;
    c->codec_id = codec->id;
    applyRateControl(c, settings);
    if (settings.quality >= 0 && settings.quality <= 9) {
        c->qmin = 0;
        c->qmax = 90 - 10 * settings.quality;
    }
    if (useHardware) {
        if (!codec->pix_fmts) return false;
        c->pix_fmt = codec->pix_fmts[0];
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    return true;
}

bool Encoder::allocateVideoFrames(int32_t width, int32_t height, AVPixelFormat pixelFormat) {
    const AVCodecContext* c = video_.context.get();
    video_.output = allocateFrame(c->width, c->height, c->pix_fmt);
    video_.packet.reset(av_packet_alloc());
    if (!video_.output || !video_.packet) return false;
    video_.inputHeight = height;
    if (pixelFormat == c->pix_fmt && width == c->width && height == c->height) return true;
    video_.input = allocateFrame(width, height, pixelFormat);
    video_.scaler.reset(sws_getContext(width, height, pixelFormat, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr));
    return video_.input && video_.scaler;
}

bool Encoder::openVideo(int32_t width, int32_t height, AVPixelFormat pixelFormat, bool zeroLatency,
                        bool useHardware) {
    const AVCodec* codec = useHardware ? findHardwareEncoder(settings.format)
                                       : avcodec_find_encoder(codecIdOf(settings.format));
    if (!codec) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: no %s%s encoder\n", useHardware ? "hardware " : "",
               settings.format == kFormatHevc ? "HEVC" : "H.264");
        return false;
    }
    // A second open replaces the first one's context and frames.
    video_ = {};
    videoOpen_ = false;
    frameCounter_ = 0;
    if (width <= 0 || height <= 0 || settings.fps <= 0 || !av_pix_fmt_desc_get(pixelFormat)) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: encoder input %dx%d format %d at %d fps refused\n", width,
               height, pixelFormat, settings.fps);
        return false;
    }
    if (settings.outWidth == -1) settings.outWidth = width;
    if (settings.outHeight == -1) settings.outHeight = height;
    video_.context.reset(avcodec_alloc_context3(codec));
    if (!video_.context || !configureVideo(video_.context.get(), codec, useHardware)) return false;
    AVDictionary* options = openOptions(settings.format, zeroLatency);
    const int status = avcodec_open2(video_.context.get(), codec, &options);
    av_dict_free(&options);
    if (status < 0) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: %s does not open at %dx%d (%d)\n", codec->name,
               settings.outWidth, settings.outHeight, status);
        video_ = {};
        return false;
    }
    videoOpen_ = allocateVideoFrames(width, height, pixelFormat);
    if (!videoOpen_) video_ = {};
    return videoOpen_;
}

int Encoder::encodeVideo(const PlaneIn (&planes)[3], bool forceKeyFrame, EncodedOut& out) {
    out = {};
    if (video_.packet) av_packet_unref(video_.packet.get());
    if (!videoOpen_ || !planes[0].data || planes[0].length <= 0) {
        if (++refusedFrames_ == 1)
            av_log(nullptr, AV_LOG_WARNING, "mediabridge: picture without Y data or before the open, dropped\n");
        return -1;
    }
    AVFrame* target = video_.scaler ? video_.input.get() : video_.output.get();
    // The codec may still hold the frame's buffers from the last send.
    int status = av_frame_make_writable(target);
    if (status < 0) return status;
    bool shortPlane = false;
    for (int i = 0; i < 3; ++i) shortPlane |= copyIntoPlane(target, i, planes[i].data, planes[i].length).cutShort;
    if (shortPlane && ++shortPictures_ == 1)
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: a plane shorter than its %dx%d picture, only its lines taken\n",
               target->width, target->height);
    AVFrame* frame = video_.output.get();
    if (video_.scaler) {
        if ((status = av_frame_make_writable(frame)) < 0) return status;
        sws_scale(video_.scaler.get(), target->data, target->linesize, 0, video_.inputHeight, frame->data,
                  frame->linesize);
    }
    // The frame is reused: a forced type left in place would force every later frame.
    frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->key_frame = forceKeyFrame ? 1 : 0;
    frame->pts = static_cast<int64_t>(++frameCounter_);
    if ((status = avcodec_send_frame(video_.context.get(), frame)) < 0) return status;
    if ((status = avcodec_receive_packet(video_.context.get(), video_.packet.get())) < 0) return status;
    if ((status = mediashared::markUnitEnd(video_.packet.get(), video_.context->codec_id == AV_CODEC_ID_HEVC,
                                           av_grow_packet)) < 0)
        return status;
    out.data = video_.packet->data;
    out.length = video_.packet->size;
    out.frameType = (forceKeyFrame || (video_.packet->flags & AV_PKT_FLAG_KEY)) ? 1 : 0;
    return 0;
}

}  // namespace mediabridge
