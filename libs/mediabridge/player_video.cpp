// The video decode thread: turns video packets into pictures in free slots.
#include <chrono>
#include <thread>

#include "libs/mediabridge/player.h"
#include "libs/mediabridge/player_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediabridge {

void Player::decodeLoop() {
    while (!quit_) {
        {
            std::lock_guard codec(videoCodecMutex_);
            if (FrameSlot* slot = freeSlot()) decodeIntoSlot(*slot);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Player::FrameSlot* Player::freeSlot() {
    std::lock_guard lock(slotsMutex_);
    for (FrameSlot& slot : slots_)
        if (!slot.ready && slot.frame) return &slot;
    return nullptr;
}

// One step: a picture the decoder holds goes into the slot; when it holds
// none, the next packet is sent (at the end, the drain request, so the
// decoder gives up the pictures it keeps for reordering).
bool Player::decodeIntoSlot(FrameSlot& slot) {
    if (videoFinished_) return false;
    int rc = avcodec_receive_frame(videoCodec_, slot.frame);
    if (rc == AVERROR_EOF) {
        videoFinished_ = true;
        return false;
    }
    if (rc == 0) {
        const AVFrame* frame = slot.frame;
        // The stamp carried through reordering; the decoder's guess only without one.
        int64_t stamp = frame->pts;
        if (stamp == AV_NOPTS_VALUE) stamp = frame->best_effort_timestamp;
        const AVRational base = format_->streams[videoStream_]->time_base;
        const int64_t timeMs = stamp == AV_NOPTS_VALUE ? 0 : av_rescale_q(stamp, base, AVRational{1, 1000});
        if (dropBeforeMs_ >= 0) {
            if (timeMs < dropBeforeMs_) {
                av_frame_unref(slot.frame);
                return true;
            }
            dropBeforeMs_ = -1;
        }
        std::lock_guard lock(slotsMutex_);
        slot.timeMs = timeMs;
        slot.ready = true;
        return true;
    }
    AVPacket* packet = videoQueue_.pop();
    if (!packet) {
        if (!endOfStream_ || decoderFlushed_) return false;
        decoderFlushed_ = true;
        avcodec_send_packet(videoCodec_, nullptr);
        return true;
    }
    rc = avcodec_send_packet(videoCodec_, packet);
    av_packet_free(&packet);
    if (rc < 0) playerLog().warnEvery(std::chrono::seconds(5), "video packet refused: %s", ffmpegErrorText(rc).c_str());
    return true;
}

void Player::clearSlots() {
    std::lock_guard lock(slotsMutex_);
    for (FrameSlot& slot : slots_) {
        av_frame_unref(slot.frame);
        slot.ready = false;
    }
}

}  // namespace mediabridge
