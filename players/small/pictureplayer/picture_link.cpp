/*
 * Runs one thread that does everything for the link: in each pass it may check that the host is
 * there, send a heartbeat if one is due, wait briefly for one datagram and then sleep. A datagram
 * goes from run() to handle(), which drops what is not from this PC or does not decode, and on to
 * apply(), which changes the shared TPictureState or calls a hook. The hooks run on this thread,
 * so a slow one delays heartbeats and later commands.
 */
#include "players/small/pictureplayer/picture_link.h"

#include <arpa/inet.h>

#include <QString>

#include <exception>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

constexpr int32_t kReceiveBufferBytes = 4 << 20;
constexpr int32_t kDatagramBytes = 512;
constexpr uint32_t kReceiveWaitMs = 1;
constexpr int kDeferredClosesNeeded = 3;

bool fromLoopback(const sockaddr_in& from) { return from.sin_addr.s_addr == htonl(INADDR_LOOPBACK); }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string TPictureState::imageFile() const {
    std::lock_guard lock(mutex_);
    return imageFile_;
}

// Comparing and storing happen under one lock, so of two threads bringing the same new name only
// one gets true and loads it.
bool TPictureState::replaceImageFile(const std::string& file) {
    std::lock_guard lock(mutex_);
    if (file == imageFile_) return false;
    imageFile_ = file;
    return true;
}

TPictureLink::TPictureLink(TPictureState& state, PictureLinkHooks hooks, PictureLinkCounts counts)
    : state_(state), hooks_(std::move(hooks)), counts_(counts) {
    socket_.SetReceiveBufferSize_n32p(kReceiveBufferBytes);
    // Started last, when the members that run() uses are all ready.
    thread_ = std::thread([this] { run(); });
}

TPictureLink::~TPictureLink() {
    // Must come before the join, or the loop would not end. A hook must not destroy the link,
    // since the thread would then join itself.
    stop_ = true;
    thread_.join();
}

void TPictureLink::run() {
    platform::nameCurrentThread("picture-link");
    uint64_t pass = 0;
    uint64_t lastBeatMs = 0;
    uint8_t buffer[kDatagramBytes];
    bool first = true;
    while (!stop_) {
        try {
            // With the default counts the first check comes in pass 100, after about a second of
            // sleeping. watchdogEveryPasses is a divisor and must not be 0.
            if (++pass % counts_.watchdogEveryPasses == 0) {
                const auto presence = sharing::checkHostPresence(counts_.watchdog, stop_);
                // A check during shutdown may end early, so its answer does not count once stop_
                // is set.
                if (presence != sharing::EHostPresence::Present && !stop_) {
                    gLog.info("the host is gone, ending");
                    if (hooks_.hostGone) hooks_.hostGone(presence);
                    else sharing::TerminateApplication();
                    return;
                }
            }
            const uint64_t now = platform::GetTickCount64();
            if (first || now - lastBeatMs > static_cast<uint64_t>(counts_.heartbeatEvery.count())) {
                first = false;
                // Noted before sending: a heartbeat that fails is not retried until the next one
                // is due.
                lastBeatMs = now;
                sendHeartbeat();
            }
            sockaddr_in from{};
            const int32_t got = socket_.ReceiveBuffer(buffer, kDatagramBytes, from, kReceiveWaitMs);
            // Results of 23 or less, negative ones included, are passed over without counting in
            // dropped_.
            if (got > 23) handle(buffer, got, from);
        } catch (const std::exception& e) {
            gLog.warnEvery(std::chrono::seconds(30), "message thread: %s", e.what());
        }
        platform::SleepUnless(stop_, counts_.passMs);
    }
}

void TPictureLink::sendHeartbeat() {
    const auto bytes = heartbeatBytes({state_.formWindow.load(), state_.userData.load(), state_.viewerId.load()});
    if (socket_.SendBuffer("127.0.0.1", kHostPort, bytes.data(), static_cast<int32_t>(bytes.size())) < 0)
        gLog.warnEvery(std::chrono::seconds(30), "heartbeat to 127.0.0.1:%u not sent", kHostPort);
}

void TPictureLink::handle(const uint8_t* data, int32_t size, const sockaddr_in& from) {
    // Only the host on this PC may steer the player.
    if (!fromLoopback(from)) {
        ++dropped_;
        gLog.warnEvery(std::chrono::seconds(30), "datagram from %s dropped", inet_ntoa(from.sin_addr));
        return;
    }
    const auto decoded = decodePictureCommand(std::span(data, static_cast<size_t>(size)));
    if (const auto* refusal = std::get_if<ECommandRefusal>(&decoded)) {
        ++dropped_;
        gLog.warnEvery(std::chrono::seconds(30), "command of %d bytes dropped (%d)", size, static_cast<int>(*refusal));
        return;
    }
    apply(std::get<PictureCommand>(decoded));
}

void TPictureLink::apply(const PictureCommand& command) {
    std::visit(Overloaded{
                   [&](const CloseCommand& c) {
                       // Requests one and two return here and the third goes on to close. Other
                       // kinds close at once, and no command sets the count back.
                       if (c.kind == kDeferredCloseKind && ++deferredCloses_ < kDeferredClosesNeeded) return;
                       stop_ = true;
                       if (hooks_.close) hooks_.close();
                   },
                   [&](const ShowFileCommand& c) {
                       if (c.file.empty()) return;
                       const std::string file = QString::fromStdU16String(c.file).toStdString();
                       // A repeat of the current name loads nothing.
                       if (state_.replaceImageFile(file) && hooks_.show) hooks_.show(file);
                   },
                   [&](const FitCommand&) {
                       if (hooks_.fit) hooks_.fit();
                   },
                   [&](const PaintLockCommand& c) { state_.lockPaint = c.locked; },
                   [&](const ViewerIdCommand& c) { state_.viewerId = c.viewerId; },
               },
               command);
}

}  // namespace pictureplayer
