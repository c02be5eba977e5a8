/*
 * Encodes raw pictures to H.264 or HEVC and sound to MP3, calling FFmpeg through a table of bound
 * function pointers. The video and audio sides are independent, each with its own lock, opened
 * flag, codec context, frame and packet. Settings are made while a side is closed, and opening it
 * builds everything from them. Each encode call copies the input into a reused frame, sends it to
 * the codec and asks for one packet. The returned pointer refers to that side's own packet, so it
 * lasts only until the next encode or close there.
 */
#include "sharing/sender/av_encoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "media/binding/bound_libraries.h"
#include "media/shared/stream_marks.h"
#include "platform/log.h"
#include "players/media/engine/ffmpeg_calls.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace sender {
namespace {

// The header's numbers are cast straight to FFmpeg's enums below, so a mismatch has to stop the
// build.
static_assert(kPixelFormatYuv420p == AV_PIX_FMT_YUV420P && kPixelFormatBgra == AV_PIX_FMT_BGRA);
static_assert(kCodecH264 == AV_CODEC_ID_H264 && kCodecHevc == AV_CODEC_ID_HEVC && kCodecMp3 == AV_CODEC_ID_MP3);

const platform::Log& encoderLog() {
    static const platform::Log instance{"sender"};
    return instance;
}

const binding::BoundLibraries& ff() { return binding::boundLibraries(); }


// WALL_ENTRY(avCodec, av_packet_free) becomes ff().avCodec.av_packet_free_fm as a plain pointer,
// which lets functions of different types share one list.
#define WALL_ENTRY(set, name) reinterpret_cast<const void*>(ff().set.name##_fm)

// Checked once: an unbound entry is never called.
bool videoBound() {
    // The static keeps the first result for the life of the process. An FFmpeg function newly
    // called on the video side must be added to this list, or it could be called while unbound.
    static const bool bound = mediaengine::allBound(
        "sender video encoder",
        {WALL_ENTRY(avCodec, avcodec_find_encoder), WALL_ENTRY(avCodec, avcodec_alloc_context3),
         WALL_ENTRY(avCodec, avcodec_open2), WALL_ENTRY(avCodec, avcodec_free_context),
         WALL_ENTRY(avCodec, avcodec_send_frame), WALL_ENTRY(avCodec, avcodec_receive_packet),
         WALL_ENTRY(avCodec, av_packet_alloc), WALL_ENTRY(avCodec, av_packet_free),
         WALL_ENTRY(avCodec, av_packet_unref), WALL_ENTRY(avCodec, av_grow_packet),
         WALL_ENTRY(avUtil, av_frame_alloc), WALL_ENTRY(avUtil, av_frame_free),
         WALL_ENTRY(avUtil, av_frame_get_buffer), WALL_ENTRY(avUtil, av_frame_make_writable),
         WALL_ENTRY(avUtil, av_dict_set), WALL_ENTRY(avUtil, av_dict_free),
         WALL_ENTRY(avUtil, av_image_get_linesize), WALL_ENTRY(avUtil, av_pix_fmt_desc_get),
         WALL_ENTRY(swScale, sws_getContext), WALL_ENTRY(swScale, sws_scale),
         WALL_ENTRY(swScale, sws_freeContext)});
    return bound;
}

// Kept apart from the video list, so a missing scaler entry does not stop sound from being
// encoded.
bool audioBound() {
    static const bool bound = mediaengine::allBound(
        "sender audio encoder",
        {WALL_ENTRY(avCodec, avcodec_find_encoder), WALL_ENTRY(avCodec, avcodec_alloc_context3),
         WALL_ENTRY(avCodec, avcodec_open2), WALL_ENTRY(avCodec, avcodec_free_context),
         WALL_ENTRY(avCodec, avcodec_send_frame), WALL_ENTRY(avCodec, avcodec_receive_packet),
         WALL_ENTRY(avCodec, av_packet_alloc), WALL_ENTRY(avCodec, av_packet_free),
         WALL_ENTRY(avCodec, av_packet_unref), WALL_ENTRY(avUtil, av_frame_alloc),
         WALL_ENTRY(avUtil, av_frame_free), WALL_ENTRY(avUtil, av_frame_get_buffer),
         WALL_ENTRY(avUtil, av_frame_make_writable), WALL_ENTRY(avUtil, av_channel_layout_from_mask)});
    return bound;
}

#undef WALL_ENTRY

// Size and format must be set before the buffer is requested, as FFmpeg works out the planes from
// them. The caller owns the frame.
AVFrame* allocateFrame(int width, int height, int format) {
    AVFrame* frame = ff().avUtil.av_frame_alloc_fm();
    if (!frame) return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // av_frame_free also sets the pointer to null, so a failed buffer makes this function return
    // null.
    if (ff().avUtil.av_frame_get_buffer_fm(frame, 32) < 0) ff().avUtil.av_frame_free_fm(&frame);
    return frame;
}

// The caller's packed lines into the frame's padded ones, never past either:
// at most length bytes, so a short plane fills only its first lines (the rest
// keeps the previous picture) and a longer one is cut to the frame.
void copyIntoPlane(AVFrame* frame, int plane, const uint8_t* data, int32_t length) {
    // A packed format such as BGRA has only plane 0, so data passed for the other planes is
    // ignored.
    if (!data || length <= 0 || !frame->data[plane]) return;
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = ff().avUtil.av_pix_fmt_desc_get_fm(format);
    const int lineBytes = ff().avUtil.av_image_get_linesize_fm(format, frame->width, plane);
    if (!desc || lineBytes <= 0) return;
    const bool chroma = plane == 1 || plane == 2;
    // Chroma lines are rounded up: 4:2:0 at a height of 241 has 121 of them, and plain division
    // would lose the last.
    const int lines = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    // For BGRA at 320x240 a line is 1280 bytes and the plane 307200. A length of 3000 is copied as
    // 1280, 1280 and 440 bytes.
    const size_t bytes = std::min(size_t(length), size_t(lineBytes) * size_t(lines));
    uint8_t* to = frame->data[plane];
    // The source advances by the packed line and the target by linesize, which may include
    // padding. One memcpy of the whole plane would skew the picture whenever the two differ.
    for (size_t at = 0; at < bytes; at += size_t(lineBytes), to += frame->linesize[plane])
        std::memcpy(to, data + at, std::min(size_t(lineBytes), bytes - at));
}

// The caller owns the returned dictionary and must free it. It stays null when no option is set,
// as for H.264 without zero latency, and avcodec_open2 accepts that.
AVDictionary* videoOptions(int32_t codec, bool zeroLatency) {
    AVDictionary* options = nullptr;
    const auto set = [&](const char* key, const std::string& value) {
        // With flags 0 FFmpeg copies both key and value, so the temporary strings may go away
        // after the call.
        ff().avUtil.av_dict_set_fm(&options, key, value.c_str(), 0);
    };
    // The forced-IDR option is set in both latency modes, because Encode_Video() can ask for a key
    // picture in either.
    if (codec == kCodecHevc) {
        set(mediashared::kX265ForcedIdrOption, mediashared::kX265ForcedIdrValue);
        if (zeroLatency) {
            // No fixed quantiser: under one x265 ignores the rate ceiling, and a
            // scaled level's picture went to six times its ceiling.
            set("x265-params", mediashared::x265Params(true, {}));
            set("preset", "ultrafast");
            set("tune", "zero-latency");
        }
    } else if (zeroLatency) {
        set("preset", "ultrafast");
        set("tune", "zerolatency");
    }
    return options;
}

}  // namespace

