#include "console/multi/live_stream.h"

#include <algorithm>
#include <cstring>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "players/media/presenter/yv12_picture.h"

namespace console {

std::vector<uint8_t> frameAck(const RLiveStreamRow& row) {
    auto head = ::makeHead(kMainForward, kSubTypeFrameAck, row.Sender_e16, kControlServerReceiver);
    head.Session_u16 = 0;
    return head.bytes();
}

std::vector<uint8_t> previewStart(int16_t stream, uint64_t loginId) {
    auto head = ::makeHead(kMainCommand, kSubTypePreviewStart, kWallPreviewMain.Sender_e16,
                                 kControlServerReceiver, kPreviewStartSize);
    head.Session_u16 = 0;
    head.ACK_b8 = 1;
    head.Value_n16 = stream;
    std::vector<uint8_t> out;
    common::ByteWriter w(out);
    head.writeTo(w);
    w.u64(loginId);
    return out;
}

bool needsAck(const RLiveStreamRow& row, const RLiveFrame& frame) { return !row.AckKeyOnly_b8 || frame.key(); }

void TLiveFrameQueue::Add(PLiveFrame frame) {
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
    if (frames_.size() > bound_) {
        frames_.pop_front();
        ++dropped_;
        lost_ = true;
    }
}

PLiveFrame TLiveFrameQueue::Pop() {
    std::lock_guard lock(mutex_);
    while (!frames_.empty()) {
        PLiveFrame frame = std::move(frames_.front());
        frames_.pop_front();
        if (lost_ && !frame->key()) {
            ++dropped_;
            continue;
        }
        lost_ = false;
        return frame;
    }
    return nullptr;
}

void TLiveFrameQueue::Clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
}

size_t TLiveFrameQueue::Size() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
}

uint64_t TLiveFrameQueue::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

TLiveStreamBuffer::TLiveStreamBuffer(const RLiveStreamRow& row) : row_(row), buf_(row.BufferBytes_u32) {}

std::span<uint8_t> TLiveStreamBuffer::FreeRoom() {
    if (offset_ > 0) {
        std::memmove(buf_.data(), buf_.data() + offset_, size_ - offset_);
        size_ -= offset_;
        offset_ = 0;
    }
    return std::span<uint8_t>(buf_).subspan(size_);
}

void TLiveStreamBuffer::Received(size_t bytes) { size_ = std::min(buf_.size(), size_ + bytes); }

void TLiveStreamBuffer::Reset() {
    size_ = 0;
    offset_ = 0;
    lost_ = false;
}

TLiveStreamBuffer::RPass TLiveStreamBuffer::Walk() {
    RPass pass;
    while (size_ - offset_ >= csrv::kFrameHeadSize) {
        const auto held = std::span<const uint8_t>(buf_).subspan(offset_, size_ - offset_);
        common::ByteReader r(held);
        if (r.u32() != csrv::kFrameHeadMagic) {
            ++offset_;
            lost_ = true;
            continue;
        }
        csrv::REncodedFrameHead head;
        head.FrameType_u8 = r.u8();
        head.Count_u8 = r.u8();
        head.EncodeKind_u8 = r.u8();
        head.Spare_u8 = r.u8();
        head.PicWidth_u16 = r.u16();
        head.PicHeight_u16 = r.u16();
        head.Size_n32 = r.i32();
        if (head.Size_n32 < static_cast<int32_t>(csrv::kFrameHeadSize) && !row_.SmallSizeCloses_b8 &&
            head.Size_n32 >= 0) {
            ++offset_;
            lost_ = true;
            continue;
        }
        if (head.Size_n32 < static_cast<int32_t>(csrv::kFrameHeadSize) ||
            static_cast<uint64_t>(head.Size_n32) >= buf_.size()) {
            pass.Close_b8 = true;
            return pass;
        }
        const auto size = static_cast<size_t>(head.Size_n32);
        if (held.size() < size) break;
        const bool key = head.FrameType_u8 == csrv::kFrameTypeKey;
        if (head.FrameType_u8 != csrv::kFrameTypeSkipped && (!lost_ || key)) {
            lost_ = false;
            auto frame = std::make_unique<RLiveFrame>();
            frame->Head_r = head;
            frame->Wire.assign(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(size));
            pass.Accepted.push_back(std::move(frame));
        }
        offset_ += size;
    }
    return pass;
}

namespace {

// The four terms of the conversion, one entry per sample value.
struct RYV12Tables {
    int32_t RV[256], GU[256], GV[256], BU[256];
    RYV12Tables() {
        // Floor division by 256 of a possibly negative product.
        auto floor256 = [](int32_t n) { return n >= 0 ? n / 256 : -((-n + 255) / 256); };
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t c = i - 128;
            RV[i] = floor256(359 * c);
            GU[i] = floor256(88 * c);
            GV[i] = floor256(183 * c);
            BU[i] = floor256(454 * c);
        }
    }
};

const RYV12Tables& tables() {
    static const RYV12Tables instance;
    return instance;
}

uint8_t clamp255(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

QImage yv12ToBgr888(int32_t width, int32_t height, const uint8_t* y, int32_t yLine, const uint8_t* u, int32_t uLine,
                    const uint8_t* v, int32_t vLine) {
    presenter::TYV12Picture picture{width, height, y, yLine, v, vLine, u, uLine};
    if (!presenter::usable(picture)) return {};
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull()) return {};
    const RYV12Tables& t = tables();
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* ys = y + static_cast<ptrdiff_t>(row) * yLine;
        const uint8_t* us = u + static_cast<ptrdiff_t>(row / 2) * uLine;
        const uint8_t* vs = v + static_cast<ptrdiff_t>(row / 2) * vLine;
        uint8_t* out = image.scanLine(row);
        for (int32_t col = 0; col < width; ++col) {
            const int32_t luma = ys[col];
            const uint8_t cu = us[col / 2];
            const uint8_t cv = vs[col / 2];
            out[3 * col + 0] = clamp255(luma + t.BU[cu]);
            out[3 * col + 1] = clamp255(luma - t.GU[cu] - t.GV[cv]);
            out[3 * col + 2] = clamp255(luma + t.RV[cv]);
        }
    }
    return image;
}

}  // namespace console
