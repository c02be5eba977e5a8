/*
 * Keeps a live stream open for as long as the control link is logged in and active. Pass drives
 * it: it closes a dead client, and on a later pass StartView opens a new one. StopView may come
 * from the link's re-login as well as from here, so client_ is touched only under CS_tm.
 */
#include "console/touch/server_desktop_view.h"

#include "common/base/message.h"
#include "console/multi/main_picture.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/log.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.picture");
}

TThread_ServerDesktopView::TThread_ServerDesktopView(Settings settings) : settings_(std::move(settings)) {
    if (settings_.link) settings_.link->SetStopView([this] { StopView(); });
    if (!settings_.thread) return;
    thread_ = std::jthread([this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            try {
                if (!Pass()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
            } catch (const std::exception& e) {
                gLog.warn("picture pass: %s", e.what());
            }
        }
    });
}

TThread_ServerDesktopView::~TThread_ServerDesktopView() {
    // The hook captures this object, so it is taken out before anything is torn down.
    if (settings_.link) settings_.link->SetStopView({});
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    // Comes after the join, since a pass still running could open the stream again.
    StopView();
}

bool TThread_ServerDesktopView::StartViewed_b8p() const {
    std::lock_guard lock(CS_tm);
    return client_ != nullptr;
}

bool TThread_ServerDesktopView::StartView() {
    auto* link = settings_.link;
    if (!link || !link->Logined_b8p() || !link->ClientSocket_Login_tp().CheckActive()) return false;
    std::lock_guard lock(CS_tm);
    if (client_) return true;
    auto* picture = settings_.picture;
    auto client = std::make_unique<console::TLiveStreamClient>(
        console::kTouchPicture, settings_.media,
        [picture, host = settings_.host](QImage image) {
            if (picture) picture->Offer(image, host);
        });
    const auto request = loginIdMessage(kMainCommand, kStreamRequest, link->LoginID_u64p(), 1);
    // Opened under CS_tm, so a StopView from another thread waits until the attempt is over.
    // client_ is set only on success.
    if (!client->Open(link->Address(), link->Port(), request)) return false;
    client_ = std::move(client);
    return true;
}

void TThread_ServerDesktopView::StopView() {
    // Moved out under the lock and closed outside it, so StartViewed_b8p does not wait for Close.
    std::unique_ptr<console::TLiveStreamClient> client;
    {
        std::lock_guard lock(CS_tm);
        client = std::move(client_);
    }
    if (client) client->Close();
}

bool TThread_ServerDesktopView::Pass() {
    auto* link = settings_.link;
    if (!link || !link->Logined_b8p() || !link->ClientSocket_Login_tp().CheckActive()) return false;
    bool dead = false;
    {
        std::lock_guard lock(CS_tm);
        if (client_) dead = !client_->Alive();
    }
    if (dead) {
        // The next pass asks for the stream again.
        StopView();
        return true;
    }
    if (!StartViewed_b8p()) return StartView();
    return true;
}

}  // namespace console::touch
