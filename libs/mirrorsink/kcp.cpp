#include "libs/mirrorsink/kcp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mirrorsink {
namespace {

constexpr uint8_t kPush = 81;
constexpr uint8_t kAck = 82;
constexpr uint8_t kWindowAsk = 83;
constexpr uint8_t kWindowTell = 84;
constexpr uint32_t kWindow = 1024;
constexpr uint32_t kInterval = 10;  // 5 ms asked for; the kit's floor is 10
constexpr uint32_t kMinRto = 10;
constexpr uint32_t kMaxRto = 60000;
constexpr int kFastResend = 1;
constexpr int kFastLimit = 5;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t diff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

}  // namespace

KcpLink::KcpLink(int user, Output output) : user_(user), output_(std::move(output)) {}

uint16_t KcpLink::freeWindow() const {
    return static_cast<uint16_t>(receiveQueue_.size() < kWindow ? kWindow - receiveQueue_.size() : 0);
}

void KcpLink::emit(std::vector<uint8_t>& out, const Segment& s) {
    if (out.size() + kHead + s.data.size() > static_cast<size_t>(kMtu)) {
        output_(out.data(), static_cast<int>(out.size()));
        out.clear();
    }
    put32(out, kConversation);
    out.push_back(s.cmd);
    out.push_back(s.frg);
    out.push_back(static_cast<uint8_t>(s.wnd));
    out.push_back(static_cast<uint8_t>(s.wnd >> 8));
    put32(out, s.ts);
    put32(out, s.sn);
    put32(out, s.una);
    put32(out, static_cast<uint32_t>(s.data.size()));
    out.insert(out.end(), s.data.begin(), s.data.end());
}

bool KcpLink::send(const uint8_t* data, int length) {
    if (data == nullptr || length <= 0 || length > kMaxMessage) return false;
    int count = (length + kMss - 1) / kMss;
    for (int i = 0; i < count; ++i) {
        Segment s;
        int piece = std::min(kMss, length - i * kMss);
        s.data.assign(data + i * kMss, data + i * kMss + piece);
        s.frg = static_cast<uint8_t>(count - i - 1);
        sendQueue_.push_back(std::move(s));
    }
    return true;
}

int KcpLink::receive(std::vector<uint8_t>& message, size_t limit) {
    if (receiveQueue_.empty()) return 0;
    size_t fragments = static_cast<size_t>(receiveQueue_.front().frg) + 1;
    if (receiveQueue_.size() < fragments) return 0;
    size_t size = 0;
    for (size_t i = 0; i < fragments; ++i) size += receiveQueue_[i].data.size();
    bool fits = size <= limit;
    message.clear();
    for (size_t i = 0; i < fragments; ++i) {
        if (fits) message.insert(message.end(), receiveQueue_.front().data.begin(), receiveQueue_.front().data.end());
        receiveQueue_.pop_front();
    }
    moveReceived();
    return fits ? 1 : -1;  // one beyond the limit is dropped, so the ones behind it still come
}

void KcpLink::updateRto(int32_t rtt) {
    // The time an acknowledgement brings back is the peer's word: one from a
    // forged or stale stamp can be any size, and no round trip is longer
    // than the longest retransmission time.
    rtt = std::min<int32_t>(rtt, static_cast<int32_t>(kMaxRto));
    if (srtt_ == 0) {
        srtt_ = rtt;
        rttVar_ = rtt / 2;
    } else {
        int32_t delta = std::abs(rtt - srtt_);
        rttVar_ = (3 * rttVar_ + delta) / 4;
        srtt_ = std::max<int32_t>(1, (7 * srtt_ + rtt) / 8);
    }
    uint32_t rto = static_cast<uint32_t>(srtt_) + std::max<uint32_t>(kInterval, 4 * static_cast<uint32_t>(rttVar_));
    rto_ = std::clamp(rto, kMinRto, kMaxRto);
}

void KcpLink::eraseAcknowledged(uint32_t una) {
    while (!sendBuffer_.empty() && diff(sendBuffer_.front().sn, una) < 0) sendBuffer_.pop_front();
    sendUna_ = sendBuffer_.empty() ? sendNext_ : sendBuffer_.front().sn;
}

void KcpLink::moveReceived() {
    while (!receiveBuffer_.empty() && receiveQueue_.size() < kWindow) {
        auto it = receiveBuffer_.begin();
        if (it->first != receiveNext_) break;
        receiveQueue_.push_back(std::move(it->second));
        receiveBuffer_.erase(it);
        ++receiveNext_;
    }
}

