#pragma once
// The encoded wall pictures on their way to the consoles' preview streams:
// the 16-byte frame head, the queue of one picture (main or sub) and the rule
// by which a sender picks its next frame.
//
// Frames are shared: the queue and every sender that is sending one hold a
// reference, so a frame leaves memory only when the last of them lets go. A
// sender whose connection turns inactive in the middle of a send therefore
// never frees what another sender still reads.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/media/encoded_frame_head.h"

namespace csrv {

enum class EPicture : uint8_t { Main = 0, Sub = 1 };
constexpr size_t kPictureCount = 2;

// One queued frame: its id and the bytes that go on the wire (head, then data).
struct RQueuedFrame {
    int32_t Id_n32 = 0;
    bool Key_b8 = false;
    std::vector<uint8_t> Wire;
};
using SharedFrame = std::shared_ptr<const RQueuedFrame>;

// What the frame choice needs of a queued frame.
struct FrameMark {
    int32_t id;
    bool key;
};

struct FrameChoice {
    std::optional<size_t> index;  // into the queue, oldest first
    bool lost;                    // the sender must wait for a key frame
};

// A sender this many frames behind (or more) skips to the next key frame.
constexpr size_t kFramesBehindToSkip = 6;

// Frames beyond this many are dropped oldest first whatever the senders did:
// a sender that far behind skips to a key frame anyway, and a preview whose
// encoder never sends a key frame must not grow the queue without end.
constexpr size_t kMaxQueuedFrames = 64;

// The next frame after lastSent for a sender; lost as the sender has it now.
FrameChoice chooseFrame(std::span<const FrameMark> queue, int32_t lastSent, bool lost);

// The frames of one picture, oldest first, under their own lock.
class TFrameQueue {
public:
    // Fills the head (type, the picture's counter, kind, size), gives the
    // next id and appends. Empty data is refused. Returns the frame's id.
    std::optional<int32_t> Append(std::span<const uint8_t> data, bool key, uint8_t encodeKind, uint16_t width,
                                  uint16_t height);
    // The frame chooseFrame picks, with lost updated.
    SharedFrame Next(int32_t lastSent, bool& lost) const;
    // Drops the oldest frames whose id is below keepFrom (all with nullopt).
    size_t TrimBelow(std::optional<int32_t> keepFrom);
    size_t Size() const;
    int32_t LastId() const;

private:
    mutable std::mutex mutex_;  // guards frames_, counter_ and lastId_
    std::deque<SharedFrame> frames_;
    uint8_t counter_ = 0;   // the head's Count, wrapping after 255
    int32_t lastId_ = -1;
};

}  // namespace csrv
