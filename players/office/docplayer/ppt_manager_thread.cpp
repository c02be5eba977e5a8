/*
 * Runs one background thread that registers a slide show with two local peers over UDP and passes
 * grants and page commands on to the form as messages. Each pass of run() checks which peer's
 * window is present, forgets the registration of one that has gone, registers where none is held,
 * then sends the heartbeat when due and takes at most one command. A registration without an
 * answer leaves its id at 0, which makes a later pass try again. The grant and the slide list are
 * shared, so they are touched only under their mutexes.
 */
#include "players/office/docplayer/ppt_manager_thread.h"

#include <vector>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "players/office/docplayer/office_messages.h"
#include "players/office/docplayer/office_wire.h"

namespace docplayer {

using namespace std::chrono_literals;

namespace {
const platform::Log gLog("docplayer");
}

// The thread starts last, once the buffers are set and every member is ready for run(). The form,
// slides and grant must outlive this object.
TThread_PPTManager::TThread_PPTManager(QObject* form, Settings settings, TSharedSlides& slides,
                                       TControlerGrant& grant)
    : form_(form), settings_(std::move(settings)), slides_(slides), grant_(grant) {
    qfwSocket_.SetReceiveBufferSize_n32p(4 << 20);
    serverSocket_.SetReceiveBufferSize_n32p(4 << 20);
    thread_ = std::thread([this] { run(); });
}

// Joins before the members go. Sleeps and receive slices are 100 ms at most, so exit_ is noticed
// soon even during a wait for an answer.
TThread_PPTManager::~TThread_PPTManager() {
    exit_ = true;
    if (thread_.joinable()) thread_.join();
}

bool TThread_PPTManager::awaitAnswer(TClientSocket_UDP& socket, size_t size, std::vector<uint8_t>& answer) {
    const auto deadline = std::chrono::steady_clock::now() + 2000ms;
    // The buffer keeps its 512 bytes whatever arrives, so the callers' reads at offset 24 stay
    // inside it.
    answer.assign(512, 0);
    while (!exit_ && std::chrono::steady_clock::now() < deadline) {
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(answer.data(), 512, from, 100);
        // A datagram of another length is dropped and the wait goes on until the deadline.
        if (n == static_cast<int32_t>(size)) return true;
    }
    return false;
}

void TThread_PPTManager::Register_QFW() {
    const auto m = slideRegistrationQFW(settings_.form, settings_.viewer, settings_.caption);
    qfwSocket_.SendBuffer("127.0.0.1", kSubControllerPort, m.data(), static_cast<int32_t>(m.size()));
    std::vector<uint8_t> answer;
    if (!awaitAnswer(qfwSocket_, 56, answer)) return;
    common::ByteReader r(answer.data() + 24, 16);
    const uint32_t window = r.u32();
    r.u32();
    const uint64_t id = r.u64();
    {
        std::lock_guard lock(grant_.mutex);
        grant_.window = window;
        grant_.id = id;
    }
    gLog.info("the sub-controller granted console window %u (controller %llu)", window,
              static_cast<unsigned long long>(id));
    // Posted after the grant is stored, because SetControlerParent() reads the grant when this
    // message is handled.
    platform::postMessage(form_, kMsgSlideControl, 0, kSlideControlerParent);
}

void TThread_PPTManager::Register_BXOG() {
    Bytes m;
    {
        // The lock covers only building the message; the send and the wait of up to 2 s run
        // without it, so nobody updating the list is held up.
        std::lock_guard lock(slides_.mutex);
        int16_t count = 0;
        // Each CR LF ends one entry, so a list of "1  A" and "2  B", both so ended, counts 2.
        for (size_t at = 0; (at = slides_.list.find(u"\r\n", at)) != std::u16string::npos; at += 2) ++count;
        m = slideRegistrationBXOG(settings_.form, settings_.viewer, count, slides_.index < 0 ? 0 : slides_.index,
                                  slides_.list);
    }
    serverSocket_.SendBuffer("127.0.0.1", kControlServerPort, m.data(), static_cast<int32_t>(m.size()));
    std::vector<uint8_t> answer;
    if (!awaitAnswer(serverSocket_, 32, answer)) return;
    common::ByteReader r(answer.data() + 24, 8);
    serverId_ = r.u64();
    // The zero time lets Heart_BXOG() send its first heartbeat at once instead of after
    // heartEvery.
    heartTime_ = {};
    gLog.info("registered with the control server as %llu", static_cast<unsigned long long>(serverId_));
}

void TThread_PPTManager::Heart_BXOG() {
    const auto now = std::chrono::steady_clock::now();
    if (heartTime_ != std::chrono::steady_clock::time_point{} && now - heartTime_ < settings_.heartEvery) return;
    const auto beat = formAndViewer(kMainForward, 6004, kComponentOfficePlayer, kComponentControlServer,
                                    settings_.form, settings_.viewer);
    serverSocket_.SendBuffer("127.0.0.1", kControlServerPort, beat.data(), static_cast<int32_t>(beat.size()));
    heartTime_ = now;
}

void TThread_PPTManager::takeCommand() {
    std::vector<uint8_t> buffer(512);
    sockaddr_in from{};
    const int32_t n = serverSocket_.ReceiveBuffer(buffer.data(), 512, from, 1);
    // Covers both the 1 ms wait running out and a datagram too short for a head.
    if (n < 24) return;
    const auto head = RMessageHead_Head::read(std::span<const uint8_t>(buffer.data(), size_t(n)));
    if (!head) return;
    if (head->SubType_e16 == 754) platform::postMessage(form_, kMsgSlideControl, 0, kSlidePrevious);
    else if (head->SubType_e16 == 755) platform::postMessage(form_, kMsgSlideControl, 0, kSlideNext);
    else if (head->SubType_e16 == 756) platform::postMessage(form_, kMsgSlideControl, head->Value_n16, kSlideGoto);
}

void TThread_PPTManager::run() {
    bool qfwWasReady = false;
    while (!exit_) {
        std::this_thread::sleep_for(100ms);
        const bool qfwReady = platform::isWindowPresent(kSubControllerWindowCaption);
        if (!qfwReady) {
            bool had;
            {
                std::lock_guard lock(grant_.mutex);
                // True once per disappearance: the next pass finds id 0 and qfwWasReady false, so
                // the close message is not repeated every 100 ms.
                had = grant_.id != 0 || qfwWasReady;
                grant_.id = 0;
                grant_.window = 0;
            }
            if (had) platform::postMessage(form_, kMsgSlideControl, 0, kSlideControlerClose);
        }
        qfwWasReady = qfwReady;
        const bool serverReady = platform::isWindowPresent(kControlServerWindowCaption);
        // Dropping the id makes the show register again once the server's window is back.
        if (!serverReady) serverId_ = 0;
        if (!qfwReady && !serverReady) continue;
        bool granted;
        {
            std::lock_guard lock(grant_.mutex);
            granted = grant_.id != 0;
        }
        if (qfwReady && !granted) Register_QFW();
        if (serverReady && serverId_ == 0) Register_BXOG();
        if (serverId_ != 0) {
            Heart_BXOG();
            takeCommand();
        }
    }
}

}  // namespace docplayer
