/*
 * Runs one background thread that wakes about every 100 ms and does the player's link work in a
 * fixed order: look for the sub-controller, check the host, send heartbeats, answer one query,
 * take one command. Two UDP sockets keep host and sub-controller traffic apart. Results reach the
 * form as posted messages, while slide data comes from the shared structure under its mutex. The
 * loop ends when the exit flag is set, by the destructor, a stop command or a vanished host.
 */
#include "players/office/docplayer/office_link_thread.h"

#include <arpa/inet.h>

#include <vector>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_client.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "players/office/docplayer/office_messages.h"
#include "players/office/docplayer/office_wire.h"

namespace docplayer {

using namespace std::chrono_literals;

namespace {

const platform::Log gLog("docplayer");

bool fromLoopback(const sockaddr_in& from) { return from.sin_addr.s_addr == htonl(INADDR_LOOPBACK); }

}  // namespace

TThread_OfficeManager::TThread_OfficeManager(QObject* form, Settings settings, TSharedSlides& slides)
    : form_(form), settings_(settings), slides_(slides) {
    msg_.SetReceiveBufferSize_n32p(4 << 20);
    qfw_.SetReceiveBufferSize_n32p(4 << 20);
    // Started last, when the sockets have their buffers, since run uses them at once. The form and
    // the slides are held by pointer and reference and must outlive this object.
    thread_ = std::thread([this] { run(); });
}

TThread_OfficeManager::~TThread_OfficeManager() {
    exit_ = true;
    // The flag is read once a pass, so the join waits for the current pass, its sleeps included.
    if (thread_.joinable()) thread_.join();
}

void TThread_OfficeManager::run() {
    bool qfwReady = false;
    for (int pass = 0; !exit_; ++pass) {
        std::this_thread::sleep_for(100ms);
        const bool qfwNow = platform::isWindowPresent(kSubControllerWindowCaption);
        // Forgetting a vanished window makes its return count as new. The zeroed time then sends a
        // heartbeat in that same pass instead of up to 5 s later.
        if (!qfwNow) qfwReady = false;
        if (qfwNow && !qfwReady) {
            qfwReady = true;
            heartTime_ = {};
        }
        // Pass 0 checks too, and before the player is ready, so a host that dies early is noticed.
        // With 10 passes the check comes about once a second; the setting must not be 0.
        if (pass % settings_.hostCheckPasses == 0 && hostGone()) break;
        if (!ready_) continue;
        heart(qfwReady);
        if (qfwReady) answerQuery();
        takeCommand();
    }
}

// Two looks for the host's window, three tries 200 ms apart for its mutex.
bool TThread_OfficeManager::hostGone() {
    // The second look happens only when the first finds nothing, so one miss does not stop the
    // player.
    if (!platform::isWindowPresent(kHostWindowCaption) && !platform::isWindowPresent(kHostWindowCaption)) {
        gLog.warn("the host's window is gone: stopping");
        platform::postMessage(form_, kMsgStartPlay, 0, kStartPlayStop);
        exit_ = true;
        return true;
    }
    // The first success ends the search; a missing mutex costs 400 ms, as no sleep follows the
    // last try.
    for (int i = 0; i < 3; ++i) {
        if (platform::mutexExists(kHostMutexName)) return false;
        if (i < 2) std::this_thread::sleep_for(200ms);
    }
    gLog.warn("the host's mutex is gone: stopping");
    platform::postMessage(form_, kMsgStartPlay, 0, kStartPlayStop);
    exit_ = true;
    return true;
}

void TThread_OfficeManager::heart(bool subControllerReady) {
    const auto now = std::chrono::steady_clock::now();
    // The zero time stands for "send now" and must be tested apart from the interval.
    if (heartTime_ != std::chrono::steady_clock::time_point{} && now - heartTime_ < settings_.heartEvery) return;
    const auto toHost =
        officeHeartbeat(settings_.kind, kComponentHost, settings_.viewer, settings_.form, settings_.userData);
    msg_.SendBuffer("127.0.0.1", kHostPort, toHost.data(), static_cast<int32_t>(toHost.size()));
    if (subControllerReady) {
        const auto toQfw = officeHeartbeat(settings_.kind, kComponentSubController, settings_.viewer, settings_.form,
                                           settings_.userData);
        qfw_.SendBuffer("127.0.0.1", kSubControllerPort, toQfw.data(), static_cast<int32_t>(toQfw.size()));
    }
    heartTime_ = now;
}

// The host's commands: only with the sign (the head's read checks it) and
// only from this PC, since they stop the player and switch its modes.
void TThread_OfficeManager::takeCommand() {
    std::vector<uint8_t> buffer(512);
    sockaddr_in from{};
    const int32_t n = msg_.ReceiveBuffer(buffer.data(), 512, from, 1);
    // A head takes 24 bytes; anything shorter, or no datagram, is ignored without a log line.
    if (n < 24) return;
    const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
    if (!head || !fromLoopback(from)) {
        gLog.warnEvery(30s, "a datagram without the sign or from outside this PC was dropped");
        return;
    }
    switch (head->SubType_e16) {
        case 750:
            // The form is told first, then the loop ends after this pass.
            platform::postMessage(form_, kMsgStartPlay, 0, kStartPlayStop);
            exit_ = true;
            break;
        // The edit switch travels in the 16-bit value, the language id below in the 32-bit one.
        case 751: platform::postMessage(form_, kMsgStartPlay, head->Value_n16, kStartPlayEdit); break;
        case 752: platform::postMessage(form_, kMsgStartPlay, 0, kStartPlayFit); break;
        case 753: platform::postMessage(form_, kMsgStartPlay, head->Value_n32, kStartPlayLanguage); break;
        default: break;
    }
}

void TThread_OfficeManager::answerQuery() {
    std::vector<uint8_t> buffer(512);
    sockaddr_in from{};
    const int32_t n = qfw_.ReceiveBuffer(buffer.data(), 512, from, 1);
    if (n < 24) return;
    const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
    if (!head || head->MainType_e8 != kMainQuery) return;
    Bytes answer;
    {
        // The answer is built under the lock and sent after it, so the form never waits for the
        // network to publish a slide.
        std::lock_guard lock(slides_.mutex);
        if (!slides_.presentation) return;
        // Other subtypes leave the answer empty, and nothing is sent.
        if (head->SubType_e16 == 489) answer = slideListAnswer(*head, slides_.list);
        else if (head->SubType_e16 == 490) answer = slideIndexAnswer(*head, slides_.index);
    }
    // Goes back to the address the query came from, not to the fixed port.
    if (!answer.empty()) qfw_.SendBuffer(from, answer.data(), static_cast<int32_t>(answer.size()));
}

}  // namespace docplayer
