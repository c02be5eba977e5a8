/*
 * Runs one thread that sends the heartbeat and the status reports to the host and dispatches the
 * host's commands, all over a single UDP socket. Other threads hand over state through publish,
 * which only stores it under the mutex; the link thread sends it on its next pass. Incoming
 * datagrams are checked for sender, head and length before a handler from the command table sees
 * them.
 */
#include "players/small/helperbase/helper_link.h"

#include <arpa/inet.h>

#include <algorithm>

#include "common/base/message.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace helper {
namespace {

using namespace std::chrono;

const platform::Log gLog("helper-link");

RMessageHead_Head headFor(const LinkConfig& config, uint8_t mainType, uint16_t subType, size_t size) {
    return makeHead(mainType, subType, config.component, kComponentHost, static_cast<uint32_t>(size),
                    kVersionServerAndPlayers);
}

}  // namespace

// The handler needs nothing beyond the head, so the head's size is the minimum length.
LinkCommand opacityCommand(uint16_t subType, std::function<void(uint8_t)> apply) {
    return {subType, kMessageHeadSize, [apply = std::move(apply)](std::span<const uint8_t> d) {
                const auto head = RMessageHead_Head::read(d);
                if (head) apply(static_cast<uint8_t>(head->Value_n16 & 0xff));
            }};
}

// The minimum of head plus 8 bytes is enforced before the handler runs, which keeps the subspan in
// range.
LinkCommand positionCommand(uint16_t subType, std::function<void(common::TPoint)> apply) {
    return {subType, kMessageHeadSize + 8, [apply = std::move(apply)](std::span<const uint8_t> d) {
                common::ByteReader r(d.subspan(kMessageHeadSize));
                // Braces guarantee evaluation from left to right, so X is read before Y.
                const common::TPoint wanted{r.i32(), r.i32()};
                if (!r.failed()) apply(wanted);
            }};
}

std::vector<uint8_t> buildHelperStatus(const LinkConfig& config, const HelperStatus& status) {
    // 34 is the 24-byte head, one byte each for the opened flag and the opacity, and 4 bytes each
    // for X and Y.
    const size_t size = 34 + (config.city == ECityField::With ? countedStringSize(status.city) : 0);
    common::ByteWriter w;
    headFor(config, kMainQuery, config.statusSubType, size).writeTo(w);
    w.u8(1);
    w.u8(status.opacity);
    w.i32(status.position.X);
    w.i32(status.position.Y);
    if (config.city == ECityField::With) writeCountedString(w, status.city);
    return w.take();
}

std::vector<uint8_t> buildHelperHeartbeat(uint16_t component) {
    return makeHead(kMainForward, kHeartbeatSubType, component, kComponentHost, kMessageHeadSize,
                    kVersionServerAndPlayers)
        .bytes();
}

// The thread starts last, when the socket is set up and the watchdog, if wanted, exists. Without
// watchHost, onHostGone is not used.
THelperLink::THelperLink(LinkConfig config, std::vector<LinkCommand> commands,
                         sharing::TPlayerWatchdog::HostGone onHostGone)
    : config_(std::move(config)), commands_(std::move(commands)) {
    socket_.SetReceiveBufferSize_n32p(1048576);
    socket_.SetSendBufferSize_n32p(1048576);
    if (config_.watchHost)
        watchdog_ = std::make_unique<sharing::TPlayerWatchdog>(config_.watchdog, std::move(onHostGone));
    thread_ = std::thread([this] { run(); });
}

// The join comes before any member is destroyed, because run uses the socket and the command
// table. A command handler must not destroy the link: the thread would then be joining itself.
THelperLink::~THelperLink() {
    stop_ = true;
    thread_.join();
    watchdog_.reset();
}

// Only the newest state is kept: two calls before the next pass give one report.
void THelperLink::publish(HelperStatus status) {
    std::lock_guard lock(mutex_);
    status_ = std::move(status);
    updated_ = true;
}

void THelperLink::run() {
    platform::nameCurrentThread("helper-link");
    const auto heartbeat = buildHelperHeartbeat(config_.component);
    uint64_t lastBeat = 0;
    bool beaten = false;
    while (!stop_) {
        const uint64_t now = platform::GetTickCount64();
        const auto period = static_cast<uint64_t>(config_.heartbeatPeriod.count());
        // The beaten flag makes the first pass send at once, even if the tick count is still below
        // one period.
        if (!beaten || now - lastBeat >= period) {
            // A failed send is tried again at the next period, as the host
            // only needs one heartbeat to learn the address.
            socket_.SendBuffer("127.0.0.1", config_.hostPort, heartbeat.data(),
                               static_cast<int32_t>(heartbeat.size()));
            lastBeat = now;
            beaten = true;
        }
        sendReportIfUpdated();
        // Short waits keep a fresh report and the stop request prompt while
        // the thread sleeps in the kernel the rest of the time.
        receiveOne(milliseconds(50));
    }
}

// The lock is held from building the report until the mark is cleared, so a state published
// meanwhile cannot lose its mark unsent.
void THelperLink::sendReportIfUpdated() {
    std::lock_guard lock(mutex_);
    if (!updated_) return;
    const auto report = buildHelperStatus(config_, status_);
    // Kept marked when the send fails: the next pass tries again.
    if (socket_.SendBuffer("127.0.0.1", config_.hostPort, report.data(), static_cast<int32_t>(report.size())) ==
        static_cast<int32_t>(report.size()))
        updated_ = false;
}

void THelperLink::receiveOne(milliseconds wait) {
    uint8_t buffer[2048];
    sockaddr_in from{};
    const int32_t n = socket_.ReceiveBuffer(buffer, sizeof buffer, from, static_cast<uint32_t>(wait.count()));
    if (n < 0) return;
    const std::span<const uint8_t> datagram(buffer, size_t(n));
    const auto head = RMessageHead_Head::read(datagram);
    // Only the host on this machine steers the helper.
    if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || !head) {
        ++dropped_;
        gLog.warnEvery(30s, "datagram of %d bytes from %s dropped (not the local host's)", n,
                       inet_ntoa(from.sin_addr));
        return;
    }
    const auto row = std::find_if(commands_.begin(), commands_.end(),
                                  [&](const LinkCommand& c) { return c.subType == head->SubType_e16; });
    // A command without a row is ignored and not counted as dropped.
    if (row == commands_.end()) return;
    // A position command with only 4 bytes after the head has 28 bytes, short of the 32 it needs.
    if (datagram.size() < row->minBytes) {
        ++dropped_;
        gLog.warnEvery(30s, "command %u of %d bytes dropped: needs %zu", row->subType, n, row->minBytes);
        return;
    }
    // An exception leaving the thread's function would end the whole process, so a failing handler
    // costs only its own command.
    try {
        row->handle(datagram);
    } catch (const std::exception& e) {
        gLog.warnEvery(30s, "command %u failed: %s", row->subType, e.what());
    }
}

}  // namespace helper
