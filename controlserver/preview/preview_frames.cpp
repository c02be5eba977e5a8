#include "controlserver/preview/preview_frames.h"

#include <limits>

#include "common/base/bytes.h"

namespace csrv {

namespace {

// A lost sender looks only at the newest frames, so it resumes close to now.
std::optional<size_t> newestKey(std::span<const FrameMark> queue) {
    const size_t look = queue.size() > 3 ? 3 : 1;
    for (size_t i = 0; i < look; ++i) {
        const size_t at = queue.size() - 1 - i;
        if (queue[at].key) return at;
    }
    return std::nullopt;
}

}  // namespace

FrameChoice chooseFrame(std::span<const FrameMark> queue, int32_t lastSent, bool lost) {
    if (queue.empty()) return {std::nullopt, lost};
    if (lost) {
        const auto key = newestKey(queue);
        return {key, !key.has_value()};
    }
    const int64_t next = static_cast<int64_t>(lastSent) + 1;
    const int64_t newest = queue.back().id;
    if (newest < next) return {std::nullopt, false};
    if (newest == next) return {queue.size() - 1, false};
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].id < next) continue;
        if (queue.size() - i < kFramesBehindToSkip) return {i, false};
        return {std::nullopt, true};
    }
    return {std::nullopt, false};
}

std::optional<int32_t> TFrameQueue::Append(std::span<const uint8_t> data, bool key, uint8_t encodeKind,
                                           uint16_t width, uint16_t height) {
    if (data.empty() || data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - kFrameHeadSize)
        return std::nullopt;
    auto frame = std::make_shared<RQueuedFrame>();
    frame->Key_b8 = key;
    frame->Wire.reserve(kFrameHeadSize + data.size());
    REncodedFrameHead head;
    head.FrameType_u8 = key ? kFrameTypeKey : kFrameTypeOther;
    head.EncodeKind_u8 = encodeKind;
    head.PicWidth_u16 = width;
    head.PicHeight_u16 = height;
    head.Size_n32 = static_cast<int32_t>(kFrameHeadSize + data.size());
    std::lock_guard lock(mutex_);
    head.Count_u8 = counter_++;
    head.writeTo(frame->Wire);
    frame->Wire.insert(frame->Wire.end(), data.begin(), data.end());
    frame->Id_n32 = ++lastId_;
    frames_.push_back(std::move(frame));
    while (frames_.size() > kMaxQueuedFrames) frames_.pop_front();
    return lastId_;
}

SharedFrame TFrameQueue::Next(int32_t lastSent, bool& lost) const {
    std::lock_guard lock(mutex_);
    std::vector<FrameMark> marks;
    marks.reserve(frames_.size());
    for (const auto& f : frames_) marks.push_back({f->Id_n32, f->Key_b8});
    const auto choice = chooseFrame(marks, lastSent, lost);
    lost = choice.lost;
    return choice.index ? frames_[*choice.index] : nullptr;
}

size_t TFrameQueue::TrimBelow(std::optional<int32_t> keepFrom) {
    std::lock_guard lock(mutex_);
    size_t dropped = 0;
    while (!frames_.empty() && (!keepFrom || frames_.front()->Id_n32 < *keepFrom)) {
        frames_.pop_front();
        ++dropped;
    }
    return dropped;
}

size_t TFrameQueue::Size() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

int32_t TFrameQueue::LastId() const {
    std::lock_guard lock(mutex_);
    return lastId_;
}

}  // namespace csrv
