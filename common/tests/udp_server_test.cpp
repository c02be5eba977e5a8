#include "common/net/udp_server.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/base/message.h"
#include "common/tests/udp_test_support.h"
#include "common/net/udp_client.h"
#include "testsupport/row_name.h"

using namespace udptest;

namespace {

// A listening server on 127.0.0.1 at a port nobody held a moment ago.
class ListeningServer {
public:
    explicit ListeningServer(bool listen = true) {
        server.OnRead_fm = inbox.handler();
        for (int attempt = 0; attempt < 5 && !server.Active_b8p(); ++attempt) {
            server.SetPort_u16p(freeUdpPort());
            server.Open(listen, "127.0.0.1");
        }
    }
    sockaddr_in address() const { return loopbackAddress(server.Port_u16p()); }

    Inbox inbox;
    TServerSocket_UDP server;  // declared last: closed before the inbox goes
};

Bytes heartbeat() { return makeHead(kMainSession, 5, kComponentMediaPlayer, kComponentHost).bytes(); }

TEST(UdpServer, ThreeMegabyteMessageArrivesInOneRead) {
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    TClientSocket_UDP client;
    const Bytes sent = patternBytes(3 * 1024 * 1024, 3);
    ASSERT_GT(client.SendBuffer(s.address(), sent.data(), static_cast<int32_t>(sent.size())), 0);
    ASSERT_TRUE(s.inbox.waitCount(1));
    s.server.Close();
    const auto items = s.inbox.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].data.size(), sent.size());
    EXPECT_TRUE(items[0].data == sent);
}

// Sequences one sender sends, followed by a 24-byte marker from the same
// sender: once the marker is read, everything before it has been judged.
constexpr int kPlain = -1;       // a 24-byte message between the fragments
constexpr int kHugeTotal = -2;   // a first fragment announcing 100 MB
constexpr int kPastRoom = -3;    // a later fragment carrying more than its message has left
constexpr int kOverBuffer = -4;  // a first fragment announcing more than the 4 MiB buffer

struct Sequence {
    const char* name;
    std::vector<int> steps;  // fragment indices of one 150000-byte message, or the codes above
    bool messageArrives;
    uint64_t UdpReassemblyStats::*counter;  // the drop it counts (messages when it arrives)
};

void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class FragmentSequence : public ::testing::TestWithParam<Sequence> {};

std::vector<Bytes> datagramsFor(int step, const std::vector<Bytes>& parts) {
    if (step >= 0) return {parts[step]};
    if (step == kPlain) return {heartbeat()};
    if (step == kHugeTotal) return {fragmentDatagram(100u * 1024 * 1024, 0, patternBytes(60000))};
    if (step == kOverBuffer) return {fragmentDatagram(4u * 1024 * 1024 + 1, 0, patternBytes(60000))};
    return {fragmentDatagram(70000, 0, patternBytes(60000)), fragmentDatagram(70000, 1, patternBytes(20000))};
}

TEST_P(FragmentSequence, OnlyAnUnbrokenSequenceArrives) {
    const auto& c = GetParam();
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    const Bytes message = patternBytes(150000, 5);
    const auto parts = fragmentsOf(message);
    PlainDatagramSocket sender;
    for (int step : c.steps)
        for (const auto& d : datagramsFor(step, parts)) ASSERT_TRUE(sender.sendTo(s.address(), d));
    const Bytes marker = makeHead(kMainForward, 77, kComponentTicker, kComponentHost).bytes();
    ASSERT_TRUE(sender.sendTo(s.address(), marker));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto items = s.inbox.items();
            return !items.empty() && items.back().data == marker;
        },
        5s));
    const auto stats = s.server.ReassemblyStats();
    s.server.Close();
    auto items = s.inbox.items();
    items.pop_back();
    size_t messages = 0, plains = 0;
    for (const auto& r : items) {
        if (r.data == message)
            ++messages;
        else if (r.data == heartbeat())
            ++plains;
        else
            ADD_FAILURE() << "unexpected delivery of " << r.data.size() << " bytes";
    }
    EXPECT_EQ(messages, c.messageArrives ? 1u : 0u);
    EXPECT_EQ(plains, static_cast<size_t>(std::count(c.steps.begin(), c.steps.end(), kPlain)));
    EXPECT_GE(stats.*c.counter, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FragmentSequence,
    ::testing::Values(
        Sequence{"InOrder", {0, 1, 2, 3}, true, &UdpReassemblyStats::messages},
        Sequence{"Duplicate", {0, 1, 1, 2, 3}, false, &UdpReassemblyStats::broken},
        Sequence{"Missing", {0, 2, 3}, false, &UdpReassemblyStats::broken},
        Sequence{"Reordered", {0, 2, 1, 3}, false, &UdpReassemblyStats::broken},
        Sequence{"StartedAgain", {0, 1, 0, 1, 2, 3}, false, &UdpReassemblyStats::broken},
        Sequence{"MissingStart", {1, 2, 3}, false, &UdpReassemblyStats::orphans},
        Sequence{"OwnPlainDatagramBetween", {0, 1, kPlain, 2, 3}, false, &UdpReassemblyStats::broken},
        Sequence{"HugeTotalThenGoodMessage", {kHugeTotal, 0, 1, 2, 3}, true, &UdpReassemblyStats::oversize},
        Sequence{"TotalOverBuffer", {kOverBuffer}, false, &UdpReassemblyStats::oversize},
        Sequence{
            "PastTheRoomLeftThenGoodMessage", {kPastRoom, 0, 1, 2, 3}, true, &UdpReassemblyStats::overrun}),
    testsupport::RowName());

