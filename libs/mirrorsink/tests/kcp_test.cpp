// The KCP kit between two links through a lossy relay on a simulated clock,
// and KCP video (252, and FEC over KCP, 206) from a sender over loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "libs/mirrorsink/kcp.h"
#include "libs/mirrorsink/msock.h"
#include "libs/mirrorsink/tests/fec_sender.h"
#include "libs/mirrorsink/tests/host_recorder.h"
#include "libs/mirrorsink/tests/stream.h"

using namespace std::chrono_literals;
using mirrorsink::KcpLink;
namespace sock = mirrorsink::sock;

namespace {

using Bytes = std::vector<uint8_t>;

// Datagrams in flight: some dropped, the rest held for a random while, so
// they overtake each other.
struct Relay {
    // The seed fixes which datagrams are lost and how long the others take, so a failing run can
    // be repeated exactly.
    Relay(double loss, unsigned seed) : loss(loss), random(seed) {}
    void carry(const uint8_t* data, int length, uint32_t now) {
        if (std::uniform_real_distribution<>(0, 1)(random) < loss) return;
        // On a lossy relay the delay is 1 to 6 ms: a datagram sent at 100 is due at 101 to 106 and
        // can be overtaken. Without loss it is 1 ms, which keeps the order.
        uint32_t at = now + 1 + static_cast<uint32_t>(loss > 0 ? random() % 6 : 0);
        flight.push_back({at, Bytes(data, data + length)});
    }
    // Takes out everything due by now, in the order it was sent. erase returns the next entry, so
    // the iterator only moves on when an entry stays.
    std::vector<Bytes> due(uint32_t now) {
        std::vector<Bytes> out;
        for (auto it = flight.begin(); it != flight.end();) {
            if (it->first <= now) {
                out.push_back(std::move(it->second));
                it = flight.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }
    double loss;
    std::mt19937 random;
    std::vector<std::pair<uint32_t, Bytes>> flight;
};

// Two links joined by one relay for each direction, on a clock that only step() moves. The links'
// callbacks hold this, so a Pair must not be copied or moved. The clock and relays are declared
// before the links, so they exist when a callback first runs.
struct Pair {
    explicit Pair(double loss)
        : toReceiver(loss, 1), toSender(loss, 2),
          sender(0, [this](const uint8_t* d, int n) { toReceiver.carry(d, n, now); }),
          receiver(0, [this](const uint8_t* d, int n) { toSender.carry(d, n, now); }) {}
    // One millisecond: the receiver works as the library does for each datagram.
    void step() {
        // The clock moves first. As a relay delays by at least 1 ms, an answer sent during this
        // step cannot arrive before the next one.
        ++now;
        for (const Bytes& d : toReceiver.due(now)) {
            EXPECT_TRUE(receiver.input(d.data(), static_cast<int>(d.size())));
            receiver.update(now);
            Bytes m;
            while (receiver.receive(m, 2 * 1024 * 1024) == 1) got.push_back(m);
            receiver.update(now);
        }
        for (const Bytes& d : toSender.due(now)) sender.input(d.data(), static_cast<int>(d.size()));
        sender.update(now);
    }
    uint32_t now = 0;
    Relay toReceiver, toSender;
    KcpLink sender, receiver;
    std::vector<Bytes> got;
};

Bytes message(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<uint8_t>(random());
    return b;
}

// Loses a tenth of the datagrams in each direction, acknowledgements included. Sizes climb from a
// single byte, and the last message has the largest size allowed.
TEST(MirrorKcp, LossyRelayDeliversEveryMessageWholeAndInOrder) {
    Pair p(0.10);
    std::vector<Bytes> sent;
    for (int i = 0; i < 200; ++i) {
        size_t size = i == 199 ? KcpLink::kMaxMessage : 1 + static_cast<size_t>(i) * (KcpLink::kMaxMessage / 200);
        sent.push_back(message(size, static_cast<unsigned>(i)));
    }
    size_t next = 0;
    // The limit is ten minutes of simulated time, so a stalled link ends in a failed count instead
    // of an endless loop.
    while (p.got.size() < sent.size() && p.now < 600000) {
        // Keep a few messages queued, as a sender of access units does.
        while (next < sent.size() && p.sender.unacknowledged() < 600) {
            ASSERT_TRUE(p.sender.send(sent[next].data(), static_cast<int>(sent[next].size())));
            ++next;
        }
        p.step();
    }
    ASSERT_EQ(p.got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(p.got[i], sent[i]) << i;
}

// Checks both borders: one byte above kMaxMessage and an empty message are refused, exactly
// kMaxMessage is taken.
TEST(MirrorKcp, SenderRefusesWhatASegmentRunCannotCarry) {
    KcpLink link(0, [](const uint8_t*, int) {});
    Bytes big(KcpLink::kMaxMessage + 1);
    EXPECT_FALSE(link.send(big.data(), static_cast<int>(big.size())));
    EXPECT_FALSE(link.send(big.data(), 0));
    EXPECT_TRUE(link.send(big.data(), KcpLink::kMaxMessage));
}

TEST(MirrorKcp, WithoutLossTheFirstMessageArrivesWithinOneUpdateInterval) {
    Pair p(0.0);
    // Lets both links run through their first updates, so that the measured time covers only the
    // message and not the start.
    for (int i = 0; i < 3; ++i) p.step();  // both links running
    Bytes m = message(300, 9);
    ASSERT_TRUE(p.sender.send(m.data(), static_cast<int>(m.size())));
    uint32_t sentAt = p.now;
    while (p.got.empty() && p.now < sentAt + 1000) p.step();
    ASSERT_EQ(p.got.size(), 1u);
    // Time is counted on the simulated clock, so a slow machine cannot upset this limit.
    EXPECT_LE(p.now - sentAt, 10u);
    EXPECT_EQ(p.got[0], m);
}

TEST(MirrorKcp, ForeignOrTruncatedDatagramsAreRefused) {
    KcpLink link(0, [](const uint8_t*, int) {});
    Bytes other(24, 0);
    EXPECT_FALSE(link.input(other.data(), 24));  // another conversation
    // The last four bytes are the payload length, 100 in little-endian order, but the datagram
    // ends with its 24-byte head. Passing only 10 bytes below cuts into the head itself.
    Bytes head{0xEF, 0xBE, 0xEF, 0xBE, 81, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0};
    EXPECT_FALSE(link.input(head.data(), 24));  // claims 100 bytes it does not carry
    EXPECT_FALSE(link.input(head.data(), 10));
    Bytes m;
    // Refused input must leave nothing behind for receive to hand out.
    EXPECT_EQ(link.receive(m, 100), 0);
}

// A sender of the test over loopback: KCP messages out of one UDP socket,
// acknowledgements read back on it.
void sendOverKcp(int udp, const std::vector<Bytes>& messages, std::atomic<bool>& stop) {
    // The link lives on this thread alone; its output goes straight to the library's UDP port, and
    // replies return on the same socket.
    KcpLink link(0, [udp](const uint8_t* d, int n) {
        sock::sendTo(udp, sock::loopbackIp(), 40000, d, static_cast<size_t>(n));
    });
    auto start = std::chrono::steady_clock::now();
    // Milliseconds since the start, so the link's 32-bit clock begins near zero.
    auto ms = [&] {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    // Everything is queued up front. The updates in the loop below then send it as the window
    // allows and repeat what was lost.
    for (const Bytes& m : messages) link.send(m.data(), static_cast<int>(m.size()));
    uint8_t buffer[4096];
    while (!stop) {
        link.update(ms());
        // The short wait also paces the loop: without replies, update still runs about every 2 ms.
        // Only stop ends it, so lost segments are resent until the test has seen enough.
        if (sock::waitReadable(udp, 2) == 1) {
            uint32_t ip;
            uint16_t port;
            int n = sock::receiveFrom(udp, buffer, sizeof buffer, &ip, &port);
            if (n > 0) link.input(buffer, n);
        }
    }
}

// The number is sent as the greeting's transport byte and also decides whether messages carry
// plain access units or FEC units.
struct TransportCase {
    const char* name;
    int transport;
};

class MirrorKcpVideo : public ::testing::TestWithParam<TransportCase> {};

TEST_P(MirrorKcpVideo, AccessUnitsArriveUnchanged) {
    ASSERT_TRUE(mstest::startLibrary(1, 16));
    {
        mstest::Sender s;
        ASSERT_EQ(s.greet(static_cast<uint8_t>(GetParam().transport)).back(), GetParam().transport);
        ASSERT_TRUE(s.sendFrame({0x13}));
        ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
        std::vector<mstest::Unit> units = mstest::makeUnits(30, 100000);
        std::vector<Bytes> messages;
        if (GetParam().transport == 252) {
            messages = units;
        } else {
            mstest::FecSender fec(8, 2, 1000);
            for (size_t i = 0; i < units.size(); ++i) fec.addSample(units[i], i < 2);
            std::vector<mstest::FecFrame> frames = fec.flush();
            // Two frames share one KCP message. Each group has 8 + 2 frames, so the total is even
            // and the pairing leaves none over.
            for (size_t i = 0; i + 1 < frames.size(); i += 2) messages.push_back(fec.unit({&frames[i], &frames[i + 1]}));
        }
        int udp = sock::udpBind(0, sock::loopbackIp());
        std::atomic<bool> stop{false};
        // std::thread copies its arguments, and an atomic cannot be copied, so stop goes in by
        // reference and must outlive the thread.
        std::thread sender(sendOverKcp, udp, messages, std::ref(stop));
        // The result is kept and asserted only after the join. A failing ASSERT here would return
        // with the thread still running, and destroying a joinable std::thread ends the program.
        // The socket is closed after the join as well, since the thread uses it.
        bool all = mstest::waitUnits(0, units.size(), 30s);
        stop = true;
        sender.join();
        sock::closeFd(udp);
        ASSERT_TRUE(all);
        EXPECT_EQ(mstest::units(0), units);
    }
    mstest::stopLibrary();
}

INSTANTIATE_TEST_SUITE_P(Table, MirrorKcpVideo,
                         ::testing::Values(TransportCase{"kcp", 252}, TransportCase{"fec_over_kcp", 206}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
