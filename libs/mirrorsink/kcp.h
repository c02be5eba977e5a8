#pragma once
// A reliable, ordered message transport over datagrams: the standard KCP
// segment (24-byte head, one-byte fragment count), acknowledgements,
// retransmission and ordered delivery. One link per video share.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace mirrorsink {

class KcpLink {
public:
    using Output = std::function<void(const uint8_t* data, int length)>;
    static constexpr uint32_t kConversation = 0xBEEFBEEF;
    static constexpr int kMtu = 1400;
    static constexpr int kHead = 24;
    static constexpr int kMss = kMtu - kHead;
    static constexpr int kMaxFragments = 256;
    static constexpr int kMaxMessage = kMss * kMaxFragments;

    KcpLink(int user, Output output);
    // A datagram from the peer; false when it is no segment of this link.
    bool input(const uint8_t* data, int length);
    void update(uint32_t nowMs);
    // Takes the next whole message: 1 when taken, 0 when none is whole yet,
    // -1 when it was longer than limit and dropped.
    int receive(std::vector<uint8_t>& message, size_t limit);
    // Queues a message; false when it is empty or longer than kMaxMessage.
    bool send(const uint8_t* data, int length);
    // Messages sent but not yet acknowledged (senders wait for 0).
    size_t unacknowledged() const { return sendQueue_.size() + sendBuffer_.size(); }
    int user() const { return user_; }

private:
    struct Segment {
        uint8_t cmd = 0;
        uint8_t frg = 0;
        uint16_t wnd = 0;
        uint32_t ts = 0, sn = 0, una = 0;
        std::vector<uint8_t> data;
        uint32_t resendAt = 0, rto = 0;
        int fastAck = 0, transmits = 0;
    };
    void flush(uint32_t now);
    void emitAcks(std::vector<uint8_t>& out);
    void moveReceived();
    void eraseAcknowledged(uint32_t una);
    void updateRto(int32_t rtt);
    uint16_t freeWindow() const;
    void emit(std::vector<uint8_t>& out, const Segment& s);

    int user_;
    Output output_;
    uint32_t sendUna_ = 0, sendNext_ = 0, receiveNext_ = 0;
    uint32_t remoteWindow_ = 1024;
    int32_t srtt_ = 0, rttVar_ = 0;
    uint32_t rto_ = 100;
    uint32_t current_ = 0, nextFlush_ = 0;
    bool updated_ = false;
    std::deque<Segment> sendQueue_, sendBuffer_, receiveQueue_;
    std::map<uint32_t, Segment> receiveBuffer_;
    std::vector<std::pair<uint32_t, uint32_t>> acks_;
};

}  // namespace mirrorsink