// Datagrams that begin with the fragment magic but are no fragments.
struct NotAFragment {
    const char* name;
    Bytes datagram;
};

void PrintTo(const NotAFragment& c, std::ostream* os) { *os << c.name; }

class PlainDatagram : public ::testing::TestWithParam<NotAFragment> {};

Bytes magicDatagram(uint32_t total, uint32_t index, size_t payload) {
    return fragmentDatagram(total, index, patternBytes(payload));
}

TEST_P(PlainDatagram, ArrivesUnchanged) {
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    PlainDatagramSocket sender;
    ASSERT_TRUE(sender.sendTo(s.address(), GetParam().datagram));
    ASSERT_TRUE(s.inbox.waitCount(1));
    s.server.Close();
    EXPECT_EQ(s.inbox.items().at(0).data, GetParam().datagram);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainDatagram,
                         ::testing::Values(NotAFragment{"HeadOnlyTwelveBytes", magicDatagram(100000, 0, 0)},
                                           NotAFragment{"TotalEqualsPayload", magicDatagram(500, 0, 500)},
                                           NotAFragment{"TotalBelowPayload", magicDatagram(10, 0, 500)},
                                           NotAFragment{"TotalZero", magicDatagram(0, 0, 64)},
                                           NotAFragment{"LaterIndexSmallTotal", magicDatagram(40, 3, 64)}),
                         testsupport::RowName());

TEST(UdpServer, LargeMessageSurvivesAHeartbeatFromAnotherSenderBetweenFragments) {
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    const Bytes message = patternBytes(200000, 9);
    const auto parts = fragmentsOf(message);
    PlainDatagramSocket large, small;
    ASSERT_TRUE(large.sendTo(s.address(), parts[0]));
    ASSERT_TRUE(small.sendTo(s.address(), heartbeat()));
    for (size_t i = 1; i < parts.size(); ++i) ASSERT_TRUE(large.sendTo(s.address(), parts[i]));
    ASSERT_TRUE(s.inbox.waitCount(2));
    s.server.Close();
    const auto items = s.inbox.items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data, heartbeat());
    EXPECT_EQ(common::net::hostPort(items[0].peer), small.port());
    EXPECT_TRUE(items[1].data == message);
    EXPECT_EQ(common::net::hostPort(items[1].peer), large.port());
}

TEST(UdpServer, TwoThreadsSendingThroughOneClientNeverInterleaveFragments) {
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    TClientSocket_UDP client;
    constexpr int kPerThread = 8;
    const Bytes first = patternBytes(200000, 1), second = patternBytes(180000, 2);
    auto sendAll = [&](const Bytes& m) {
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_GT(client.SendBuffer(s.address(), m.data(), static_cast<int32_t>(m.size())), 0);
    };
    std::thread a(sendAll, std::cref(first)), b(sendAll, std::cref(second));
    a.join();
    b.join();
    ASSERT_TRUE(s.inbox.waitCount(2 * kPerThread));
    const auto stats = s.server.ReassemblyStats();
    s.server.Close();
    EXPECT_EQ(stats.broken, 0u);
    int firsts = 0, seconds = 0;
    for (const auto& r : s.inbox.items()) {
        if (r.data == first)
            ++firsts;
        else if (r.data == second)
            ++seconds;
        else
            ADD_FAILURE() << "mixed message of " << r.data.size() << " bytes";
    }
    EXPECT_EQ(firsts, kPerThread);
    EXPECT_EQ(seconds, kPerThread);
}

