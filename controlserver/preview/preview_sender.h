#pragma once
// Feeds one console's preview connection of one picture from that picture's
// frame queue: in bursts, one frame each 10 ms while frames are there, and
// ends when the connection closes, is replaced by a newer one or a send fails.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "controlserver/consoles/loginer.h"
#include "controlserver/preview/preview_frames.h"
#include "platform/log.h"

namespace csrv {

struct PreviewSenderTimings {
    uint32_t idleMs = 50;       // between bursts
    uint32_t frameGapMs = 10;   // between the frames of a burst
    uint32_t sendTimeoutMs = 4000;
};

class TThread_SendDesktopVideo {
public:
    // generation: the start of the login's preview slot this sender serves.
    TThread_SendDesktopVideo(std::shared_ptr<RLoginerInfo> login, EPicture picture, uint64_t generation,
                             std::shared_ptr<const TFrameQueue> queue, PreviewSenderTimings timings);
    // Asks the thread to stop and waits for it (at most one send time-out).
    ~TThread_SendDesktopVideo();
    TThread_SendDesktopVideo(const TThread_SendDesktopVideo&) = delete;
    TThread_SendDesktopVideo& operator=(const TThread_SendDesktopVideo&) = delete;

    void Close() { stop_ = true; }
    bool Finished() const { return finished_.load(); }
    const RLoginerInfo& Login() const { return *login_; }
    EPicture Picture() const { return picture_; }

private:
    void Execute();
    // The connection while it is still the slot's current one; empty otherwise.
    ConnectionRef currentConnection() const;
    bool burst();  // false when the connection has ended
    bool sendFrame(const ConnectionRef& to, const RQueuedFrame& frame);
    void leaveSlot();
    bool pause(uint32_t ms);

    std::shared_ptr<RLoginerInfo> login_;
    const EPicture picture_;
    const uint64_t generation_;
    std::shared_ptr<const TFrameQueue> queue_;
    const PreviewSenderTimings timings_;
    ConnectionRef connection_;  // the connection of its start, closed when it ends early
    platform::Log log_{"preview"};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace csrv
