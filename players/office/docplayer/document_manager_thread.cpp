/*
 * Keeps one document registered with the control server from a thread of its own, over UDP on
 * 127.0.0.1. Each round sleeps 100 ms and checks that the server's window is present; without a
 * server id it registers, otherwise it sends a due heartbeat and takes at most one datagram. Zoom
 * steps are posted to the form, so the thread does not touch the widget itself. The destructor
 * sets exit_ and joins, so the form has to outlive this object.
 */
#include "players/office/docplayer/document_manager_thread.h"

#include <vector>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "players/office/docplayer/office_messages.h"
#include "players/office/docplayer/office_wire.h"

namespace docplayer {

using namespace std::chrono_literals;

TThread_DocumentManager::TThread_DocumentManager(QObject* form, Settings settings)
    : form_(form), settings_(settings) {
    // Started in the constructor's body, when all members the thread reads are initialised.
    thread_ = std::thread([this] { run(); });
}

TThread_DocumentManager::~TThread_DocumentManager() {
    exit_ = true;
    if (thread_.joinable()) thread_.join();
}

// Up to 2000 ms for the 32-byte answer, in slices that keep the stop request heard.
bool TThread_DocumentManager::registerWithServer() {
    const auto m = documentRegistration(settings_.registration, settings_.sender, settings_.form, settings_.viewer,
                                        settings_.document);
    socket_.SendBuffer("127.0.0.1", kControlServerPort, m.data(), static_cast<int32_t>(m.size()));
    const auto deadline = std::chrono::steady_clock::now() + 2000ms;
    std::vector<uint8_t> buffer(512);
    while (!exit_ && std::chrono::steady_clock::now() < deadline) {
        sockaddr_in from{};
        const int32_t n = socket_.ReceiveBuffer(buffer.data(), 512, from, 100);
        // Datagrams of another size are dropped while waiting, a zoom step among them.
        if (n != 32) continue;
        // The id follows 24 bytes of head: 24 + 8 = 32. An id of 0 counts as not registered, and
        // run() tries again.
        common::ByteReader r(buffer.data() + 24, 8);
        serverId_ = r.u64();
        return serverId_ != 0;
    }
    return false;
}

void TThread_DocumentManager::run() {
    auto heartTime = std::chrono::steady_clock::time_point{};
    while (!exit_) {
        std::this_thread::sleep_for(100ms);
        if (!platform::isWindowPresent(kControlServerWindowCaption)) {
            // Forgetting the id makes the player register anew when the server comes back.
            serverId_ = 0;
            continue;
        }
        if (serverId_ == 0) {
            // The zero time makes a heartbeat due in the very next round.
            if (registerWithServer()) heartTime = {};
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (heartTime == std::chrono::steady_clock::time_point{} || now - heartTime >= settings_.heartEvery) {
            const auto beat = formAndViewer(kMainForward, 6004, settings_.sender, kComponentControlServer,
                                            settings_.form, settings_.viewer);
            socket_.SendBuffer("127.0.0.1", kControlServerPort, beat.data(), static_cast<int32_t>(beat.size()));
            heartTime = now;
        }
        std::vector<uint8_t> buffer(512);
        sockaddr_in from{};
        const int32_t n = socket_.ReceiveBuffer(buffer.data(), 512, from, 1);
        // Also covers a round in which nothing arrived.
        if (n < 24) continue;
        const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
        if (head && head->SubType_e16 == kZoomCommand)
            platform::postMessage(form_, kMsgSlideControl, kZoomCommand, head->Value_n16);
    }
}

}  // namespace docplayer