bool KcpLink::input(const uint8_t* data, int length) {
    if (data == nullptr || length < kHead) return false;
    bool acked = false;
    uint32_t maxAck = 0;
    while (length >= kHead) {
        if (get32(data) != kConversation) return false;
        Segment s;
        s.cmd = data[4];
        s.frg = data[5];
        s.wnd = static_cast<uint16_t>(data[6] | data[7] << 8);
        s.ts = get32(data + 8);
        s.sn = get32(data + 12);
        s.una = get32(data + 16);
        uint32_t size = get32(data + 20);
        data += kHead;
        length -= kHead;
        if (size > static_cast<uint32_t>(length) || size > static_cast<uint32_t>(kMss)) return false;
        if (s.cmd != kPush && s.cmd != kAck && s.cmd != kWindowAsk && s.cmd != kWindowTell) return false;
        remoteWindow_ = s.wnd;
        eraseAcknowledged(s.una);
        if (s.cmd == kAck) {
            if (diff(current_, s.ts) >= 0) updateRto(diff(current_, s.ts));
            for (auto it = sendBuffer_.begin(); it != sendBuffer_.end(); ++it) {
                if (it->sn == s.sn) {
                    sendBuffer_.erase(it);
                    break;
                }
            }
            sendUna_ = sendBuffer_.empty() ? sendNext_ : sendBuffer_.front().sn;
            if (!acked || diff(s.sn, maxAck) > 0) maxAck = s.sn;
            acked = true;
        } else if (s.cmd == kPush) {
            if (diff(s.sn, receiveNext_ + kWindow) < 0) {
                acks_.emplace_back(s.sn, s.ts);
                if (diff(s.sn, receiveNext_) >= 0 && receiveBuffer_.count(s.sn) == 0) {
                    s.data.assign(data, data + size);
                    receiveBuffer_.emplace(s.sn, std::move(s));
                }
                moveReceived();
            }
        }
        data += size;
        length -= static_cast<int>(size);
    }
    if (acked) {
        for (Segment& s : sendBuffer_) {
            if (diff(s.sn, maxAck) < 0) ++s.fastAck;
        }
    }
    return true;
}

void KcpLink::emitAcks(std::vector<uint8_t>& out) {
    Segment head;
    head.cmd = kAck;
    head.wnd = freeWindow();
    head.una = receiveNext_;
    for (auto [sn, ts] : acks_) {
        head.sn = sn;
        head.ts = ts;
        emit(out, head);
    }
    acks_.clear();
}

void KcpLink::flush(uint32_t now) {
    std::vector<uint8_t> out;
    emitAcks(out);
    uint16_t freeSlots = freeWindow();

    uint32_t window = std::min<uint32_t>(kWindow, remoteWindow_);
    while (!sendQueue_.empty() && diff(sendNext_, sendUna_ + window) < 0) {
        Segment s = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        s.cmd = kPush;
        s.sn = sendNext_++;
        sendBuffer_.push_back(std::move(s));
    }
    for (Segment& s : sendBuffer_) {
        bool send = false;
        if (s.transmits == 0) {
            send = true;
            s.rto = rto_;
            s.resendAt = now + s.rto;
        } else if (diff(now, s.resendAt) >= 0) {
            send = true;
            s.rto += s.rto / 2;  // no-delay: grow by half rather than double
            s.resendAt = now + s.rto;
        } else if (s.fastAck >= kFastResend && s.transmits <= kFastLimit) {
            send = true;
            s.fastAck = 0;
            s.resendAt = now + s.rto;
        }
        if (!send) continue;
        ++s.transmits;
        s.ts = now;
        s.wnd = freeSlots;
        s.una = receiveNext_;
        emit(out, s);
    }
    if (!out.empty()) output_(out.data(), static_cast<int>(out.size()));
}

void KcpLink::update(uint32_t now) {
    current_ = now;
    if (!updated_) {
        updated_ = true;
        nextFlush_ = now;
    }
    int32_t slap = diff(now, nextFlush_);
    if (slap >= 10000 || slap < -10000) {
        nextFlush_ = now;
        slap = 0;
    }
    if (slap >= 0) {
        nextFlush_ += kInterval;
        if (diff(now, nextFlush_) >= 0) nextFlush_ = now + kInterval;
        flush(now);
    } else if (!acks_.empty()) {
        // Acknowledgements go at once so the peer's clock of round trips stays true.
        std::vector<uint8_t> out;
        emitAcks(out);
        if (!out.empty()) output_(out.data(), static_cast<int>(out.size()));
    }
}

}  // namespace mirrorsink
