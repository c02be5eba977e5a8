#pragma once
// Decoded samples waiting for SDL's pull. Decoded frames rarely match the
// device's buffer length, so the rest of a frame waits here for the next pull.
// Storage grows in blocks and a write moves the unread bytes to the front,
// which keeps the store small without a wrap-around.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace mediashared {

class PlayerPcmRing {
public:
    static constexpr size_t kBlockBytes = 10240;

    void write(const uint8_t* data, size_t bytes) {
        std::lock_guard lock(mutex_);
        compact();
        const size_t needed = write_ + bytes;
        if (needed > store_.size()) store_.resize((needed + kBlockBytes - 1) / kBlockBytes * kBlockBytes);
        if (bytes > 0) std::memcpy(store_.data() + write_, data, bytes);
        write_ += bytes;
    }

    // Up to `bytes` unread bytes, copied into out; returns how many.
    size_t read(uint8_t* out, size_t bytes) {
        std::lock_guard lock(mutex_);
        const size_t count = std::min(bytes, write_ - read_);
        if (count > 0) std::memcpy(out, store_.data() + read_, count);
        read_ += count;
        return count;
    }

    size_t unread() const {
        std::lock_guard lock(mutex_);
        return write_ - read_;
    }

    size_t capacity() const {
        std::lock_guard lock(mutex_);
        return store_.size();
    }

    void clear() {
        std::lock_guard lock(mutex_);
        read_ = write_ = 0;
    }

private:
    void compact() {
        if (read_ == 0) return;
        std::memmove(store_.data(), store_.data() + read_, write_ - read_);
        write_ -= read_;
        read_ = 0;
    }

    mutable std::mutex mutex_;  // guards store_, read_ and write_
    std::vector<uint8_t> store_;
    size_t read_ = 0;
    size_t write_ = 0;
};

}  // namespace mediashared