TAVEncoder::~TAVEncoder() {
    Close_Video();
    Close_Audio();
}

// While the encoder is open the new value is dropped without any sign to the caller. To change a
// setting, close, set and open again.
template <class T>
void TAVEncoder::setVideo(T& field, T value) {
    std::lock_guard lock(CS_Video_tm);
    if (!Video_Opened_b8m) field = value;
}

void TAVEncoder::setVideo_Width_n32p(int32_t v) { setVideo(Video_Width_n32m, v); }
void TAVEncoder::setVideo_Height_n32p(int32_t v) { setVideo(Video_Height_n32m, v); }
void TAVEncoder::setVideo_PixelFormat_e32p(int32_t v) { setVideo(Video_PixelFormat_e32m, v); }
void TAVEncoder::setVideo_EncodeFormat_e32p(int32_t v) { setVideo(Video_EncodeFormat_e32m, v); }
void TAVEncoder::setVideo_Quality_n32p(int32_t v) { setVideo(Video_Quality_n32m, v); }
void TAVEncoder::setVideo_ZeroLatency_b8p(bool v) { setVideo(Video_ZeroLatency_b8m, v); }
void TAVEncoder::setVideo_FPS_n32p(int32_t v) { setVideo(Video_FPS_n32m, v); }
void TAVEncoder::setVideo_IFrameInterval_n32p(int32_t v) { setVideo(Video_IFrameInterval_n32m, v); }
void TAVEncoder::setVideo_BitrateCeiling_n64p(int64_t v) { setVideo(Video_BitrateCeiling_n64m, v); }
void TAVEncoder::setVideo_BitrateFix_n64p(int64_t v) { setVideo(Video_BitrateFix_n64m, v); }
void TAVEncoder::setVideo_UseHW_b8p(bool v) { setVideo(Video_UseHW_b8m, v); }

