#pragma once
// Cuts the byte stream of a share data connection into frames. The stream is
// resynchronised one byte at a time: anything that is not a frame head whose
// size fits the buffer is dropped byte by byte until the next magic.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "common/media/encoded_frame_head.h"

namespace sharing {

// The frame buffer a stream of that picture size gets: 4 MiB when a side
// exceeds 1024, 2 MiB when one exceeds 704, else 1 MiB.
size_t frameBufferSize(int width, int height);

class TFrameSplitter {
public:
    // frame: the head and the whole frame (head and payload, Size_n32 bytes).
    using FrameHandler = std::function<void(const csrv::REncodedFrameHead&, std::span<const uint8_t> frame)>;

    explicit TFrameSplitter(size_t capacity);

    size_t capacity() const { return buffer_.size(); }
    size_t held() const { return end_ - begin_; }
    // Free space behind the held bytes, for a receive to write into; then added(n).
    std::span<uint8_t> idle();
    void added(size_t n);
    // Copies what fits; the bytes taken.
    size_t append(std::span<const uint8_t> data);
    // Hands every whole frame held to the handler, in order, skipping type 52,
    // and keeps the unfinished rest.
    void split(const FrameHandler& handler);
    void clear() { begin_ = end_ = 0; }

private:
    void compact();
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

}  // namespace sharing
