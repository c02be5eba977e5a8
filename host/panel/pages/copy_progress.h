#pragma once
// One step of the depot copy thread, handed to the operator panel as a
// posted message. Each step travels in its own record, and the thread waits
// for the panel's answer before it posts the next, so no step is overwritten
// while the panel reads it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace panel {

struct RFile_Enter_MaterialDepot_Info {
    int32_t ItemIndex_n32 = 0;  // row of the list being filled
    int32_t Command_n32 = 0;    // 1 begin, 0 progress, 2 copied, -4 reset mark, -3 delete row, -1 end
    int32_t Kind_n32 = 0;       // 0 video, 1 image, 2 office, 255 abort
    int32_t Position_n32 = 0;   // progress position
};

class TCopyStepReply {
public:
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
    }
    // False when the panel did not answer in time (it is gone or stuck).
    bool waitFinished(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, timeout, [this] { return finished_; });
    }

private:
    std::mutex mutex_;  // guards finished_
    std::condition_variable done_;
    bool finished_ = false;
};

struct RCopyStep {
    RFile_Enter_MaterialDepot_Info info;
    std::shared_ptr<TCopyStepReply> reply = std::make_shared<TCopyStepReply>();
};

constexpr std::chrono::milliseconds kCopyStepAnswerTimeout{10000};

}  // namespace panel