// The getters take the lock that Encode_Video() holds throughout, so they can wait for a whole
// picture to be encoded.
int32_t TAVEncoder::Video_Width_n32p() const { std::lock_guard l(CS_Video_tm); return Video_Width_n32m; }
int32_t TAVEncoder::Video_Height_n32p() const { std::lock_guard l(CS_Video_tm); return Video_Height_n32m; }
int32_t TAVEncoder::Video_EncodeFormat_e32p() const { std::lock_guard l(CS_Video_tm); return Video_EncodeFormat_e32m; }
int32_t TAVEncoder::Video_FPS_n32p() const { std::lock_guard l(CS_Video_tm); return Video_FPS_n32m; }
int32_t TAVEncoder::Video_IFrameInterval_n32p() const { std::lock_guard l(CS_Video_tm); return Video_IFrameInterval_n32m; }
int64_t TAVEncoder::Video_BitrateCeiling_n64p() const { std::lock_guard l(CS_Video_tm); return Video_BitrateCeiling_n64m; }
bool TAVEncoder::Video_Opened_b8p() const { std::lock_guard l(CS_Video_tm); return Video_Opened_b8m; }
// Counts the packets handed out, while Video_Pts_n64m counts the pictures offered to the codec.
// The two part when a picture yields no packet.
uint64_t TAVEncoder::Video_FrameIndex_u64p() const { std::lock_guard l(CS_Video_tm); return Video_FrameIndex_u64m; }
int64_t TAVEncoder::Video_Pts_n64p() const { std::lock_guard l(CS_Video_tm); return Video_Pts_n64m; }

void TAVEncoder::setAudio_Sample_n32p(int32_t v) {
    std::lock_guard lock(CS_Audio_tm);
    if (!Audio_Opened_b8m) Audio_Sample_n32m = v;
}
void TAVEncoder::setAudio_Channels_n32p(int32_t v) {
    std::lock_guard lock(CS_Audio_tm);
    if (!Audio_Opened_b8m) Audio_Channels_n32m = v;
}
bool TAVEncoder::Audio_Opened_b8p() const { std::lock_guard l(CS_Audio_tm); return Audio_Opened_b8m; }

bool TAVEncoder::Open_Video() {
    std::lock_guard lock(CS_Video_tm);
    // Opening twice returns false and leaves the running encoder as it is; only a failed open
    // further down tears things down.
    if (Video_Opened_b8m) return false;
    if (Video_Width_n32m < 8 || Video_Height_n32m < 8 || Video_FPS_n32m < 1 || Video_IFrameInterval_n32m < 1 ||
        (Video_EncodeFormat_e32m != kCodecH264 && Video_EncodeFormat_e32m != kCodecHevc)) {
        encoderLog().warn("video encoder %dx%d at %d fps, key every %d, codec %d refused", Video_Width_n32m,
                          Video_Height_n32m, Video_FPS_n32m, Video_IFrameInterval_n32m, Video_EncodeFormat_e32m);
        return false;
    }
    // The binding check has to come first, as the format lookup is itself a bound call.
    if (!videoBound() || !ff().avUtil.av_pix_fmt_desc_get_fm(static_cast<AVPixelFormat>(Video_PixelFormat_e32m)))
        return false;
    if (openVideoLocked()) return true;
    // openVideoLocked() leaves whatever it had already built in the members when it fails, and
    // this frees it.
    closeVideoLocked();
    return false;
}

