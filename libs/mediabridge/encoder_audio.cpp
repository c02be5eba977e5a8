// The encoder's MP3 side.
#include "libs/mediabridge/encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>

namespace mediabridge {
namespace {

// Callers hand interleaved 16-bit samples; MP3 encoders take them planar
// (libmp3lame and libshine have no interleaved 16-bit input), so the library
// lays them out as the codec wants.
AVSampleFormat sixteenBitFormatOf(const AVCodec* codec) {
    AVSampleFormat found = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_S16) return *f;
        if (*f == AV_SAMPLE_FMT_S16P) found = *f;
    }
    return found;
}

}  // namespace

bool Encoder::openAudio(int32_t sampleRate, int32_t channels) {
    audio_ = {};
    audioOpen_ = false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    const AVSampleFormat format = codec ? sixteenBitFormatOf(codec) : AV_SAMPLE_FMT_NONE;
    if (format == AV_SAMPLE_FMT_NONE || sampleRate <= 0) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: no MP3 encoder for 16-bit samples at %d Hz\n", sampleRate);
        return false;
    }
    audio_.context.reset(avcodec_alloc_context3(codec));
    if (!audio_.context) return false;
    AVCodecContext* c = audio_.context.get();
    c->sample_fmt = format;
    c->sample_rate = sampleRate;
    av_channel_layout_default(&c->ch_layout, channels == 1 ? 1 : 2);  // mono, or stereo for any other count
    if (avcodec_open2(c, codec, nullptr) < 0) {
        av_log(nullptr, AV_LOG_WARNING, "mediabridge: %s does not open at %d Hz\n", codec->name, sampleRate);
        audio_ = {};
        return false;
    }
    audio_.frame.reset(av_frame_alloc());
    audio_.packet.reset(av_packet_alloc());
    if (!audio_.frame || !audio_.packet) return false;
    AVFrame* f = audio_.frame.get();
    f->nb_samples = c->frame_size;
    f->format = c->sample_fmt;
    f->sample_rate = c->sample_rate;
    if (av_channel_layout_copy(&f->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0 ||
        av_frame_make_writable(f) < 0)
        return false;
    audioOpen_ = true;
    return true;
}

void Encoder::fillAudioFrame(const uint8_t* in, int32_t length) {
    AVFrame* f = audio_.frame.get();
    const int channels = f->ch_layout.nb_channels;
    const int wanted = f->nb_samples * channels * 2;
    const int bytes = std::min(length, wanted);
    if (f->format == AV_SAMPLE_FMT_S16) {
        std::memcpy(f->data[0], in, bytes);
        std::memset(f->data[0] + bytes, 0, wanted - bytes);
        return;
    }
    const int samples = bytes / (channels * 2);
    for (int ch = 0; ch < channels; ++ch) {
        auto* plane = reinterpret_cast<int16_t*>(f->data[ch]);
        for (int i = 0; i < samples; ++i) std::memcpy(&plane[i], in + (i * channels + ch) * 2, 2);
        std::fill(plane + samples, plane + f->nb_samples, int16_t{0});
    }
}

void Encoder::encodeAudio(const uint8_t* in, int32_t length, EncodedOut& out) {
    out = {};
    if (!in || length <= 0 || !audioOpen_) return;
    if (av_frame_make_writable(audio_.frame.get()) < 0) return;
    fillAudioFrame(in, length);
    audio_.frame->pts = AV_NOPTS_VALUE;
    if (avcodec_send_frame(audio_.context.get(), audio_.frame.get()) < 0) return;
    av_packet_unref(audio_.packet.get());
    if (avcodec_receive_packet(audio_.context.get(), audio_.packet.get()) < 0) return;
    out.data = audio_.packet->data;
    out.length = audio_.packet->size;
}

}  // namespace mediabridge
