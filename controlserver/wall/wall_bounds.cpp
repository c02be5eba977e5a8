#include "controlserver/wall/wall_bounds.h"

#include <algorithm>
#include <exception>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_client.h"
#include "platform/clock.h"
#include "platform/screens.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace controlserver {
namespace {

constexpr uint16_t kSubWallLimit = 471;
constexpr uint32_t kReceiveSliceMs = 100;  // the stop request is seen within this
constexpr size_t kLargestDatagram = 65536;

}  // namespace

std::vector<uint8_t> wallQuery() {
    auto head = makeHead(kMainQuery, kSubWallLimit, kComponentControlServer, kComponentHost, kMessageHeadSize,
                         kVersionServerAndPlayers);
    head.ACK_b8 = 1;
    return head.bytes();
}

std::optional<RWallAnswer> parseWallAnswer(std::span<const uint8_t> datagram) {
    if (datagram.size() != kWallAnswerSize) return std::nullopt;
    const auto head = RMessageHead_Head::read(datagram);
    if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != kSubWallLimit) return std::nullopt;
    common::ByteReader r(datagram);
    r.skip(kMessageHeadSize);
    RWallAnswer answer;
    answer.LimitShow = head->Value_n16 != 0;
    answer.Wall.Left = r.i32();
    answer.Wall.Top = r.i32();
    answer.Wall.Right = r.i32();
    answer.Wall.Bottom = r.i32();
    if (r.failed() || answer.Wall.Width() <= 0 || answer.Wall.Height() <= 0) return std::nullopt;
    return answer;
}

TWallBounds::TWallBounds(Links links, WallBoundsSettings settings)
    : links_(std::move(links)), settings_(std::move(settings)) {
    current_.Wall = desktop();
    thread_ = std::thread([this] { Execute(); });
}

TWallBounds::~TWallBounds() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

common::TRect TWallBounds::desktop() const {
    if (links_.desktop) return links_.desktop();
    const auto d = platform::desktopRect();
    return {d.left, d.top, d.right, d.bottom};
}

void TWallBounds::Align() {
    std::lock_guard ask(askMutex_);
    {
        std::lock_guard lock(mutex_);
        askedAt_ = std::chrono::steady_clock::now();
        refreshWanted_ = false;
    }
    const auto answer = askHost();
    const RWallAnswer next = answer ? *answer : RWallAnswer{false, desktop()};
    bool moved = false;
    {
        std::lock_guard lock(mutex_);
        const bool first = !aligned_;
        aligned_ = true;
        if (next == current_) return;
        moved = !first && !(next.Wall == current_.Wall);
        current_ = next;
        log_.info("the wall is %dx%d%+d%+d%s (%s)", next.Wall.Width(), next.Wall.Height(), next.Wall.Left,
                  next.Wall.Top, next.LimitShow ? ", limited" : "", answer ? "from the host" : "the whole desktop");
    }
    if (moved && links_.wallChanged) links_.wallChanged();
}

std::optional<RWallAnswer> TWallBounds::askHost() {
    if (!links_.hostWindowPresent || !links_.hostWindowPresent()) {
        ++counters_.NoAnswer;
        return std::nullopt;
    }
    ++counters_.Asked;
    TClientSocket_UDP socket;  // fresh each time: a late answer to an earlier query is never read
    const auto query = wallQuery();
    const auto size = static_cast<int32_t>(query.size());
    if (socket.SendBuffer(settings_.hostIp, settings_.hostPort, query.data(), size) != size) {
        ++counters_.NoAnswer;
        log_.warnEvery(30s, "the wall query to %s:%u did not go out", settings_.hostIp.c_str(), settings_.hostPort);
        return std::nullopt;
    }
    auto answer = receiveAnswer(socket);
    if (answer) {
        ++counters_.Answered;
    } else {
        ++counters_.NoAnswer;
        log_.warnEvery(30s, "the host at %s:%u gave no wall within %u ms; the whole desktop is the wall",
                       settings_.hostIp.c_str(), settings_.hostPort, settings_.answerTimeoutMs);
    }
    return answer;
}

// Datagrams that are no wall answer are skipped; the time-out counts from the query.
std::optional<RWallAnswer> TWallBounds::receiveAnswer(TClientSocket_UDP& socket) {
    std::vector<uint8_t> buffer(kLargestDatagram);
    const uint64_t until = platform::GetTickCount64() + settings_.answerTimeoutMs;
    for (uint64_t now = platform::GetTickCount64(); now < until; now = platform::GetTickCount64()) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return std::nullopt;
        }
        sockaddr_in from{};
        const auto slice = static_cast<uint32_t>(std::min<uint64_t>(kReceiveSliceMs, until - now));
        const int32_t n =
            socket.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), from, std::max(slice, 1u));
        if (n <= 0) continue;
        if (auto answer = parseWallAnswer(std::span(buffer).first(static_cast<size_t>(n)))) return answer;
        ++counters_.WrongAnswer;
        log_.warnEvery(30s, "a wall answer of %d bytes is no wall, ignored", n);
    }
    return std::nullopt;
}

void TWallBounds::refreshIfDue() const {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (refreshWanted_ || (askedAt_ && now - *askedAt_ < settings_.refreshPeriod)) return;
        refreshWanted_ = true;
    }
    wake_.notify_all();
}

common::TRect TWallBounds::LimitRect_rp() const {
    refreshIfDue();
    std::lock_guard lock(mutex_);
    return current_.Wall;
}

bool TWallBounds::LimitShow_b8p() const {
    refreshIfDue();
    std::lock_guard lock(mutex_);
    return current_.LimitShow;
}

WallBoundsStats TWallBounds::Stats() const {
    return {counters_.Asked.load(), counters_.Answered.load(), counters_.NoAnswer.load(),
            counters_.WrongAnswer.load()};
}

void TWallBounds::Execute() {
    platform::nameCurrentThread("csrv-wall");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || refreshWanted_; });
            if (stop_) return;
        }
        try {
            Align();
        } catch (const std::exception& e) {
            log_.warnEvery(30s, "asking the host for the wall failed: %s", e.what());
        }
    }
}

}  // namespace controlserver
