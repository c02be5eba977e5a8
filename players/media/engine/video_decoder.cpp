/*
 * Decodes video on a thread of its own, between a reader that supplies packets and a renderer that
 * takes pictures. A fixed pool of holders goes round: idle list, CurrentFrame_tm while being
 * filled, decoded list, renderer, and back through Free_Frame. Each decodePass empties the codec
 * before feeding it, and onSeek, called by the reader, clears everything once the thread has
 * acknowledged. The calls go Open, Start, Stop, Close. CS_tm guards these and CS_Frame_tm guards
 * the lists; where both are needed, CS_tm is taken first.
 */
#include "players/media/engine/video_decoder.h"

#include <algorithm>
#include <chrono>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "platform/log.h"

namespace mediaengine {
namespace {

const platform::Log& decoderLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

// Open checks this before its first codec call, so the code below calls the pointers without
// testing them. A library function newly used here belongs in this list too.
bool decoderBound() {
    const auto& c = ff().avCodec;
    const auto& u = ff().avUtil;
    return allBound("video decoder",
                    {reinterpret_cast<const void*>(c.avcodec_alloc_context3_fm),
                     reinterpret_cast<const void*>(c.avcodec_parameters_to_context_fm),
                     reinterpret_cast<const void*>(c.avcodec_open2_fm),
                     reinterpret_cast<const void*>(c.avcodec_send_packet_fm),
                     reinterpret_cast<const void*>(c.avcodec_receive_frame_fm),
                     reinterpret_cast<const void*>(c.avcodec_flush_buffers_fm),
                     reinterpret_cast<const void*>(c.avcodec_free_context_fm),
                     reinterpret_cast<const void*>(c.av_packet_free_fm),
                     reinterpret_cast<const void*>(u.av_frame_alloc_fm),
                     reinterpret_cast<const void*>(u.av_frame_unref_fm),
                     reinterpret_cast<const void*>(u.av_frame_free_fm),
                     reinterpret_cast<const void*>(u.av_buffer_ref_fm),
                     reinterpret_cast<const void*>(u.av_buffer_unref_fm),
                     reinterpret_cast<const void*>(u.av_hwdevice_ctx_create_fm)});
}

// Hardware frames stay in the device: the decoder always asks for them.
AVPixelFormat vaapiFormat(AVCodecContext*, const AVPixelFormat*) { return AV_PIX_FMT_VAAPI; }

}  // namespace

TVideoDecoder::TVideoDecoder(TPlayerCtrlParam& ctrl) : CtrlParam_tm(ctrl) {}

TVideoDecoder::~TVideoDecoder() { Close(); }

bool TVideoDecoder::Open(TAVF_Reader* reader) {
    std::lock_guard lock(CS_tm);
    if (CodecContext_prm || Reader_tm || !reader || !reader->Opened_b8p() || !reader->Video_Streams_prp() ||
        !reader->Video_Decoder_prp() || !decoderBound())
        return false;
    if (!openCodec(reader))
        return false;
    // Set before the callback is registered, because onSeek dereferences Reader_tm. It is also set
    // only after the codec opened, so a failed Open can be tried again.
    Reader_tm = reader;
    reader->SetOnDoSeeking_ToVideoDecoder([this] { onSeek(); });
    CtrlParam_tm.PicWidth_n32m = CodecContext_prm->width;
    CtrlParam_tm.PicHeight_n32m = CodecContext_prm->height;
    return true;
}

// Works on a local context and stores it in CodecContext_prm only at the end; each failure path
// frees what was made so far, leaving the decoder as closed as before.
bool TVideoDecoder::openCodec(TAVF_Reader* reader) {
    const auto& c = ff().avCodec;
    const AVCodec* codec = reader->Video_Decoder_prp();
    AVCodecContext* context = c.avcodec_alloc_context3_fm(codec);
    if (!context)
        return false;
    if (c.avcodec_parameters_to_context_fm(context, reader->Video_Streams_prp()->codecpar) < 0) {
        c.avcodec_free_context_fm(&context);
        return false;
    }
    if (CtrlParam_tm.HW_Decode_b8m) {
        // Checked before the device is created, so a refused codec has no device to give back.
        if (codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_HEVC) {
            decoderLog().warn("video decoder: hardware decoding takes H.264 and HEVC only, not %s", codec->name);
            c.avcodec_free_context_fm(&context);
            return false;
        }
        if (const int rc = ff().avUtil.av_hwdevice_ctx_create_fm(&hwDevice_, AV_HWDEVICE_TYPE_VAAPI, nullptr,
                                                                 nullptr, 0);
            rc < 0) {
            decoderLog().warn("video decoder: no VAAPI device for hardware decoding: %s", ffmpegError(rc).c_str());
            hwDevice_ = nullptr;
            c.avcodec_free_context_fm(&context);
            return false;
        }
        context->get_format = vaapiFormat;
        // The context gets a reference of its own. Freeing the context drops that one, while
        // hwDevice_ has to be released separately, here on failure or in Close.
        context->hw_device_ctx = ff().avUtil.av_buffer_ref_fm(hwDevice_);
        context->thread_count = 1;
    } else {
        context->thread_count = 0;  // the library's choice
    }
    if (const int rc = c.avcodec_open2_fm(context, codec, nullptr); rc < 0) {
        decoderLog().warn("video decoder: %s does not open: %s", codec->name, ffmpegError(rc).c_str());
        c.avcodec_free_context_fm(&context);
        if (hwDevice_)
            ff().avUtil.av_buffer_unref_fm(&hwDevice_);
        return false;
    }
    CodecContext_prm = context;
    return true;
}

bool TVideoDecoder::Start() {
    std::lock_guard lock(CS_tm);
    if (!CodecContext_prm || Started_b8m)
        return false;
    // The codec may hold back as many pictures as its reorder depth, so the pool grows with it: a
    // depth of 2 gives 5 holders, a depth of 0 gives 3. A negative depth counts as 0.
    const int32_t depth = std::max(CodecContext_prm->max_b_frames, CodecContext_prm->has_b_frames);
    const size_t count = static_cast<size_t>(std::max(depth, 0) + kExtraHolders);
    {
        std::lock_guard frames(CS_Frame_tm);
        // Holders lent to the renderer before a Stop come back through
        // Free_Frame, so the pool is made once per open.
        if (holders_.empty()) {
            while (holders_.size() < count) {
                holders_.push_back(std::make_unique<TFrameInfo>());
                if (!holders_.back()->Frame_prm)
                    return false;
                List_IdleFrames_tm.push_back(holders_.back().get());
            }
        }
        returnAllLocked();
    }
    // The decode thread uses these fields without a lock, so they are reset before it starts.
    drainSent_ = false;
    drained_ = false;
    showFromMs_ = -1;
    Started_b8m = true;
    CtrlParam_tm.VideoDecoding_b8m = true;
    Thread_Decode_tm.Start("video decoder", [this] { decodePass(); });
    return true;
}

void TVideoDecoder::Stop() {
    std::lock_guard lock(CS_tm);
    Started_b8m = false;
    Pausing_b8m = false;
    CtrlParam_tm.VideoDecoding_b8m = false;
    // Must come before the clean-up below, since a running pass uses pending_ and the codec
    // without a lock. CS_Frame_tm is not held yet, because that pass may still need it to finish.
    Thread_Decode_tm.Terminate();
    {
        std::lock_guard frames(CS_Frame_tm);
        returnAllLocked();
    }
    TAVF_Reader::Free_Packet(pending_);
    // A codec that was told of the end takes no more packets until it is flushed; without this a
    // later Start would decode nothing.
    if (CodecContext_prm)
        ff().avCodec.avcodec_flush_buffers_fm(CodecContext_prm);
    drainSent_ = false;
}

void TVideoDecoder::Close() {
    std::lock_guard lock(CS_tm);
    // Stop locks CS_tm again while it is held here, so the mutex has to be a recursive one.
    Stop();
    if (CodecContext_prm)
        ff().avCodec.avcodec_free_context_fm(&CodecContext_prm);  // closes and drops its device reference
    CodecContext_prm = nullptr;
    if (hwDevice_)
        ff().avUtil.av_buffer_unref_fm(&hwDevice_);
    {
        std::lock_guard frames(CS_Frame_tm);
        // The lists hold plain pointers into holders_, which owns the frames, so they are emptied
        // first. Frames still lent out are destroyed as well; a pointer from TakeFirst_Frame must
        // not be used after Close.
        List_IdleFrames_tm.clear();
        List_VideoFrames_tm.clear();
        CurrentFrame_tm = nullptr;
        holders_.clear();
    }
    if (Reader_tm)
        Reader_tm->SetOnDoSeeking_ToVideoDecoder(nullptr);
    Reader_tm = nullptr;
    CtrlParam_tm.PicWidth_n32m = 0;
    CtrlParam_tm.PicHeight_n32m = 0;
}

// Lends the oldest decoded picture, or returns null at once when there is none. The holder is
// missing from the pool until Free_Frame gets it back, so a caller that keeps frames brings
// decoding to a halt.
TFrameInfo* TVideoDecoder::TakeFirst_Frame() {
    std::lock_guard lock(CS_Frame_tm);
    if (List_VideoFrames_tm.empty())
        return nullptr;
    TFrameInfo* first = List_VideoFrames_tm.front();
    List_VideoFrames_tm.pop_front();
    first->Used_b8m = true;
    first->Valid_b8m = false;
    return first;
}

void TVideoDecoder::Free_Frame(TFrameInfo* frame) {
    if (!frame)
        return;
    std::lock_guard lock(CS_Frame_tm);
    // Compares addresses only, so a pointer that is not from the current pool is ignored without
    // being read.
    const bool ours = std::any_of(holders_.begin(), holders_.end(), [&](const auto& h) { return h.get() == frame; });
    if (!ours)
        return;
    frame->Unref();
    frame->Used_b8m = frame->Valid_b8m = false;
    // Giving a frame back twice must not list it twice, or two pictures would later be decoded
    // into the same holder.
    if (std::find(List_IdleFrames_tm.begin(), List_IdleFrames_tm.end(), frame) == List_IdleFrames_tm.end())
        List_IdleFrames_tm.push_back(frame);
}

int32_t TVideoDecoder::PoolSize_n32p() const {
    std::lock_guard lock(CS_Frame_tm);
    return static_cast<int32_t>(holders_.size());
}

// Idle and decoded holders together can be fewer than the pool: with 5 holders, one being filled
// and one lent to the renderer, they add up to 3.
int32_t TVideoDecoder::IdleCount_n32p() const {
    std::lock_guard lock(CS_Frame_tm);
    return static_cast<int32_t>(List_IdleFrames_tm.size());
}

int32_t TVideoDecoder::DecodedCount_n32p() const {
    std::lock_guard lock(CS_Frame_tm);
    return static_cast<int32_t>(List_VideoFrames_tm.size());
}

// Holders lent to the renderer stay lent; it gives them back.
void TVideoDecoder::returnAllLocked() {
    auto toIdle = [&](TFrameInfo* frame) {
        frame->Unref();
        frame->Used_b8m = frame->Valid_b8m = false;
        List_IdleFrames_tm.push_back(frame);
    };
    for (TFrameInfo* frame : List_VideoFrames_tm)
        toIdle(frame);
    List_VideoFrames_tm.clear();
    // decodePass works on CurrentFrame_tm outside the lock, so CS_Frame_tm alone is not enough
    // here: the callers first make sure that the thread is not running or has acknowledged a seek.
    if (CurrentFrame_tm)
        toIdle(CurrentFrame_tm);
    CurrentFrame_tm = nullptr;
}

TFrameInfo* TVideoDecoder::takeIdle() {
    std::lock_guard lock(CS_Frame_tm);
    if (List_IdleFrames_tm.empty())
        return nullptr;
    TFrameInfo* frame = List_IdleFrames_tm.front();
    List_IdleFrames_tm.pop_front();
    frame->Used_b8m = true;
    return frame;
}

void TVideoDecoder::decodePass() {
    TAVF_Reader& reader = *Reader_tm;
    // Comes first in the pass, while no codec call is under way, because onSeek flushes the codec
    // as soon as it has the acknowledgement.
    if (seekAck_.Acknowledge(reader) || !reader.CanDecode_b8p())
        return;
    // Paused, drained or every holder full: a rest is nothing to the
    // pictures ahead, which last far longer.
    if (CtrlParam_tm.Paused_b8m) {
        // Set by the decode thread itself, so whoever waits for it knows that the pass before the
        // pause has ended. A holder may stay in CurrentFrame_tm meanwhile.
        Pausing_b8m = true;
        Thread_Decode_tm.Rest();
        return;
    }
    Pausing_b8m = false;
    // At most about a second of pictures is kept ahead. Usually the pool runs out first; at 2
    // frames a second, though, decoding rests at 2 pictures even with 5 holders. After the end it
    // rests until a seek or a new Start clears drained_.
    if (DecodedCount_n32p() >= reader.FrameRate_n32p() || drained_) {
        Thread_Decode_tm.Rest();
        return;
    }
    // A holder that got no picture in the last pass is still here and is used again.
    if (!CurrentFrame_tm && !(CurrentFrame_tm = takeIdle())) {
        Thread_Decode_tm.Rest();
        return;
    }
    // What the codec holds comes out before more goes in; one packet a pass.
    bool sent = false;
    // Typical pass: no picture yet, one packet sent, one picture received, the next holder taken,
    // no further picture, return. It also ends when no idle holder is left.
    while (CurrentFrame_tm) {
        if (receiveInto(*CurrentFrame_tm)) {
            std::lock_guard lock(CS_Frame_tm);
            CurrentFrame_tm->Used_b8m = false;
            CurrentFrame_tm->Valid_b8m = true;
            List_VideoFrames_tm.push_back(CurrentFrame_tm);
            CurrentFrame_tm = nullptr;
            // Done inline because takeIdle would lock CS_Frame_tm again.
            if (!List_IdleFrames_tm.empty()) {
                CurrentFrame_tm = List_IdleFrames_tm.front();
                List_IdleFrames_tm.pop_front();
                CurrentFrame_tm->Used_b8m = true;
            }
            continue;
        }
        if (drained_ || sent || !sendNextPacket())
            return;
        sent = true;
    }
}

bool TVideoDecoder::receiveInto(TFrameInfo& holder) {
    const auto& c = ff().avCodec;
    for (;;) {
        const int rc = c.avcodec_receive_frame_fm(CodecContext_prm, holder.Frame_prm);
        if (rc == AVERROR_EOF) {
            // The end waits for this: the pictures the codec kept for reordering are out.
            drained_ = true;
            return false;
        }
        if (rc < 0) {
            if (rc != AVERROR(EAGAIN))
                decoderLog().warnEvery(std::chrono::seconds(5), "video decoder: no picture: %s",
                                       ffmpegError(rc).c_str());
            return false;
        }
        const AVFrame* frame = holder.Frame_prm;
        // Some streams carry no pts on a picture; the codec's own estimate then stands in. If that
        // is missing too, the picture is not held back by a seek and gets time 0.
        const int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
        // A seek shows nothing from before its target: those pictures only
        // lead the decoder from the key frame to it.
        if (showFromMs_ >= 0 && pts != AV_NOPTS_VALUE && pts < showFromMs_) {
            // The same holder is filled again, so skipped pictures cost nothing from the pool.
            // After a seek to 3300 with a key frame at 3000 and 40 ms pictures, 3280 is skipped
            // and 3320 is the first one out.
            ff().avUtil.av_frame_unref_fm(holder.Frame_prm);
            continue;
        }
        // The limit ends with the first picture let through; later ones are not compared with the
        // target.
        showFromMs_ = -1;
        holder.Pts_n64m = pts == AV_NOPTS_VALUE ? 0 : pts;
        return true;
    }
}

// False when there was nothing to send (or the codec refused it).
bool TVideoDecoder::sendNextPacket() {
    const auto& c = ff().avCodec;
    if (!pending_)
        pending_ = Reader_tm->TakeFirst_VideoPacket();
    if (!pending_) {
        if (!Reader_tm->ReadCompleted_b8p() || drainSent_)
            return false;
        // The null packet makes the codec hand out the pictures it still holds, and after them
        // receiveInto sees the end. It is sent once per run or seek.
        drainSent_ = true;
        c.avcodec_send_packet_fm(CodecContext_prm, nullptr);
        return true;
    }
    const int rc = c.avcodec_send_packet_fm(CodecContext_prm, pending_);
    if (rc == AVERROR(EAGAIN))
        return false;  // kept for the next pass
    // The codec keeps its own reference to the data, so ours can go. A refused packet is dropped
    // as well, otherwise it would be sent again in every pass. pending_ has to be null afterwards
    // for the next packet to be taken.
    TAVF_Reader::Free_Packet(pending_);
    if (rc < 0) {
        decoderLog().warnEvery(std::chrono::seconds(5), "video decoder: packet refused: %s", ffmpegError(rc).c_str());
        return false;
    }
    return true;
}

void TVideoDecoder::onSeek() {
    if (!seekAck_.Wait(*Reader_tm, Thread_Decode_tm)) {
        decoderLog().error("video decoder: its thread did not acknowledge a seek within %lld ms; frames kept",
                           static_cast<long long>(TSeekAck::kWaitLimit.count()));
        // Without the acknowledgement the thread may be inside the codec, so neither the codec nor
        // the frames are touched.
        return;
    }
    {
        std::lock_guard frames(CS_Frame_tm);
        returnAllLocked();
    }
    TAVF_Reader::Free_Packet(pending_);
    if (CodecContext_prm)
        ff().avCodec.avcodec_flush_buffers_fm(CodecContext_prm);
    // A seek after the end has to wake decoding again and let the end be reached a second time, so
    // both flags are cleared.
    drainSent_ = false;
    drained_ = false;
    showFromMs_ = Reader_tm->SeekTarget_n64p();
    CtrlParam_tm.Current_pts_Video_n64m = 0;
}

}  // namespace mediaengine
