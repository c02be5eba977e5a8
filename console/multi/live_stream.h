#pragma once
// The receiving side of the consoles' live pictures: the wall preview of the
// multi-host console, the visual editor's picture and the touch console's
// picture all read the same encoded frames from a control server. What
// differs between them is a row of parameters; the buffer, the frame queue
// and the pixel conversion are one piece of code.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QImage>

#include "common/media/encoded_frame_head.h"

namespace console {

enum class EAckMoment : uint8_t {
    OnReceipt,  // as soon as the frame is wholly held
    WhenTaken,  // when the player takes it from the queue, before decoding
};

// Well above the server's own send time-out and the gap between its pictures.
inline constexpr std::chrono::milliseconds kLiveStreamStallTimeout{10000};

struct RLiveStreamRow {
    size_t QueueBound_n;  // frames waiting at most
    bool AckKeyOnly_b8;   // only key frames are acknowledged
    EAckMoment AckMoment_e;
    std::chrono::milliseconds AckTimeout;  // each of the two tries
    uint16_t Sender_e16;                   // the acknowledgement's sender
    uint32_t BufferBytes_u32;              // the receive buffer
    // A head whose size is below the head's own closes the connection; else
    // it is taken as a false magic and skipped by one byte.
    bool SmallSizeCloses_b8;
    // A server sends its pictures all the time; a connection that brought
    // nothing for this long is stalled and closed, so that it is opened anew.
    std::chrono::milliseconds StallTimeout = kLiveStreamStallTimeout;
};

inline constexpr uint32_t kMiB = 1024 * 1024;
inline constexpr RLiveStreamRow kWallPreviewMain{6, false, EAckMoment::OnReceipt, std::chrono::milliseconds(2000),
                                                 30019, 4 * kMiB, true};
inline constexpr RLiveStreamRow kWallPreviewSub{6, false, EAckMoment::OnReceipt, std::chrono::milliseconds(2000),
                                                30019, 2 * kMiB, true};
inline constexpr RLiveStreamRow kVisualEditorPicture{3, true, EAckMoment::OnReceipt,
                                                     std::chrono::milliseconds(4000), 30015, 2 * kMiB, false};
inline constexpr RLiveStreamRow kTouchPicture{6, true, EAckMoment::WhenTaken, std::chrono::milliseconds(2000), 30015,
                                              2 * kMiB, false};

inline constexpr uint16_t kControlServerReceiver = 30014;
inline constexpr uint16_t kSubTypePreviewStart = 801;
inline constexpr uint16_t kSubTypeFrameAck = 6001;
inline constexpr size_t kPreviewStartSize = 32;

// The 24-byte acknowledgement of one frame.
std::vector<uint8_t> frameAck(const RLiveStreamRow& row);
// The 32-byte request that opens a preview connection (0 main, 1 sub).
std::vector<uint8_t> previewStart(int16_t stream, uint64_t loginId);

// One whole frame as it came (head and encoded bytes), owned by the queue and
// then by the thread that took it.
struct RLiveFrame {
    csrv::REncodedFrameHead Head_r;
    std::vector<uint8_t> Wire;  // Size bytes, the head included

    bool key() const { return Head_r.FrameType_u8 == csrv::kFrameTypeKey; }
    std::span<const uint8_t> data() const {
        return std::span<const uint8_t>(Wire).subspan(csrv::kFrameHeadSize);
    }
};
using PLiveFrame = std::unique_ptr<RLiveFrame>;

bool needsAck(const RLiveStreamRow& row, const RLiveFrame& frame);

// The frames between the receiving and the playing thread. Past its bound the
// oldest goes, and every frame after it up to the next key frame, since a
// delta frame without what came before it decodes to garbage.
class TLiveFrameQueue {
public:
    explicit TLiveFrameQueue(size_t bound) : bound_(bound) {}
    void Add(PLiveFrame frame);
    PLiveFrame Pop();  // null when none can be played
    void Clear();
    size_t Size() const;
    uint64_t Dropped() const;

private:
    mutable std::mutex mutex_;  // guards all below
    const size_t bound_;
    std::deque<PLiveFrame> frames_;
    bool lost_ = true;  // a stream starts at a key frame
    uint64_t dropped_ = 0;
};

// The receive buffer of one connection and the walk over its frames.
class TLiveStreamBuffer {
public:
    explicit TLiveStreamBuffer(const RLiveStreamRow& row);

    // Where the next read goes (consumed bytes are moved down first).
    std::span<uint8_t> FreeRoom();
    void Received(size_t bytes);

    struct RPass {
        std::vector<PLiveFrame> Accepted;  // in stream order
        bool Close_b8 = false;             // an impossible size: close the connection
    };
    // Takes every frame wholly held. Frames that must wait for a key frame,
    // and skipped frames (type 52), are passed over.
    RPass Walk();
    bool Lost() const { return lost_; }
    void Reset();

private:
    const RLiveStreamRow row_;
    std::vector<uint8_t> buf_;
    size_t size_ = 0;    // bytes held
    size_t offset_ = 0;  // of them consumed
    bool lost_ = false;  // data was skipped: only a key frame may follow
};

// YV12 into 24-bit pixels (B, G, R in memory) with integer tables, first row
// at the top. A null image for a picture of no size, missing planes, or line
// sizes shorter than its rows.
QImage yv12ToBgr888(int32_t width, int32_t height, const uint8_t* y, int32_t yLine, const uint8_t* u, int32_t uLine,
                    const uint8_t* v, int32_t vLine);

}  // namespace console
