// The reader thread: demuxes into the packet queues and carries out seeks.
#include <chrono>
#include <thread>

#include "libs/mediabridge/player.h"
#include "libs/mediabridge/player_log.h"

extern "C" {
#include <SDL2/SDL.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace mediabridge {

namespace {
// A few packets a pass keep up with high frame rates at high speeds.
constexpr int kPacketsPerPass = 8;
// Sound that stops long before the pictures would otherwise pull the rest of
// the file into memory.
constexpr size_t kMaxQueuedVideoPackets = 256;
}  // namespace

void Player::readerLoop() {
    while (!quit_) {
        startSeek();
        for (int i = 0; i < kPacketsPerPass && !quit_ && wantsPacket(); ++i) readOnePacket();
        finishSeekWhenSeen();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Reads ahead only as far as the decoders need, except while a seek looks
// for the first packets past its target.
bool Player::wantsPacket() const {
    const bool seeking = seeking_;
    if (endOfStream_ && !seeking) return false;
    if (seeking) return true;
    const size_t video = videoQueue_.size();
    if (video < queueDepth_) return true;
    return audioDevice_ != 0 && audioQueue_.size() <= 2 && video < kMaxQueuedVideoPackets;
}

void Player::readOnePacket() {
    const int rc = av_read_frame(format_, readPacket_);
    if (rc == AVERROR(EAGAIN)) return;
    if (rc < 0) {
        if (quit_) return;
        if (rc != AVERROR_EOF && !(format_->pb && format_->pb->eof_reached))
            playerLog().warn("read failed, taken as the end: %s", ffmpegErrorText(rc).c_str());
        videoSeen_ = true;
        audioSeen_ = true;
        endOfStream_ = true;
        return;
    }
    AVPacket* packet = readPacket_;
    if (packet->pts == AV_NOPTS_VALUE) packet->pts = packet->dts;
    if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
    if (packet->stream_index == videoStream_) {
        videoQueue_.push(packet);
        videoSeen_ = true;
    } else if (packet->stream_index == audioStream_ && audioDevice_ != 0) {
        audioQueue_.push(packet);
        audioSeen_ = true;
    }
    av_packet_unref(packet);
}

void Player::startSeek() {
    int64_t target = -1;
    {
        std::lock_guard lock(seekMutex_);
        std::swap(target, seekRequestMs_);
    }
    if (target < 0) return;
    seeking_ = true;
    seekTargetMs_ = target;
    endOfStream_ = false;
    pauseAudioDevice(true);
    if (const int rc = av_seek_frame(format_, -1, target * 1000, AVSEEK_FLAG_BACKWARD); rc < 0)
        playerLog().warn("seek to %lld ms failed: %s", static_cast<long long>(target), ffmpegErrorText(rc).c_str());
    {
        // The presenter lock first: the slot being handed out stays whole.
        std::lock_guard present(presentMutex_);
        std::lock_guard codec(videoCodecMutex_);
        videoQueue_.clear();
        clearSlots();
        avcodec_flush_buffers(videoCodec_);
        decoderFlushed_ = false;
        videoFinished_ = false;
        dropBeforeMs_ = target;
    }
    {
        std::lock_guard codec(audioCodecMutex_);
        audioQueue_.clear();
        if (audioCodec_) avcodec_flush_buffers(audioCodec_);
        pcm_.clear();
        audioClockMs_ = -1;
        audioDrained_ = false;
        dropAudioBeforeMs_ = target;
    }
    videoSeen_ = false;
    // Without sound no audio packet ever comes to end the seek.
    audioSeen_ = audioDevice_ == 0;
    endReported_ = false;
}

void Player::finishSeekWhenSeen() {
    if (!seeking_ || !videoSeen_ || !audioSeen_) return;
    playStartMs_ = nowMs() - seekTargetMs_;
    seeking_ = false;
    if (!paused_) pauseAudioDevice(false);
    if (auto callback = statusCallback_.load()) callback(handle_, kStatusSeekDone, userData_);
}

}  // namespace mediabridge
