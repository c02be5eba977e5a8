#pragma once
// The fragment protocol of the system's datagrams: a message larger than one
// datagram should carry is cut into fragments, each behind a 12-byte head, and
// put together again by the receiver. The sender's split and the receiver's
// reassembly live here together so that both halves can be tested without sockets.
#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/log.h"

constexpr uint32_t kFragmentMagic = 0x534B5758;
constexpr size_t kFragmentHeadSize = 12;
constexpr size_t kWholeDatagramMax = 61440;  // larger messages are fragmented
constexpr size_t kFragmentDatagramMax = kWholeDatagramMax + kFragmentHeadSize;
constexpr size_t kLastFragmentMin = 1024;

// Little-endian on the wire: magic, total size of the message (heads not
// counted), fragment index counting up from 0.
struct RFragmentHead {
    uint32_t Magic_u32 = kFragmentMagic;
    uint32_t TotalSize_u32 = 0;
    uint32_t Index_u32 = 0;

    void writeTo(uint8_t* at) const;  // 12 bytes
    // The head of a datagram longer than 12 bytes that starts with the magic.
    static std::optional<RFragmentHead> read(std::span<const uint8_t> datagram);
};

// fullCount fragments of fullPayload bytes, then one of lastPayload bytes.
struct FragmentPlan {
    uint32_t fullCount = 0;
    uint32_t fullPayload = 0;
    uint32_t lastPayload = 0;
    uint32_t datagrams() const { return fullCount + 1; }
};
// nullopt: the message goes whole, as one datagram without a fragment head.
std::optional<FragmentPlan> planFragments(uint32_t size);

// What the reassembly dropped, by reason.
struct UdpReassemblyStats {
    uint64_t messages = 0;   // put together and handed on
    uint64_t oversize = 0;   // announced total larger than the receive buffer
    uint64_t overrun = 0;    // fragment carrying more than its message has left
    uint64_t broken = 0;     // duplicate, missing, reordered or interrupted sequence
    uint64_t orphans = 0;    // a later fragment whose message never started
    uint64_t expired = 0;    // still incomplete after the time-out
    uint64_t evicted = 0;    // pushed out by a newer message when the table was full
    uint64_t truncated = 0;  // datagram larger than the receive buffer
};

// Puts fragmented messages together, one partial message per sender address.
// Kept per sender: a heartbeat from another program between two fragments used
// to reset the only buffer and lose the large message. Not thread-safe; the
// socket that owns it serialises its use.
class UdpReassembler {
public:
    enum class Outcome {
        Plain,     // not a fragment: the datagram itself is the message
        Complete,  // the last fragment: message holds the whole message
        Held,      // a fragment kept until its message is complete
        Dropped,   // bad or out-of-sequence fragment, counted in stats()
    };
    struct Result {
        Outcome outcome = Outcome::Dropped;
        std::span<const uint8_t> message;  // valid until the next feed
    };
    struct Limits {
        std::chrono::milliseconds timeout{2000};  // for an incomplete message
        size_t maxPartials = 16;                  // held at once, the oldest goes first
    };

    UdpReassembler() : UdpReassembler(Limits{}) {}
    explicit UdpReassembler(Limits limits) : limits_(limits) {}

    // room: the most bytes a whole message may have (the receive buffer's size).
    Result feed(const sockaddr_in& from, std::span<const uint8_t> datagram, size_t room, uint64_t nowMs);
    // Drops partial messages older than the time-out.
    void expire(uint64_t nowMs);
    void clear();
    void countTruncated(const sockaddr_in& from, size_t room);

    const UdpReassemblyStats& stats() const { return stats_; }
    size_t heldCount() const { return partials_.size(); }

private:
    struct Partial {
        uint32_t total = 0;
        uint32_t nextIndex = 1;
        uint64_t startedMs = 0;
        std::vector<uint8_t> bytes;  // grows with what arrived, never past total
    };
    using Peer = uint64_t;  // address and port

    Result start(Peer peer, const sockaddr_in& from, const RFragmentHead& head,
                 std::span<const uint8_t> payload, size_t room, uint64_t nowMs);
    Result proceed(Partial& partial, Peer peer, const sockaddr_in& from, const RFragmentHead& head,
                   std::span<const uint8_t> datagram, size_t room);
    Result drop(uint64_t& counter, const sockaddr_in& from, const char* why, uint64_t value);
    void makeRoom(const sockaddr_in& from);

    Limits limits_;
    std::map<Peer, Partial> partials_;
    std::vector<uint8_t> completed_;
    UdpReassemblyStats stats_;
    platform::Log log_{"udp"};
};