TEST(UdpServer, NoReadAfterClose) {
    std::atomic<int> calls{0};
    std::atomic<bool> inHandler{false};
    TServerSocket_UDP server;
    server.OnRead_fm = [&](uint32_t, uint8_t*, uint32_t, sockaddr_in&) {
        inHandler = true;
        std::this_thread::sleep_for(2ms);  // widens the window in which Close meets a handler
        ++calls;
        inHandler = false;
    };
    server.SetPort_u16p(freeUdpPort());
    ASSERT_TRUE(server.Open(true, "127.0.0.1"));
    std::atomic<bool> stop{false};
    std::thread sender([&, to = loopbackAddress(server.Port_u16p())] {
        PlainDatagramSocket raw;
        while (!stop) {
            raw.sendTo(to, heartbeat());
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return calls >= 5; }, 5s));
    server.Close();
    EXPECT_FALSE(inHandler);
    const int atClose = calls;
    EXPECT_FALSE(testsupport::waitFor([&] { return calls > atClose; }, 300ms));
    stop = true;
    sender.join();
}

TEST(UdpServer, OpenRulesPortAndBufferSizes) {
    TServerSocket_UDP server;
    EXPECT_FALSE(server.Open(true));  // port 0
    EXPECT_EQ(server.ReceiveBufferSize_n32p(), -1);
    server.SetReceiveBufferSize_n32p(65536);  // before Open: no effect
    const uint16_t port = freeUdpPort();
    server.SetPort_u16p(port);
    ASSERT_TRUE(server.Open(true, "127.0.0.1"));
    server.SetPort_u16p(port + 1);
    EXPECT_EQ(server.Port_u16p(), port);
    EXPECT_GE(server.ReceiveBufferSize_n32p(), 4 * 1024 * 1024);
    EXPECT_GE(server.SendBufferSize_n32p(), 4 * 1024 * 1024);
    sockaddr_in peer{};
    EXPECT_EQ(server.ReceiveBuffer(nullptr, 100, peer, 0), 100);
    EXPECT_EQ(server.ReceiveBuffer(nullptr, 0, peer, 0), 0);
    // The port is free again as soon as Close returns, listener or not.
    server.Close();
    EXPECT_EQ(server.SendBuffer(loopbackAddress(port), heartbeat().data(), 24), -1);
    EXPECT_TRUE(server.Open(true, "127.0.0.1"));
}

TEST(UdpServer, OwnerReadsWithoutListenerAndRepliesReachTheClientsPort) {
    ListeningServer s(false);
    ASSERT_TRUE(s.server.Active_b8p());
    EXPECT_FALSE(s.server.Listen_b8p());
    TClientSocket_UDP client;
    const Bytes sent = patternBytes(200000, 4);
    ASSERT_GT(client.SendBuffer(s.address(), sent.data(), static_cast<int32_t>(sent.size())), 0);
    Bytes buffer(4 * 1024 * 1024);
    sockaddr_in peer{};
    ASSERT_EQ(s.server.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), peer, 2000), 200000);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), buffer.begin()));
    const Bytes reply = heartbeat();
    EXPECT_EQ(s.server.SendBuffer(peer, reply.data(), 24), 24);
    sockaddr_in from{};
    Bytes got(100);
    ASSERT_EQ(client.ReceiveBuffer(got.data(), 100, from, 2000), 24);
    got.resize(24);
    EXPECT_EQ(got, reply);
    EXPECT_EQ(common::net::hostPort(from), s.server.Port_u16p());
    // Nothing more queued: the wait ends at its time-out.
    EXPECT_EQ(s.server.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), peer, 50), -1);
}

}  // namespace

namespace {

TEST(UdpServer, SmallerReceiveBufferBoundsTheMessagesItTakes) {
    ListeningServer s;
    ASSERT_TRUE(s.server.Active_b8p());
    // The socket's own queue shrinks with the buffer: one message at a time.
    s.server.SetReceiveBufferSize_n32p(1024 * 1024);
    TClientSocket_UDP client;
    const Bytes tooLarge = patternBytes(1200000, 1), fits = patternBytes(900000, 2);
    const uint32_t tooLargeFragments = planFragments(static_cast<uint32_t>(tooLarge.size()))->datagrams();
    ASSERT_GT(client.SendBuffer(s.address(), tooLarge.data(), static_cast<int32_t>(tooLarge.size())), 0);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto st = s.server.ReassemblyStats();
            return st.oversize == 1 && st.orphans == tooLargeFragments - 1;
        },
        5s));
    ASSERT_GT(client.SendBuffer(s.address(), fits.data(), static_cast<int32_t>(fits.size())), 0);
    ASSERT_TRUE(s.inbox.waitCount(1));
    s.server.Close();
    EXPECT_TRUE(s.inbox.items().at(0).data == fits);
    EXPECT_EQ(s.inbox.calls(), 1u);
}

}  // namespace
