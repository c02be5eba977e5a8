#include "libs/mediabridge/decoder.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>

namespace mediabridge {
namespace {

AVPixelFormat pickHardwareFormat(AVCodecContext* context, const AVPixelFormat* offered) {
    const auto wanted = *static_cast<const AVPixelFormat*>(context->opaque);
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == wanted) return *f;
    return AV_PIX_FMT_NONE;
}

}  // namespace

Decoder::~Decoder() {
    // Contexts hold their own reference to the device; ours goes last.
    video_ = {};
    av_buffer_unref(&hardwareDevice_);
}

bool Decoder::openSide(Side& side, const AVCodec* codec) {
    side.parser.reset(av_parser_init(side.context->codec_id));
    side.packet.reset(av_packet_alloc());
    side.received.reset(av_frame_alloc());
    side.open = avcodec_open2(side.context.get(), codec, nullptr) >= 0 && side.parser && side.packet && side.received;
    if (!side.open) side = {};
    return side.open;
}

// Tries the device kinds the decoder itself offers, in its order; the first
// device that can be created decodes. None: the open fails, as callers that
// ask for hardware treat a failed open as no decoder.
bool Decoder::attachHardware(AVCodecContext* context, const AVCodec* codec) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        if (!config) return false;
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)) continue;
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, config->device_type, nullptr, nullptr, 0) < 0) continue;
        av_buffer_unref(&hardwareDevice_);
        hardwareDevice_ = device;
        hardwareFormat_ = config->pix_fmt;
        context->hw_device_ctx = av_buffer_ref(device);
        context->opaque = &hardwareFormat_;
        context->get_format = pickHardwareFormat;
        return context->hw_device_ctx != nullptr;
    }
}

bool Decoder::openVideo(bool useHardware, int32_t format) {
    if (format != 0 && format != 1) return false;
    hardware_ = useHardware;
    video_ = {};
    picture_.reset(av_frame_alloc());
    const AVCodec* codec = avcodec_find_decoder(format == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!codec || !picture_) return false;
    video_.context.reset(avcodec_alloc_context3(codec));
    if (!video_.context) return false;
    if (useHardware && !attachHardware(video_.context.get(), codec)) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: no hardware device decodes %s\n", codec->name);
        video_ = {};
        return false;
    }
    return openSide(video_, codec);
}

bool Decoder::openAudio() {
    audio_ = {};
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (!codec) return false;
    audio_.context.reset(avcodec_alloc_context3(codec));
    return audio_.context && openSide(audio_, codec);
}

// Parses the whole buffer and decodes every packet it completes; an incomplete
// access unit stays in the parser for the next call. A bad packet is counted
// and the rest of the buffer still decodes.
int Decoder::feed(Side& side, const uint8_t* data, int32_t length, const FrameSink& sink) {
    // FFmpeg's parsers read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the
    // end of their input; the caller's buffer has no such room.
    padded_.resize(size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded_.data(), data, size_t(length));
    std::memset(padded_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    const uint8_t* in = padded_.data();
    int status = 0;
    while (length > 0) {
        uint8_t* packet = nullptr;
        int size = 0;
        const int used = av_parser_parse2(side.parser.get(), side.context.get(), &packet, &size, in, length,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) return used;
        in += used;
        length -= used;
        if (size <= 0) {
            if (used == 0) break;
            continue;
        }
        side.packet->data = packet;
        side.packet->size = size;
        status = avcodec_send_packet(side.context.get(), side.packet.get());
        if (status < 0) {
            if (++badPackets_ == 1) av_log(nullptr, AV_LOG_WARNING, "mediabridge: packet refused (%d)\n", status);
            continue;
        }
        while ((status = avcodec_receive_frame(side.context.get(), side.received.get())) >= 0) {
            if (const int kept = sink(side.received.get()); kept < 0) return kept;
        }
    }
    return status;
}

int Decoder::keepPicture(AVFrame* frame, DecodedPicture& out) {
    av_frame_unref(picture_.get());
    if (hardware_ && frame->hw_frames_ctx) {
        const int status = av_hwframe_transfer_data(picture_.get(), frame, 0);
        if (status < 0) return status;
        av_frame_copy_props(picture_.get(), frame);
    } else {
        av_frame_move_ref(picture_.get(), frame);
    }
    const AVFrame* p = picture_.get();
    for (int i = 0; i < 3; ++i) {
        out.planes[i] = p->data[i];
        out.lineSizes[i] = p->linesize[i];
    }
    out.pixelFormat = p->format;
    out.width = p->width;
    out.height = p->height;
    return 0;
}

int Decoder::decodeVideo(const uint8_t* in, int32_t length, DecodedPicture& out) {
    out = {};
    if (picture_) av_frame_unref(picture_.get());
    if (!in || length <= 0 || !video_.open) return 0;
    return feed(video_, in, length, [&](AVFrame* frame) { return keepPicture(frame, out); });
}

int Decoder::interleave(const AVFrame* frame, DecodedAudio& out) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int bytesPerSample = av_get_bytes_per_sample(format);
    if (bytesPerSample <= 0) return bytesPerSample < 0 ? bytesPerSample : AVERROR(EINVAL);
    const int channels = frame->ch_layout.nb_channels;
    const size_t total = size_t(channels) * frame->nb_samples * bytesPerSample;
    if (interleaved_.size() < total) interleaved_.resize(total);
    uint8_t* to = interleaved_.data();
    if (!av_sample_fmt_is_planar(format)) {
        std::memcpy(to, frame->data[0], total);
    } else {
        for (int i = 0; i < frame->nb_samples; ++i)
            for (int ch = 0; ch < channels; ++ch, to += bytesPerSample)
                std::memcpy(to, frame->extended_data[ch] + size_t(i) * bytesPerSample, bytesPerSample);
    }
    out.data = interleaved_.data();
    out.length = static_cast<int32_t>(total);
    return 0;
}

int Decoder::decodeAudio(const uint8_t* in, int32_t length, DecodedAudio& out) {
    out = {};
    if (!in || length <= 0 || !audio_.open) return 0;
    return feed(audio_, in, length, [&](AVFrame* frame) { return interleave(frame, out); });
}

}  // namespace mediabridge
