#pragma once
// One remote view: a console asked for its own encoded stream of one wall
// range on a connection of its own. The range keeps its encoder, its bitmap
// and a queue of encoded frames (with their 16-byte heads) that its sending
// thread writes to the connection: first the grant the console waits for,
// then the frames. Created and closed by the wall encoder; destroyed later by
// its destroy thread, so no handler waits for a send to end.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "common/base/rect.h"
#include "controlserver/preview/desktop_encoder_record.h"
#include "controlserver/preview/desktop_encoder_stretch.h"

class TConnector_TCP;

namespace controlserver {

// What a console's 553 request asks for, checked by the console server.
struct RRangeRequest {
    uint64_t LoginID_u64 = 0;   // the login that owns the range
    uint64_t ViewerID_u64 = 0;
    common::TRect Range_r;      // desktop pixels
    TConnector_TCP* Connector_t = nullptr;
    std::vector<uint8_t> MsgHead;  // the request as it came (at least 32 bytes)
};

// The 32-byte grant: the request's first 32 bytes with sender and receiver
// swapped, Size 32, SubType 553 and the range id at 24.
std::vector<uint8_t> rangeGrant(const std::vector<uint8_t>& request, uint64_t rangeId);

class RRangeEncoderInfo {
public:
    RRangeEncoderInfo(TSDKInterface_FFMPEG_API& media, uint64_t id, RRangeRequest request, REncoderInfo encoder);
    // Stops the sending thread (waiting for a send in progress) and closes the encoder.
    ~RRangeEncoderInfo();
    RRangeEncoderInfo(const RRangeEncoderInfo&) = delete;
    RRangeEncoderInfo& operator=(const RRangeEncoderInfo&) = delete;

    // Starts the sending thread; false when the platform refused.
    bool startSending();
    // Asks the sending thread to end; it drops what is still queued.
    void requestStop();

    // Queues one frame; a queue that the connection cannot drain is emptied
    // and the range asks for a key frame, so the console resumes cleanly.
    void queueFrame(std::vector<uint8_t> frame);
    bool takeKeyFrameRequest() { return wantKey_.exchange(false); }
    // False once the connection failed or went to another peer.
    bool CanSend_b8p() const { return !sendFailed_.load() && !Closed_b8m.load(); }
    uint64_t framesSent() const { return framesSent_.load(); }

    const uint64_t ID_u64;
    const RRangeRequest Request;
    REncoderInfo Encoder;       // used by the capture thread only
    RDesktopBitmap BitMap;      // the capture thread's, sized as the encoder
    BitmapStretcher Stretcher;  // the capture thread's
    bool Stretched_b8 = false;  // the capture thread's
    uint8_t FrameCount_u8 = 0;  // the capture thread's
    std::atomic<bool> Closed_b8m{false};
    uint64_t ClosedTick_u64 = 0;  // when it was closed (guarded by the encoder's closed list)

private:
    void sendLoop();
    bool sameConnection() const;
    bool send(const std::vector<uint8_t>& bytes);

    TSDKInterface_FFMPEG_API& media_;
    const int connectionHandle_;
    const int64_t connectionSecond_;
    std::mutex mutex_;  // guards frames_ and stop_
    std::condition_variable queued_;
    std::deque<std::vector<uint8_t>> frames_;
    bool stop_ = false;
    std::atomic<bool> sendFailed_{false};
    std::atomic<bool> wantKey_{false};
    std::atomic<uint64_t> framesSent_{0};
    std::thread sender_;
};

}  // namespace controlserver
