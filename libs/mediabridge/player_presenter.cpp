// The presenter thread: hands each picture to the frame callback at its time
// and reports the end of the stream.
#include <chrono>
#include <thread>

#include "libs/mediabridge/player.h"
#include "libs/mediabridge/player_log.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace mediabridge {

void Player::presenterLoop() {
    while (!quit_) {
        if (!paused_) {
            std::lock_guard lock(presentMutex_);
            FrameSlot* slot = earliestReadySlot();
            if (slot && dueNow(slot->timeMs))
                present(*slot);
            else if (!slot)
                reportEndOnce();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Player::FrameSlot* Player::earliestReadySlot() {
    std::lock_guard lock(slotsMutex_);
    FrameSlot* earliest = nullptr;
    for (FrameSlot& slot : slots_)
        if (slot.ready && (!earliest || slot.timeMs < earliest->timeMs)) earliest = &slot;
    return earliest;
}

// At speed 1 the sound sets the pace once it runs; before it runs, after it
// ran out and at other speeds, the frame interval does.
bool Player::dueNow(int64_t pictureMs) const {
    if (audioDevice_ != 0 && speed_ == 1.0f && !audioDrained_) {
        const int64_t clock = audioClockMs_;
        if (clock > 0) return clock > pictureMs - 5;
    }
    const int64_t last = lastPresentMs_;
    return last < 0 || nowMs() - last >= frameIntervalMs_;
}

void Player::present(FrameSlot& slot) {
    if (!audioStarted_.exchange(true) && !paused_) pauseAudioDevice(false);
    lastPresentMs_ = nowMs();
    deliver(slot.frame, slot.timeMs);
    positionMs_ = slot.timeMs;
    std::lock_guard lock(slotsMutex_);
    av_frame_unref(slot.frame);
    slot.ready = false;
}

void Player::deliver(AVFrame* frame, int64_t timeMs) {
    const auto callback = frameCallback_.load();
    if (!callback) return;
    AVFrame* out = frame;
    {
        // Made once while playing and freed only after this thread ended, so
        // the callback below runs without the lock.
        std::lock_guard lock(converterMutex_);
        if (converter_ && frame->format == videoFormat_ && frame->width == converted_->width &&
            frame->height == converted_->height) {
            sws_scale(converter_, frame->data, frame->linesize, 0, frame->height, converted_->data,
                      converted_->linesize);
            out = converted_;
        }
    }
    int32_t lineSizes[AV_NUM_DATA_POINTERS];
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) lineSizes[i] = out->linesize[i];
    callback(handle_, out->data, lineSizes, out->width, out->height, out->format, timeMs, userData_);
}

// Only once every packet is decoded and every picture shown.
void Player::reportEndOnce() {
    if (!endOfStream_ || seeking_ || endReported_) return;
    if (videoQueue_.size() > 0 || audioQueue_.size() > 0 || !videoFinished_) return;
    if (endReported_.exchange(true)) return;
    if (auto callback = statusCallback_.load()) callback(handle_, kStatusEnd, userData_);
}

}  // namespace mediabridge
