#include "sharing/protocol/frame_splitter.h"

#include <algorithm>
#include <cstring>

namespace sharing {

size_t frameBufferSize(int width, int height) {
    constexpr size_t MiB = 1024 * 1024;
    if (width > 1024 || height > 1024) return 4 * MiB;
    if (width > 704 || height > 704) return 2 * MiB;
    return MiB;
}

TFrameSplitter::TFrameSplitter(size_t capacity) : buffer_(std::max(capacity, csrv::kFrameHeadSize)) {}

void TFrameSplitter::compact() {
    if (begin_ == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
}

std::span<uint8_t> TFrameSplitter::idle() {
    compact();
    return std::span(buffer_).subspan(end_);
}

void TFrameSplitter::added(size_t n) { end_ += std::min(n, buffer_.size() - end_); }

size_t TFrameSplitter::append(std::span<const uint8_t> data) {
    const auto space = idle();
    const size_t n = std::min(space.size(), data.size());
    std::memcpy(space.data(), data.data(), n);
    end_ += n;
    return n;
}

void TFrameSplitter::split(const FrameHandler& handler) {
    const std::span<const uint8_t> all(buffer_);
    while (end_ - begin_ >= csrv::kFrameHeadSize) {
        const auto held = all.subspan(begin_, end_ - begin_);
        const auto head = csrv::REncodedFrameHead::read(held);
        // A size below the head or beyond the buffer can never complete: a
        // false magic, dropped like any other byte before the next head.
        if (!head || static_cast<size_t>(head->Size_n32) > buffer_.size()) {
            ++begin_;
            continue;
        }
        const auto size = static_cast<size_t>(head->Size_n32);
        if (held.size() < size) break;
        begin_ += size;
        if (head->FrameType_u8 != csrv::kFrameTypeSkipped) handler(*head, held.first(size));
    }
    if (begin_ == end_) begin_ = end_ = 0;
}

}  // namespace sharing
