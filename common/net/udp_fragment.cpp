#include "common/net/udp_fragment.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/net/socket_util.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kLogPeriod = 30s;

uint64_t peerKey(const sockaddr_in& a) {
    return (static_cast<uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

}  // namespace

void RFragmentHead::writeTo(uint8_t* at) const {
    std::vector<uint8_t> bytes;
    common::ByteWriter w(bytes);
    w.u32(Magic_u32);
    w.u32(TotalSize_u32);
    w.u32(Index_u32);
    std::copy(bytes.begin(), bytes.end(), at);
}

std::optional<RFragmentHead> RFragmentHead::read(std::span<const uint8_t> datagram) {
    if (datagram.size() <= kFragmentHeadSize) return std::nullopt;
    common::ByteReader r(datagram);
    RFragmentHead h;
    h.Magic_u32 = r.u32();
    h.TotalSize_u32 = r.u32();
    h.Index_u32 = r.u32();
    if (h.Magic_u32 != kFragmentMagic) return std::nullopt;
    return h;
}

std::optional<FragmentPlan> planFragments(uint32_t size) {
    if (size <= kWholeDatagramMax) return std::nullopt;
    // The last fragment keeps at least 1024 bytes; the full ones share the rest
    // evenly, each below the whole-datagram limit.
    FragmentPlan plan;
    const uint32_t shared = size - kLastFragmentMin;
    plan.fullCount = shared / kWholeDatagramMax + 1;
    plan.fullPayload = shared / plan.fullCount;
    plan.lastPayload = size - plan.fullCount * plan.fullPayload;
    return plan;
}

UdpReassembler::Result UdpReassembler::feed(const sockaddr_in& from, std::span<const uint8_t> datagram,
                                            size_t room, uint64_t nowMs) {
    expire(nowMs);
    const Peer peer = peerKey(from);
    const auto head = RFragmentHead::read(datagram);
    // A whole message may begin with the magic: only a total larger than the
    // datagram's own payload marks a fragment.
    const bool fragment = head && head->TotalSize_u32 > datagram.size() - kFragmentHeadSize;
    const auto held = partials_.find(peer);
    if (!fragment) {
        if (held != partials_.end()) {
            partials_.erase(held);
            drop(stats_.broken, from, "message interrupted by a datagram of", datagram.size());
        }
        return {Outcome::Plain, datagram};
    }
    if (held == partials_.end()) {
        if (head->Index_u32 != 0)
            return drop(stats_.orphans, from, "fragment without its start, index", head->Index_u32);
        return start(peer, from, *head, datagram.subspan(kFragmentHeadSize), room, nowMs);
    }
    return proceed(held->second, peer, from, *head, datagram, room);
}

UdpReassembler::Result UdpReassembler::start(Peer peer, const sockaddr_in& from, const RFragmentHead& head,
                                             std::span<const uint8_t> payload, size_t room, uint64_t nowMs) {
    if (head.TotalSize_u32 > room)
        return drop(stats_.oversize, from, "announced total exceeds the buffer:", head.TotalSize_u32);
    makeRoom(from);
    Partial p;
    p.total = head.TotalSize_u32;
    p.startedMs = nowMs;
    p.bytes.assign(payload.begin(), payload.end());
    partials_.emplace(peer, std::move(p));
    return {Outcome::Held, {}};
}

UdpReassembler::Result UdpReassembler::proceed(Partial& p, Peer peer, const sockaddr_in& from,
                                               const RFragmentHead& head, std::span<const uint8_t> datagram,
                                               size_t room) {
    const bool inSequence = head.TotalSize_u32 == p.total && head.Index_u32 == p.nextIndex &&
                            datagram.size() <= kFragmentDatagramMax;
    const auto payload = datagram.subspan(kFragmentHeadSize);
    const size_t left = p.total - p.bytes.size();
    if (!inSequence || payload.size() > left || p.total > room) {
        partials_.erase(peer);
        if (!inSequence) return drop(stats_.broken, from, "fragment out of sequence, index", head.Index_u32);
        if (payload.size() > left)
            return drop(stats_.overrun, from, "fragment past the room its message has left:", payload.size());
        return drop(stats_.oversize, from, "message larger than the buffer:", head.TotalSize_u32);
    }
    p.bytes.insert(p.bytes.end(), payload.begin(), payload.end());
    ++p.nextIndex;
    if (p.bytes.size() < p.total) return {Outcome::Held, {}};
    completed_ = std::move(p.bytes);
    partials_.erase(peer);
    ++stats_.messages;
    return {Outcome::Complete, completed_};
}

UdpReassembler::Result UdpReassembler::drop(uint64_t& counter, const sockaddr_in& from, const char* why,
                                            uint64_t value) {
    ++counter;
    log_.warnEvery(kLogPeriod, "%s: %s %llu, dropped", common::net::peerText(from).c_str(), why,
                   static_cast<unsigned long long>(value));
    return {Outcome::Dropped, {}};
}

void UdpReassembler::makeRoom(const sockaddr_in& from) {
    if (partials_.size() < limits_.maxPartials || partials_.empty()) return;
    const auto oldest = std::min_element(
        partials_.begin(), partials_.end(),
        [](const auto& a, const auto& b) { return a.second.startedMs < b.second.startedMs; });
    partials_.erase(oldest);
    drop(stats_.evicted, from, "too many incomplete messages at once; oldest pushed out, held",
         partials_.size());
}

void UdpReassembler::expire(uint64_t nowMs) {
    const auto timeout = static_cast<uint64_t>(limits_.timeout.count());
    for (auto it = partials_.begin(); it != partials_.end();) {
        if (nowMs <= it->second.startedMs + timeout) {
            ++it;
            continue;
        }
        ++stats_.expired;
        log_.warnEvery(kLogPeriod, "message of %u bytes incomplete after %llu ms, dropped", it->second.total,
                       static_cast<unsigned long long>(timeout));
        it = partials_.erase(it);
    }
}

void UdpReassembler::clear() {
    partials_.clear();
    completed_.clear();
    completed_.shrink_to_fit();
}

void UdpReassembler::countTruncated(const sockaddr_in& from, size_t room) {
    drop(stats_.truncated, from, "datagram larger than the buffer of", room);
}
