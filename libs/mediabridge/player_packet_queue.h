#pragma once
// Demuxed packets on their way from the reader to a decoder.
#include <cstddef>
#include <deque>
#include <mutex>

extern "C" {
#include <libavcodec/packet.h>
}

namespace mediabridge {

class PlayerPacketQueue {
public:
    PlayerPacketQueue() = default;
    PlayerPacketQueue(const PlayerPacketQueue&) = delete;
    PlayerPacketQueue& operator=(const PlayerPacketQueue&) = delete;
    ~PlayerPacketQueue() { clear(); }

    // Takes the packet's references; the packet itself is left blank.
    bool push(AVPacket* packet) {
        AVPacket* held = av_packet_alloc();
        if (!held) return false;
        av_packet_move_ref(held, packet);
        std::lock_guard lock(mutex_);
        packets_.push_back(held);
        return true;
    }

    // The oldest packet (the caller frees it with av_packet_free), or null.
    AVPacket* pop() {
        std::lock_guard lock(mutex_);
        if (packets_.empty()) return nullptr;
        AVPacket* packet = packets_.front();
        packets_.pop_front();
        return packet;
    }

    size_t size() const {
        std::lock_guard lock(mutex_);
        return packets_.size();
    }

    void clear() {
        std::lock_guard lock(mutex_);
        for (AVPacket*& packet : packets_) av_packet_free(&packet);
        packets_.clear();
    }

private:
    mutable std::mutex mutex_;  // guards packets_
    std::deque<AVPacket*> packets_;
};

}  // namespace mediabridge
