/*
 * Wraps FFmpeg decoding into two independent sides, video and audio, each with its own lock, codec
 * context, parser, packet and frame. Input goes through parseAndSend, which cuts the byte stream
 * into packets and sends a completed one to the codec; the two Decode methods then fetch the
 * frames. Video planes are handed out as pointers into the frame, while audio samples are copied
 * interleaved into one buffer. A side has to be opened before it decodes, and closed before it can
 * be opened with another codec. decodeAll drives DecodeVideo over a block that needs several
 * calls.
 */
#include "sharing/receiver/ffmpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "players/media/engine/ffmpeg_calls.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace receiver {
namespace {

using mediaengine::ff;

// Looked up once: the binding never changes after the process loaded it.
bool decoderBound() {
    static const bool bound = [] {
        const auto& c = ff().avCodec;
        const auto& u = ff().avUtil;
        return mediaengine::allBound(
            "share decoder",
            {reinterpret_cast<const void*>(c.avcodec_find_decoder_fm),
             reinterpret_cast<const void*>(c.avcodec_alloc_context3_fm),
             reinterpret_cast<const void*>(c.avcodec_open2_fm),
             reinterpret_cast<const void*>(c.avcodec_free_context_fm),
             reinterpret_cast<const void*>(c.av_parser_init_fm),
             reinterpret_cast<const void*>(c.av_parser_parse2_fm),
             reinterpret_cast<const void*>(c.av_parser_close_fm),
             reinterpret_cast<const void*>(c.av_packet_alloc_fm),
             reinterpret_cast<const void*>(c.av_packet_unref_fm),
             reinterpret_cast<const void*>(c.av_packet_free_fm),
             reinterpret_cast<const void*>(c.avcodec_send_packet_fm),
             reinterpret_cast<const void*>(c.avcodec_receive_frame_fm),
             reinterpret_cast<const void*>(u.av_frame_alloc_fm),
             reinterpret_cast<const void*>(u.av_frame_unref_fm),
             reinterpret_cast<const void*>(u.av_frame_free_fm),
             reinterpret_cast<const void*>(u.av_get_bytes_per_sample_fm),
             reinterpret_cast<const void*>(u.av_sample_fmt_is_planar_fm)});
    }();
    return bound;
}

}  // namespace

TFFMPEG_Decoder::~TFFMPEG_Decoder() {
    Close_Video();
    Close_Audio();
}

// The caller holds the side's lock. A side that is open already is refused and left as it is. Once
// a context may exist, each failure goes through close(), so a refused open leaves nothing
// allocated and can be tried again.
bool TFFMPEG_Decoder::open(Side& side, int32_t codecId) {
    if (side.open || !decoderBound()) return false;
    const auto& c = ff().avCodec;
    side.codec = c.avcodec_find_decoder_fm(static_cast<AVCodecID>(codecId));
    if (!side.codec) return false;
    side.context = c.avcodec_alloc_context3_fm(side.codec);
    if (!side.context || c.avcodec_open2_fm(side.context, side.codec, nullptr) != 0) {
        close(side);
        return false;
    }
    side.parser = c.av_parser_init_fm(side.codec->id);
    side.frame = ff().avUtil.av_frame_alloc_fm();
    side.packet = c.av_packet_alloc_fm();
    if (!side.parser || !side.frame || !side.packet) {
        close(side);
        return false;
    }
    side.open = true;
    return true;
}

// Also takes a half-built side from a failed open(), hence the test before each release. The
// packet, frame and context calls take the pointer's address and null it; the parser's call takes
// the pointer itself, so that one is nulled by hand.
void TFFMPEG_Decoder::close(Side& side) {
    const auto& c = ff().avCodec;
    side.open = false;
    if (side.packet) {
        c.av_packet_unref_fm(side.packet);
        c.av_packet_free_fm(&side.packet);
    }
    if (side.frame) {
        ff().avUtil.av_frame_unref_fm(side.frame);
        ff().avUtil.av_frame_free_fm(&side.frame);
    }
    if (side.context) c.avcodec_free_context_fm(&side.context);
    if (side.parser) c.av_parser_close_fm(side.parser);
    side.parser = nullptr;
    side.codec = nullptr;
    side.input = {};
}

