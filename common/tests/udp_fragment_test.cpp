#include "common/net/udp_fragment.h"

#include <gtest/gtest.h>

#include <numeric>

#include "common/tests/udp_test_support.h"
#include "common/net/udp_client.h"
#include "common/net/udp_server.h"

using namespace udptest;

namespace {

struct Split {
    uint32_t bytes;
    std::vector<size_t> datagrams;  // sizes on the wire, fragment heads included
};

void PrintTo(const Split& s, std::ostream* os) { *os << s.bytes << " bytes"; }

class Fragmenting : public ::testing::TestWithParam<Split> {};

TEST_P(Fragmenting, DatagramsOnTheWireFollowTheTable) {
    const auto& [bytes, sizes] = GetParam();
    PlainDatagramSocket receiver;
    TClientSocket_UDP client;
    const Bytes sent = patternBytes(bytes);
    EXPECT_EQ(client.SendBuffer(receiver.address(), sent.data(), static_cast<int32_t>(sent.size())),
              static_cast<int32_t>(sizes.back()));
    const auto got = receiver.receiveMany(sizes.size());
    ASSERT_EQ(got.size(), sizes.size());
    EXPECT_FALSE(receiver.receive(50ms)) << "more datagrams than the table has";
    if (sizes.size() == 1) {
        EXPECT_EQ(got[0], sent);  // whole, no fragment head
        return;
    }
    Bytes joined;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].size(), sizes[i]) << "datagram " << i;
        const auto head = RFragmentHead::read(got[i]);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->TotalSize_u32, bytes);
        EXPECT_EQ(head->Index_u32, i);
        joined.insert(joined.end(), got[i].begin() + kFragmentHeadSize, got[i].end());
    }
    EXPECT_EQ(joined, sent);
}

TEST_P(Fragmenting, ServerReadsOneMessageEqualToWhatWasSent) {
    const auto& [bytes, sizes] = GetParam();
    TServerSocket_UDP server;
    Inbox inbox;
    server.OnRead_fm = inbox.handler();
    server.SetPort_u16p(freeUdpPort());
    ASSERT_TRUE(server.Open(true, "127.0.0.1"));
    TClientSocket_UDP client;
    const Bytes sent = patternBytes(bytes, 7);
    ASSERT_GT(
        client.SendBuffer("127.0.0.1", server.Port_u16p(), sent.data(), static_cast<int32_t>(sent.size())),
        0);
    ASSERT_TRUE(inbox.waitCount(1));
    server.Close();
    const auto items = inbox.items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].data, sent);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Fragmenting,
                         ::testing::Values(Split{1, {1}}, Split{61440, {61440}},
                                           Split{61441, {60417 + 12, 1024 + 12}},
                                           Split{200000, {49756, 49756, 49756, 49756, 1036}},
                                           Split{200003, {49756, 49756, 49756, 49756, 1039}}));

TEST(FragmentPlan, EveryDatagramStaysBelowTheLimitAndTheLastKeepsAKilobyte) {
    for (uint32_t size : {61441u, 61440u * 2, 61440u * 2 + 1, 1000000u, 3u * 1024 * 1024, 4u * 1024 * 1024}) {
        const auto plan = planFragments(size);
        ASSERT_TRUE(plan) << size;
        EXPECT_LT(plan->fullPayload, kWholeDatagramMax) << size;
        EXPECT_GE(plan->lastPayload, kLastFragmentMin) << size;
        EXPECT_EQ(plan->fullCount * plan->fullPayload + plan->lastPayload, size) << size;
    }
    EXPECT_FALSE(planFragments(61440));
}

// Reassembly rules that need a clock or many senders, without sockets.
sockaddr_in sender(uint16_t port) { return loopbackAddress(port); }

TEST(UdpReassembler, IncompleteMessageExpiresAfterTwoSeconds) {
    UdpReassembler r;
    const auto parts = fragmentsOf(patternBytes(150000));
    EXPECT_EQ(r.feed(sender(1), parts[0], 1 << 22, 1000).outcome, UdpReassembler::Outcome::Held);
    EXPECT_EQ(r.feed(sender(1), parts[1], 1 << 22, 2500).outcome, UdpReassembler::Outcome::Held);
    r.expire(3001);
    EXPECT_EQ(r.heldCount(), 0u);
    EXPECT_EQ(r.stats().expired, 1u);
    // What follows the expired start is an orphan, never a message.
    EXPECT_EQ(r.feed(sender(1), parts[2], 1 << 22, 3002).outcome, UdpReassembler::Outcome::Dropped);
    EXPECT_EQ(r.stats().orphans, 1u);
}

TEST(UdpReassembler, PartialMessagesAreBoundedOldestGoesFirst) {
    UdpReassembler r;
    const auto parts = fragmentsOf(patternBytes(150000));
    for (uint16_t port = 1; port <= 17; ++port)
        EXPECT_EQ(r.feed(sender(port), parts[0], 1 << 22, port).outcome, UdpReassembler::Outcome::Held);
    EXPECT_EQ(r.heldCount(), 16u);
    EXPECT_EQ(r.stats().evicted, 1u);
    EXPECT_EQ(r.feed(sender(1), parts[1], 1 << 22, 20).outcome, UdpReassembler::Outcome::Dropped);
    for (size_t i = 1; i < parts.size(); ++i) r.feed(sender(17), parts[i], 1 << 22, 20);
    EXPECT_EQ(r.stats().messages, 1u);
}

TEST(UdpReassembler, InterleavedSendersBothComplete) {
    UdpReassembler r;
    const Bytes a = patternBytes(150000, 1), b = patternBytes(70000, 2);
    const auto pa = fragmentsOf(a), pb = fragmentsOf(b);
    std::vector<Bytes> done;
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        for (const auto& [parts, port] : {std::pair{&pa, 1}, std::pair{&pb, 2}}) {
            if (i >= parts->size()) continue;
            const auto res = r.feed(sender(port), (*parts)[i], 1 << 22, 5);
            if (res.outcome == UdpReassembler::Outcome::Complete)
                done.emplace_back(res.message.begin(), res.message.end());
        }
    }
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], b);  // b has fewer fragments
    EXPECT_EQ(done[1], a);
}

}  // namespace
