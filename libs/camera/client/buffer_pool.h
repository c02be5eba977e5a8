#pragma once
// The client's pool of 1024-byte send buffers: a command waits (1 ms at a
// time) until one is free.
#include <array>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace camclient {

class BufferPool {
public:
    static constexpr size_t kBufferBytes = 1024;
    static constexpr size_t kBuffers = 16;

    class Buffer {
    public:
        Buffer(BufferPool& pool, size_t index) : pool_(pool), index_(index) {}
        ~Buffer() { pool_.giveBack(index_); }
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        uint8_t* data() { return pool_.buffers_[index_].data(); }

    private:
        BufferPool& pool_;
        size_t index_;
    };

    static BufferPool& instance() {
        static BufferPool pool;
        return pool;
    }

    Buffer take() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                for (size_t i = 0; i < kBuffers; ++i)
                    if (!used_[i]) {
                        used_[i] = true;
                        return Buffer(*this, i);
                    }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    void giveBack(size_t index) {
        std::lock_guard lock(mutex_);
        used_[index] = false;
    }

    std::mutex mutex_;
    std::array<bool, kBuffers> used_{};
    std::array<std::array<uint8_t, kBufferBytes>, kBuffers> buffers_{};
};

}  // namespace camclient
