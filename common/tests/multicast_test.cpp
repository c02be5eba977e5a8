/*
 * Runs the multicast socket against plain datagram sockets on the same machine: group traffic in,
 * replies and large sends out, wake-ups at the time-out, and what closing and reopening keep or
 * reset. Cases that need a route to the group first ask whyNoMulticast and skip when it returns a
 * reason. JoinedSocket then gives them an opened socket whose read handler either records into an
 * inbox or is the case's own lambda. The last case works on a socket that was never opened, so it
 * needs no route.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/base/message.h"
#include "common/net/multicast_socket.h"
#include "common/tests/udp_test_support.h"

using namespace udptest;

namespace {

constexpr const char* kGroup = "228.228.228.218";

// Multicast needs a route for the group, which only the private namespace of
// the test run gives (scripts/netns-run.sh); elsewhere the cases skip.
std::string whyNoMulticast() {
    if (!std::getenv("WALL_IN_NETNS"))
        return "not inside the test namespace (run under scripts/netns-run.sh)";
    PlainDatagramSocket probe("0.0.0.0");
    const auto group = common::net::makeAddress(kGroup, 9);
    // Connecting a UDP socket sends nothing; the kernel only looks up a route, so a failure here
    // shows that the group can't be reached without spending a packet.
    if (::connect(probe.fd(), reinterpret_cast<const sockaddr*>(&*group), sizeof *group) != 0)
        return std::string("no route for ") + kGroup;
    return {};
}

// GTEST_SKIP returns from the function it stands in, so this is a macro for use directly in a test
// body. An empty reason lets the case go on.
#define SKIP_WITHOUT_MULTICAST() \
    if (const auto why = whyNoMulticast(); !why.empty()) GTEST_SKIP() << why

// A socket joined to the test group at a port nobody held a moment ago.
class JoinedSocket {
public:
    // Without a handler the inbox's is used; a handler must be in place before Open.
    explicit JoinedSocket(FMulticastSocketOnRead_UDP handler = nullptr) {
        socket.OnClientRead_fm = handler ? std::move(handler) : inbox.handler();
        socket.SetMulticastIP_s8p(kGroup);
        // Another process can take the port between freeUdpPort and Open, so up to five ports are
        // tried. A constructor can't assert: after five failures the socket simply stays closed,
        // and the case has to check Active_b8p.
        for (int attempt = 0; attempt < 5 && !socket.Active_b8p(); ++attempt) {
            socket.SetMulticastPort_u16p(freeUdpPort());
            socket.Open();
        }
    }
    Inbox inbox;
    TMulticastSocket_UDP socket;  // declared last: closed before the inbox goes
};

// The test's own sender: multicast loop-back on, so the group's local members see it.
PlainDatagramSocket groupSender() {
    PlainDatagramSocket s("0.0.0.0");
    common::net::setIntOption(s.fd(), IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    return s;
}

TEST(MulticastSocket, ReceivesFromTheGroupAndAnswersTheSender) {
    SKIP_WITHOUT_MULTICAST();
    const Bytes answer = makeHead(kMainQuery, 1, kComponentHost, kComponentTouchConsole).bytes();
    Inbox inbox;
    // The handler has to answer through a socket that is still being constructed when the lambda
    // is made, so it reaches it through this pointer, filled in afterwards.
    std::atomic<TMulticastSocket_UDP*> self{nullptr};
    JoinedSocket m([&, record = inbox.handler()](uint32_t h, uint8_t* d, uint32_t n, sockaddr_in& peer) {
        record(h, d, n, peer);
        self.load()->SendBuffer(peer, answer.data(), static_cast<int32_t>(answer.size()));
    });
    self = &m.socket;  // no datagram reaches the handler before the beacon below
    ASSERT_TRUE(m.socket.Active_b8p());
    EXPECT_FALSE(m.socket.LoopBack_b8p());
    const PlainDatagramSocket console = groupSender();
    const Bytes beacon = makeHead(kMainQuery, 0, kComponentTouchConsole, kComponentHost).bytes();
    ASSERT_TRUE(console.sendTo(*common::net::makeAddress(kGroup, m.socket.MulticastPort_u16p()), beacon));
    ASSERT_TRUE(inbox.waitCount(1));
    EXPECT_EQ(inbox.items()[0].data, beacon);
    // The recorded peer is the sender's own address and not the group's, which is what lets the
    // handler answer it directly.
    EXPECT_EQ(common::net::hostPort(inbox.items()[0].peer), console.port());
    const auto reply = console.receive(2s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, answer);
    m.socket.Close();
}

// One row: the size given to a single SendBuffer call and the datagrams it must arrive as, in
// order.
struct Pieces {
    int32_t bytes;
    std::vector<size_t> datagrams;
};

void PrintTo(const Pieces& p, std::ostream* os) { *os << p.bytes << " bytes"; }

class MulticastSplit : public ::testing::TestWithParam<Pieces> {};

TEST_P(MulticastSplit, LargeSendGoesInHeadlessPieces) {
    SKIP_WITHOUT_MULTICAST();
    const auto& [bytes, sizes] = GetParam();
    JoinedSocket m;
    ASSERT_TRUE(m.socket.Active_b8p());
    PlainDatagramSocket receiver;
    const Bytes sent = patternBytes(bytes, 6);
    EXPECT_EQ(m.socket.SendBuffer(receiver.address(), sent.data(), bytes), bytes);
    const auto got = receiver.receiveMany(sizes.size());
    ASSERT_EQ(got.size(), sizes.size());
    EXPECT_FALSE(receiver.receive(50ms)) << "more datagrams than the table has";
    Bytes joined;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].size(), sizes[i]) << "datagram " << i;
        joined.insert(joined.end(), got[i].begin(), got[i].end());
    }
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two buffers of up to 130600
    // bytes.
    EXPECT_TRUE(joined == sent);
}

// Pieces of 65000 bytes are cut off until the rest fits one datagram. 130400 leaves 65400, which
// goes out whole; 130600 leaves 65600, which is too much and is cut again into 65000 and 600.
INSTANTIATE_TEST_SUITE_P(Sizes, MulticastSplit,
                         ::testing::Values(Pieces{65000, {65000}}, Pieces{65499, {65499}},
                                           Pieces{130000, {65000, 65000}}, Pieces{130400, {65000, 65400}},
                                           Pieces{130600, {65000, 65000, 600}}));

TEST(MulticastSocket, WakesTheHandlerAtTheTimeOut) {
    SKIP_WITHOUT_MULTICAST();
    std::atomic<int> wakeUps{0}, others{0};
    JoinedSocket m([&](uint32_t, uint8_t* d, uint32_t n, sockaddr_in&) {
        // A wake-up is a null pointer together with the size kMulticastWakeUpSize. Anything else
        // is counted in others, which must stay zero because nobody sends to the group here.
        ++(d == nullptr && n == kMulticastWakeUpSize ? wakeUps : others);
    });
    ASSERT_TRUE(m.socket.Active_b8p());
    m.socket.SetReceive_Timeout_u32p(100);
    EXPECT_FALSE(testsupport::waitFor([&] { return wakeUps > 0; }, 300ms)) << "wake-up is off by default";
    m.socket.SetWakeUp_AtTimeout_b8p(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return wakeUps >= 2; }, 3s));
    m.socket.Close();
    EXPECT_EQ(others.load(), 0);
}

TEST(MulticastSocket, CloseResetsTheTimeOutAndReopensOnTheSamePort) {
    SKIP_WITHOUT_MULTICAST();
    JoinedSocket m;
    ASSERT_TRUE(m.socket.Active_b8p());
    EXPECT_EQ(m.socket.Receive_Timeout_u32p(), 2000u);
    m.socket.SetWakeUp_AtTimeout_b8p(true);
    const uint16_t port = m.socket.MulticastPort_u16p();
    m.socket.Close();
    // Close drops both receive settings, and the reopen below doesn't bring the 2000 back. A
    // caller who wants other values must set them again after a Close.
    EXPECT_EQ(m.socket.Receive_Timeout_u32p(), 1000u);
    EXPECT_FALSE(m.socket.WakeUp_AtTimeout_b8p());
    m.socket.SetLoopBack_b8p(true);  // closed: ignored
    EXPECT_FALSE(m.socket.LoopBack_b8p());
    ASSERT_TRUE(m.socket.Open());
    EXPECT_EQ(m.socket.MulticastPort_u16p(), port);
    EXPECT_EQ(m.socket.Receive_Timeout_u32p(), 1000u);
    m.socket.SetMulticastPort_u16p(port + 1);  // active: ignored
    EXPECT_EQ(m.socket.MulticastPort_u16p(), port);
    m.socket.SetLoopBack_b8p(true);
    EXPECT_TRUE(m.socket.LoopBack_b8p());
}

TEST(MulticastSocket, ClosedSocketRefusesSendsAndReads) {
    TMulticastSocket_UDP m;
    const Bytes data = patternBytes(10);
    EXPECT_EQ(m.SendBuffer(data.data(), 10), -1);
    sockaddr_in peer{};
    Bytes buffer(10);
    EXPECT_EQ(m.ReceiveBuffer(buffer.data(), 10, peer), -1);
    EXPECT_EQ(m.ReceiveBufferSize_n32p(), -1);
    EXPECT_EQ(m.MulticastPort_u16p(), 3698);
    EXPECT_EQ(m.MulticastIP_s8p(), "239.218.218.218");
    // Open refuses port 0, which the system would otherwise take as a request for any free port.
    m.SetMulticastPort_u16p(0);
    EXPECT_FALSE(m.Open());
}

}  // namespace