// Expects an open side and a length above 0. The result counts input bytes taken by the parser,
// not bytes decoded: a call may take all of its input and still complete no packet, which leaves
// sent false while the parser keeps the bytes for the next call.
int32_t TFFMPEG_Decoder::parseAndSend(Side& side, const uint8_t* data, int32_t length, int64_t position,
                                      bool& sent) {
    const auto& c = ff().avCodec;
    sent = false;
    // The parser may read up to the padding behind the bytes it is given.
    side.input.resize(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(side.input.data(), data, static_cast<size_t>(length));
    std::memset(side.input.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    side.packet->size = 0;
    const int parsed = c.av_parser_parse2_fm(side.parser, side.context, &side.packet->data, &side.packet->size,
                                             side.input.data(), length, AV_NOPTS_VALUE, AV_NOPTS_VALUE, position);
    if (parsed < 0) return 0;
    // A packet the codec refuses leaves sent false, but its bytes still count as consumed, so the
    // caller goes on behind them instead of offering them again.
    if (side.packet->size > 0) sent = c.avcodec_send_packet_fm(side.context, side.packet) >= 0;
    return parsed;
}

bool TFFMPEG_Decoder::Open_Video(int32_t codecId, bool UseHW) {
    std::lock_guard lock(CS_Video_tm);
    // An open decoder also gives false and keeps its codec, so a change from H.264 to HEVC needs
    // Close_Video first.
    if (video_.open || UseHW || (codecId != kCodecIdH264 && codecId != kCodecIdHevc)) return false;
    return open(video_, codecId);
}

void TFFMPEG_Decoder::Close_Video() {
    std::lock_guard lock(CS_Video_tm);
    if (video_.open) close(video_);
}

int32_t TFFMPEG_Decoder::DecodeVideo(const uint8_t* data, int32_t length, const uint8_t*& YData,
                                     int32_t& YLineSize, const uint8_t*& UData, int32_t& ULineSize,
                                     const uint8_t*& VData, int32_t& VLineSize, int32_t& format, int32_t& width,
                                     int32_t& height) {
    std::lock_guard lock(CS_Video_tm);
    if (!video_.open) return 0;
    YData = UData = VData = nullptr;
    YLineSize = ULineSize = VLineSize = 0;
    width = height = 0;
    format = -1;
    if (length <= 0 || !data || !video_.parser || !video_.context) return 0;

    bool sent = false;
    const int32_t consumed = parseAndSend(video_, data, length, AV_NOPTS_VALUE, sent);
    // No packet completed, so no new frame is fetched and the outputs stay reset; the count still
    // tells the caller where to go on.
    if (!sent) return consumed;
    // The frame is reused only here, so the last call's picture lived until now.
    while (ff().avCodec.avcodec_receive_frame_fm(video_.context, video_.frame) == 0) {
        const AVFrame* f = video_.frame;
        YData = f->data[0], YLineSize = f->linesize[0];
        UData = f->data[1], ULineSize = f->linesize[1];
        VData = f->data[2], VLineSize = f->linesize[2];
        format = f->format;
        width = f->width;
        height = f->height;
    }
    return consumed;
}

// Unlike Open_Video this takes whatever codec id the bound library has a decoder for.
bool TFFMPEG_Decoder::Open_Audio(int32_t codecId) {
    std::lock_guard lock(CS_Audio_tm);
    return open(audio_, codecId);
}

void TFFMPEG_Decoder::Close_Audio() {
    std::lock_guard lock(CS_Audio_tm);
    if (!audio_.open) return;
    close(audio_);
    AudioBuffer_pu8m = {};
}

void TFFMPEG_Decoder::DecodeAudio(const uint8_t* EncodeData_pu8i, int32_t Size_n32i,
                                  const uint8_t*& DecodedData_pu8o, int32_t& DecodedSize_pn32o) {
    std::lock_guard lock(CS_Audio_tm);
    if (!audio_.open) return;
    DecodedData_pu8o = nullptr;
    DecodedSize_pn32o = 0;
    if (Size_n32i <= 0 || !EncodeData_pu8i) return;
    bool sent = false;
    parseAndSend(audio_, EncodeData_pu8i, Size_n32i, 0, sent);
    if (!sent) return;
    while (ff().avCodec.avcodec_receive_frame_fm(audio_.context, audio_.frame) == 0) {
        const AVFrame* f = audio_.frame;
        const int bytes = ff().avUtil.av_get_bytes_per_sample_fm(audio_.context->sample_fmt);
        const int channels = audio_.context->ch_layout.nb_channels;
        // Tested before the sizes are multiplied as size_t, where a negative value would turn into
        // a huge one.
        if (bytes < 0 || channels <= 0 || f->nb_samples < 0) break;
        // For example 1024 samples of 2 channels at 4 bytes need 8192 bytes. The buffer grows but
        // does not shrink between frames, so DecodedSize_pn32o, not the buffer's size, tells how
        // much of it is valid.
        const size_t need = size_t(f->nb_samples) * size_t(channels) * size_t(bytes);
        if (AudioBuffer_pu8m.size() < need) AudioBuffer_pu8m.resize(need);
        // Planar audio has one plane for each channel. With a single channel both layouts are the
        // same bytes, so mono takes the packed path.
        const bool planar = channels > 1 && f->extended_data[1] != nullptr &&
                            ff().avUtil.av_sample_fmt_is_planar_fm(audio_.context->sample_fmt);
        uint8_t* out = AudioBuffer_pu8m.data();
        // Writes sample by sample, channel by channel. With 2 channels of 2 bytes, sample 3 of
        // channel 1 is read at (3 * 2 + 1) * 2 = 14 in packed data, or at 3 * 2 = 6 in the second
        // plane.
        for (int s = 0; s < f->nb_samples; ++s)
            for (int ch = 0; ch < channels; ++ch) {
                const uint8_t* from = planar ? f->extended_data[ch] + size_t(s) * bytes
                                             : f->extended_data[0] + (size_t(s) * channels + ch) * bytes;
                std::memcpy(out, from, size_t(bytes));
                out += bytes;
            }
        DecodedData_pu8o = AudioBuffer_pu8m.data();
        DecodedSize_pn32o = static_cast<int32_t>(need);
    }
}

bool TFFMPEG_Decoder::OpenVideo_b8p() const {
    std::lock_guard lock(CS_Video_tm);
    return video_.open;
}

bool TFFMPEG_Decoder::OpenAudio_b8p() const {
    std::lock_guard lock(CS_Audio_tm);
    return audio_.open;
}

void decodeAll(TFFMPEG_Decoder& decoder, const uint8_t* data, size_t length,
               const std::function<void(const RDecodedPicture&)>& onPicture) {
    constexpr int kIdleCallsAllowed = 4;
    int idle = 0;
    size_t used = 0;
    while (used < length && idle < kIdleCallsAllowed) {
        RDecodedPicture p;
        // DecodeVideo counts in int32_t, so a longer block is offered in pieces of at most
        // INT32_MAX bytes.
        const auto piece = static_cast<int32_t>(std::min<size_t>(length - used, INT32_MAX));
        const int32_t n = decoder.DecodeVideo(data + used, piece, p.YData, p.YLineSize, p.UData, p.ULineSize,
                                              p.VData, p.VLineSize, p.format, p.width, p.height);
        // Looked at before the count, because a call that consumes nothing can still give a
        // picture.
        if (p.width > 0 && p.height > 0 && p.YData) onPicture(p);
        // Progress clears the idle count. For 1000 bytes, results of 600, 0 and 400 finish the
        // block with one idle call between; a closed decoder gives 0 each time and ends the loop
        // after four calls.
        if (n > 0) {
            used += static_cast<size_t>(n);
            idle = 0;
        } else {
            ++idle;
        }
    }
}

}  // namespace receiver
