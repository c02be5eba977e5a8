#include "controlserver/preview/preview_sender.h"

#include <exception>

#include "platform/clock.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace csrv {

TThread_SendDesktopVideo::TThread_SendDesktopVideo(std::shared_ptr<RLoginerInfo> login, EPicture picture,
                                                   uint64_t generation, std::shared_ptr<const TFrameQueue> queue,
                                                   PreviewSenderTimings timings)
    : login_(std::move(login)), picture_(picture), generation_(generation), queue_(std::move(queue)),
      timings_(timings) {
    {
        std::lock_guard lock(login_->previewMutex);
        const auto& slot = login_->preview[static_cast<size_t>(picture_)];
        if (slot.generation == generation_) connection_ = slot.connection;
    }
    thread_ = std::thread([this] { Execute(); });
}

TThread_SendDesktopVideo::~TThread_SendDesktopVideo() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool TThread_SendDesktopVideo::pause(uint32_t ms) {
    platform::Sleep(ms);
    return !stop_;
}

ConnectionRef TThread_SendDesktopVideo::currentConnection() const {
    std::lock_guard lock(login_->previewMutex);
    const auto& slot = login_->preview[static_cast<size_t>(picture_)];
    return slot.generation == generation_ ? slot.connection : ConnectionRef{};
}

bool TThread_SendDesktopVideo::sendFrame(const ConnectionRef& to, const RQueuedFrame& frame) {
    return to.connector->SendBuf_AppointSize(frame.Wire.data(), static_cast<int>(frame.Wire.size()),
                                             timings_.sendTimeoutMs);
}

bool TThread_SendDesktopVideo::burst() {
    auto& slot = login_->preview[static_cast<size_t>(picture_)];
    while (!stop_) {
        const ConnectionRef now = currentConnection();
        if (!now || !now.active()) {
            connection_.close();
            return false;
        }
        bool lost = slot.LostVideoFrame_b8;
        const SharedFrame frame = queue_->Next(slot.VideoFrameIndex_n32, lost);
        slot.LostVideoFrame_b8 = lost;
        if (!frame) return true;
        slot.VideoFrameIndex_n32 = frame->Id_n32;
        if (!sendFrame(now, *frame)) {
            log_.warnEvery(30s, "preview frame %d not sent; closing the preview connection", frame->Id_n32);
            now.close();
            return false;
        }
        if (!pause(timings_.frameGapMs)) break;
    }
    return true;
}

void TThread_SendDesktopVideo::leaveSlot() {
    std::lock_guard lock(login_->previewMutex);
    auto& slot = login_->preview[static_cast<size_t>(picture_)];
    if (slot.generation != generation_) return;
    slot.connection = {};
    slot.senderRunning = false;
}

void TThread_SendDesktopVideo::Execute() {
    platform::nameCurrentThread(picture_ == EPicture::Main ? "csrv-prev-main" : "csrv-prev-sub");
    try {
        while (pause(timings_.idleMs) && login_->loginActive()) {
            if (!burst()) break;
            const ConnectionRef now = currentConnection();
            if (!now || !now.active()) break;
        }
    } catch (const std::exception& e) {
        log_.warn("preview sender ended: %s", e.what());
    }
    leaveSlot();
    finished_ = true;
}

}  // namespace csrv