// Needs CS_Video_tm held and the side closed, since it overwrites the member pointers without
// freeing them.
bool TAVEncoder::openVideoLocked() {
    const auto& c = ff().avCodec;
    const AVCodec* codec = c.avcodec_find_encoder_fm(static_cast<AVCodecID>(Video_EncodeFormat_e32m));
    if (!codec) {
        encoderLog().error("no encoder for codec %d in the bound FFmpeg", Video_EncodeFormat_e32m);
        return false;
    }
    // Stored in the member at once, so the cleanup in Open_Video() finds it after any later
    // failure.
    AVCodecContext* ctx = Video_CodecContext_prm = c.avcodec_alloc_context3_fm(codec);
    if (!ctx) return false;
    ctx->width = Video_Width_n32m;
    ctx->height = Video_Height_n32m;
    // One tick is one frame, which is why Encode_Video() can simply count: at 30 fps, 30 ticks are
    // one second.
    ctx->time_base = {1, Video_FPS_n32m};
    ctx->framerate = {Video_FPS_n32m, 1};
    ctx->gop_size = Video_IFrameInterval_n32m;
    ctx->keyint_min = Video_IFrameInterval_n32m;
    // Without B-frames no picture waits for a later one to refer to, so packets come out in
    // display order.
    ctx->max_b_frames = 0;
    // The fixed-rate mode is not built: the sender always shares under a ceiling.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->rc_min_rate = 256000;
    // A ceiling of 4194304 gives a target rate and a buffer of 2097152 each, so the buffer holds
    // half a second at the ceiling. The buffer size is an int, hence the clamp, which takes effect
    // from a ceiling of 4294967296.
    ctx->rc_max_rate = Video_BitrateCeiling_n64m;
    ctx->bit_rate = Video_BitrateCeiling_n64m / 2;
    ctx->rc_buffer_size = int(std::min<int64_t>(ctx->bit_rate, INT32_MAX));
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->codec_id = codec->id;
    ctx->thread_count = 0;
    AVDictionary* options = videoOptions(Video_EncodeFormat_e32m, Video_ZeroLatency_b8m);
    const int status = c.avcodec_open2_fm(ctx, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary. Freeing it before the
    // status check covers both outcomes.
    ff().avUtil.av_dict_free_fm(&options);
    if (status < 0) {
        encoderLog().error("%s does not open at %dx%d: %s", codec->name, ctx->width, ctx->height,
                           mediaengine::ffmpegError(status).c_str());
        return false;
    }
    Video_InputFrame_prm = allocateFrame(ctx->width, ctx->height, Video_PixelFormat_e32m);
    Video_Frame_prm = allocateFrame(ctx->width, ctx->height, ctx->pix_fmt);
    Video_Packet_prm = c.av_packet_alloc_fm();
    // Checked together, because the cleanup frees whichever of the three exist.
    if (!Video_InputFrame_prm || !Video_Frame_prm || !Video_Packet_prm) return false;
    // Width and height are the same on both sides, so this converts the pixel format only.
    // Encode_Video() later takes a null scaler to mean that the input already has the codec's
    // format.
    if (Video_PixelFormat_e32m != ctx->pix_fmt) {
        Video_SWS_prm = ff().swScale.sws_getContext_fm(ctx->width, ctx->height,
                                                       static_cast<AVPixelFormat>(Video_PixelFormat_e32m), ctx->width,
                                                       ctx->height, ctx->pix_fmt, SWS_BILINEAR, nullptr, nullptr,
                                                       nullptr);
        if (!Video_SWS_prm) return false;
    }
    Video_Pts_n64m = 0;
    Video_FrameIndex_u64m = 0;
    // Set last, so an opened encoder has its context, both frames and the packet.
    Video_Opened_b8m = true;
    return true;
}

void TAVEncoder::Close_Video() {
    std::lock_guard lock(CS_Video_tm);
    closeVideoLocked();
}

// Works from any half-built state and can be called repeatedly, as each pointer is tested and ends
// up null. The caller holds CS_Video_tm.
void TAVEncoder::closeVideoLocked() {
    Video_Opened_b8m = false;
    if (Video_Packet_prm) ff().avCodec.av_packet_free_fm(&Video_Packet_prm);
    if (Video_Frame_prm) ff().avUtil.av_frame_free_fm(&Video_Frame_prm);
    if (Video_InputFrame_prm) ff().avUtil.av_frame_free_fm(&Video_InputFrame_prm);
    if (Video_CodecContext_prm) ff().avCodec.avcodec_free_context_fm(&Video_CodecContext_prm);
    // sws_freeContext does not clear the pointer as the other free calls do. Left set, it would be
    // freed again at the next close, and a reopen without conversion would use it.
    if (Video_SWS_prm) {
        ff().swScale.sws_freeContext_fm(Video_SWS_prm);
        Video_SWS_prm = nullptr;
    }
    Video_Pts_n64m = 0;
    Video_FrameIndex_u64m = 0;
}

// Returns a negative status when there is no packet: -1 for a closed encoder or missing first
// plane, otherwise the error from the step that failed. The outputs are cleared first, so a failed
// call leaves a null pointer and a length of 0. The frame type is 1 for a key packet and 0 for
// others.
int TAVEncoder::Encode_Video(const uint8_t* YData_pu8i, int32_t YLen_n32i, const uint8_t* UData_pu8i,
                             int32_t ULen_n32i, const uint8_t* VData_pu8i, int32_t VLen_n32i,
                             bool ForceOutKeyFrame_b8i, const uint8_t*& EncodedData_pu8o,
                             int32_t& EncodedDataLen_n32o, int32_t& EncodedFrameType_n32o) {
    std::lock_guard lock(CS_Video_tm);
    EncodedData_pu8o = nullptr;
    EncodedDataLen_n32o = 0;
    EncodedFrameType_n32o = 0;
    if (!Video_Opened_b8m) return -1;
    const auto& c = ff().avCodec;
    // Releases the previous packet, so the pointer from the last successful call is dead from here
    // on, even if this call then fails.
    c.av_packet_unref_fm(Video_Packet_prm);
    if (!YData_pu8i || YLen_n32i <= 0) return -1;
    // With a scaler the input lands in its own frame and is converted into the codec's frame;
    // without one it is written to the codec's frame directly.
    AVFrame* target = Video_SWS_prm ? Video_InputFrame_prm : Video_Frame_prm;
    // The codec may still hold the frame's buffers from the last send.
    int status = ff().avUtil.av_frame_make_writable_fm(target);
    if (status < 0) return status;
    copyIntoPlane(target, 0, YData_pu8i, YLen_n32i);
    copyIntoPlane(target, 1, UData_pu8i, ULen_n32i);
    copyIntoPlane(target, 2, VData_pu8i, VLen_n32i);
    AVFrame* frame = Video_Frame_prm;
    if (Video_SWS_prm) {
        // The codec was sent this frame and not the input frame, so it needs its own writable
        // check before the scaler writes to it.
        if ((status = ff().avUtil.av_frame_make_writable_fm(frame)) < 0) return status;
        ff().swScale.sws_scale_fm(Video_SWS_prm, target->data, target->linesize, 0, target->height, frame->data,
                                  frame->linesize);
    }
    // The frame is reused: a forced type left in place would force every later frame.
    frame->pict_type = ForceOutKeyFrame_b8i ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->key_frame = ForceOutKeyFrame_b8i ? 1 : 0;
    // Rises before the send and is not taken back on failure, so timestamps never repeat. The
    // first picture after opening gets 1.
    frame->pts = ++Video_Pts_n64m;
    if ((status = c.avcodec_send_frame_fm(Video_CodecContext_prm, frame)) < 0) return status;
    // At most one packet is taken per picture. A codec that is still holding pictures back answers
    // AVERROR(EAGAIN), which goes to the caller as a negative status although the picture was
    // accepted.
    if ((status = c.avcodec_receive_packet_fm(Video_CodecContext_prm, Video_Packet_prm)) < 0) return status;
    const bool hevc = Video_EncodeFormat_e32m == kCodecHevc;
    // The helper is given av_grow_packet and may change the packet's buffer, so data and size are
    // read only after it. If it fails, the packet is dropped and does not go out unmarked.
    if ((status = mediashared::markUnitEnd(Video_Packet_prm, hevc, c.av_grow_packet_fm)) < 0) {
        c.av_packet_unref_fm(Video_Packet_prm);
        return status;
    }
    EncodedData_pu8o = Video_Packet_prm->data;
    EncodedDataLen_n32o = Video_Packet_prm->size;
    EncodedFrameType_n32o = (Video_Packet_prm->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
    ++Video_FrameIndex_u64m;
    return status;
}

bool TAVEncoder::Open_Audio() {
    std::lock_guard lock(CS_Audio_tm);
    // An already open encoder is left running, and no FFmpeg call is made unless the audio entries
    // are bound.
    if (Audio_Opened_b8m || !audioBound()) return false;
    if (openAudioLocked()) return true;
    closeAudioLocked();
    return false;
}

bool TAVEncoder::openAudioLocked() {
    const auto& c = ff().avCodec;
    const AVCodec* codec = c.avcodec_find_encoder_fm(AV_CODEC_ID_MP3);
    // The settings are checked here and not in their setters, so a zero or negative value shows up
    // only as a failed open.
    if (!codec || Audio_Sample_n32m <= 0 || Audio_Channels_n32m <= 0) return false;
    AVCodecContext* ctx = Audio_CodecContext_prm = c.avcodec_alloc_context3_fm(codec);
    if (!ctx) return false;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx->sample_rate = Audio_Sample_n32m;
    // Every channel count other than 1 gets the stereo layout.
    const uint64_t layout = Audio_Channels_n32m == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
    if (ff().avUtil.av_channel_layout_from_mask_fm(&ctx->ch_layout, layout) < 0) return false;
    if (const int status = c.avcodec_open2_fm(ctx, codec, nullptr); status < 0) {
        encoderLog().warn("MP3 encoder does not open at %d Hz: %s", Audio_Sample_n32m,
                          mediaengine::ffmpegError(status).c_str());
        return false;
    }
    Audio_Frame_prm = ff().avUtil.av_frame_alloc_fm();
    Audio_Packet_prm = c.av_packet_alloc_fm();
    if (!Audio_Frame_prm || !Audio_Packet_prm) return false;
    // frame_size is filled in by avcodec_open2, so the frame can only be laid out after the codec
    // is open.
    Audio_Frame_prm->nb_samples = ctx->frame_size;
    Audio_Frame_prm->format = ctx->sample_fmt;
    Audio_Frame_prm->sample_rate = ctx->sample_rate;
    Audio_Frame_prm->ch_layout = ctx->ch_layout;  // a mask layout owns no memory
    // The sample count, format and layout set above determine how much memory this allocates, so
    // they must come first.
    if (ff().avUtil.av_frame_get_buffer_fm(Audio_Frame_prm, 0) < 0 ||
        ff().avUtil.av_frame_make_writable_fm(Audio_Frame_prm) < 0)
        return false;
    Audio_Opened_b8m = true;
    return true;
}

void TAVEncoder::Close_Audio() {
    std::lock_guard lock(CS_Audio_tm);
    closeAudioLocked();
}

// Frees what exists after a full or a half-finished open, and does nothing the second time. The
// caller holds CS_Audio_tm.
void TAVEncoder::closeAudioLocked() {
    Audio_Opened_b8m = false;
    if (Audio_Packet_prm) ff().avCodec.av_packet_free_fm(&Audio_Packet_prm);
    if (Audio_Frame_prm) ff().avUtil.av_frame_free_fm(&Audio_Frame_prm);
    if (Audio_CodecContext_prm) ff().avCodec.avcodec_free_context_fm(&Audio_CodecContext_prm);
}

// Follows the same contract as Encode_Video(): cleared outputs, a negative status when there is no
// packet, and a pointer that lasts until the next call or close.
int TAVEncoder::Encode_Audio(const uint8_t* InData_pu8i, int32_t InLen_n32i, const uint8_t*& OutData_pu8o,
                             int32_t& Outlen_n32o) {
    std::lock_guard lock(CS_Audio_tm);
    OutData_pu8o = nullptr;
    Outlen_n32o = 0;
    if (!Audio_Opened_b8m || !InData_pu8i || InLen_n32i <= 0) return -1;
    const auto& c = ff().avCodec;
    c.av_packet_unref_fm(Audio_Packet_prm);
    int status = ff().avUtil.av_frame_make_writable_fm(Audio_Frame_prm);
    if (status < 0) return status;
    // One call fills one codec frame. With 1152 samples, two channels and 16 bits that is 4608
    // bytes, so an input of 6000 would lose its last 1392; a shorter one leaves the end of the
    // frame as it was.
    const size_t room = size_t(Audio_Frame_prm->linesize[0]);
    std::memcpy(Audio_Frame_prm->data[0], InData_pu8i, std::min(size_t(InLen_n32i), room));
    Audio_Frame_prm->pts = AV_NOPTS_VALUE;
    if ((status = c.avcodec_send_frame_fm(Audio_CodecContext_prm, Audio_Frame_prm)) < 0) return status;
    // An encoder that needs more sound before its first packet answers AVERROR(EAGAIN) here, so a
    // negative status can mean that the samples were taken but nothing is ready.
    if ((status = c.avcodec_receive_packet_fm(Audio_CodecContext_prm, Audio_Packet_prm)) < 0) return status;
    OutData_pu8o = Audio_Packet_prm->data;
    Outlen_n32o = Audio_Packet_prm->size;
    return status;
}

}  // namespace sender
