// The loginer manager's side of the wall preview: starting a console's
// preview stream, the encoder's frames and the trimming of the queues.
#include <algorithm>

#include "controlserver/consoles/loginer_manager.h"
#include "platform/clock.h"
#include "platform/text.h"

using namespace std::chrono_literals;

namespace csrv {

bool TThread_LoginerManager::StartDesktopRemoteView(EPicture picture, uint64_t loginId, TConnector_TCP& connection) {
    if (!links_.startCapture) return false;
    const auto login = Find_Loginer(loginId);
    if (!login) return false;
    auto& slot = login->preview[static_cast<size_t>(picture)];
    ConnectionRef old;
    bool replaced = false;
    {
        std::lock_guard lock(login->previewMutex);
        replaced = slot.connection || slot.senderRunning;
        old = slot.connection;
        ++slot.generation;  // the old sender ends at its next look
        slot.connection = {};
        slot.senderRunning = false;
    }
    if (replaced) {
        old.close();
        stopSenderOf(*login, picture);
        platform::Sleep(settings_.restartPauseMs);
    }
    connection.RefreshHeartTime();
    connection.SetSendBufSize(settings_.previewBufferBytes);
    connection.SetRecvBufSize(settings_.previewBufferBytes);
    uint64_t generation = 0;
    {
        std::lock_guard lock(login->previewMutex);
        slot.connection = ConnectionRef::of(connection);
        generation = ++slot.generation;
    }
    if (!links_.startCapture(settings_.previewFramesPerSecond)) {
        std::lock_guard lock(login->previewMutex);
        if (slot.generation == generation) slot.connection = {};
        log_.warn("the wall capture did not start; a preview of %s is refused",
                  platform::toUtf8(login->UserName_pc16).c_str());
        return false;
    }
    slot.LostVideoFrame_b8 = true;
    if (links_.requestKeyFrame) links_.requestKeyFrame();
    {
        std::lock_guard lock(login->previewMutex);
        slot.senderRunning = true;
    }
    std::lock_guard lock(sendersMutex_);
    senders_.push_back(std::make_unique<TThread_SendDesktopVideo>(login, picture, generation,
                                                                  queues_[static_cast<size_t>(picture)],
                                                                  settings_.sender));
    return true;
}

bool TThread_LoginerManager::CanSendVideo(EPicture picture) const {
    for (const auto& login : Loginers()) {
        std::lock_guard lock(login->previewMutex);
        if (login->preview[static_cast<size_t>(picture)].connection.active()) return true;
    }
    return false;
}

void TThread_LoginerManager::HandleFrameEncoded(EPicture picture, std::span<const uint8_t> data, bool key,
                                                uint8_t encodeKind, uint16_t width, uint16_t height) {
    if (data.empty()) return;
    queues_[static_cast<size_t>(picture)]->Append(data, key, encodeKind, width, height);
}

// The smallest id still to be sent over the logins that watch the picture;
// nullopt when none does (every frame may go).
std::optional<int32_t> TThread_LoginerManager::oldestNeeded(EPicture picture) const {
    std::optional<int32_t> oldest;
    for (const auto& login : Loginers()) {
        if (!login->loginActive()) continue;
        const auto& slot = login->preview[static_cast<size_t>(picture)];
        {
            std::lock_guard lock(login->previewMutex);
            if (!slot.connection.active()) continue;
        }
        const int32_t sent = slot.VideoFrameIndex_n32;
        oldest = oldest ? std::min(*oldest, sent) : sent;
    }
    return oldest;
}

void TThread_LoginerManager::TrimPass() {
    for (size_t p = 0; p < kPictureCount; ++p) queues_[p]->TrimBelow(oldestNeeded(static_cast<EPicture>(p)));
}

void TThread_LoginerManager::stopSenderOf(const RLoginerInfo& login, EPicture picture) {
    std::lock_guard lock(sendersMutex_);
    for (auto& s : senders_)
        if (&s->Login() == &login && s->Picture() == picture) s->Close();
}

void TThread_LoginerManager::reapSenders(bool all) {
    std::list<std::unique_ptr<TThread_SendDesktopVideo>> done;
    {
        std::lock_guard lock(sendersMutex_);
        for (auto it = senders_.begin(); it != senders_.end();) {
            if (all) (*it)->Close();
            if (all || (*it)->Finished()) {
                done.push_back(std::move(*it));
                it = senders_.erase(it);
            } else {
                ++it;
            }
        }
    }
    done.clear();  // joins outside the lock
}

}  // namespace csrv
