// The 64-bit programs' TCP client: a head and a body as one message from
// several threads, and the 30 s a freed socket lives on for late event passes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/net/tcp_client_threads.h"
#include "sharing/base/client_socket_tcp.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PlainListener;
using testsupport::PlainStream;

bool connectTo(sharing::TClientSocket_TCP& socket, const PlainListener& listener, bool eventThread = false) {
    socket.SetIP_s8p("127.0.0.1");
    socket.SetPort_u16p(listener.port());
    return socket.Open(eventThread, 2000);
}

// Head: the sender's tag four times, then the body's size; body: the tag repeated.
std::vector<uint8_t> headOf(uint8_t tag, uint32_t bodySize) {
    std::vector<uint8_t> head(8, tag);
    std::memcpy(head.data() + 4, &bodySize, 4);
    return head;
}

TEST(SendPairBuf, TwoThreadsNeverInterleaveTheirParts) {
    PlainListener listener;
    sharing::TClientSocket_TCP socket;
    ASSERT_TRUE(connectTo(socket, listener));
    PlainStream peer = listener.accept();
    ASSERT_TRUE(peer);
    peer.limitReceiveBuffer(16384);  // the sends stall and resume part-way, where a rival could cut in
    socket.SetSendBufSize(16384);

    constexpr int kMessagesEach = 30;
    std::atomic<int> failures{0};
    auto sender = [&](uint8_t tag) {
        for (int i = 0; i < kMessagesEach; ++i) {
            const uint32_t size = 1 + (i * 7919u) % 40000;
            const auto head = headOf(tag, size);
            const std::vector<uint8_t> body(size, tag);
            if (!socket.SendPairBuf_AppointSize(head.data(), 8, body.data(), static_cast<int32_t>(size), 5000))
                ++failures;
        }
    };
    std::thread a(sender, 0xA1), b(sender, 0xB2);
    int seen = 0;
    for (; seen < 2 * kMessagesEach; ++seen) {
        const auto head = peer.readExactly(8, 5s);
        ASSERT_TRUE(head) << "message " << seen;
        const uint8_t tag = (*head)[0];
        ASSERT_TRUE(tag == 0xA1 || tag == 0xB2) << "message " << seen << " starts inside another";
        ASSERT_EQ(std::vector<uint8_t>(head->begin(), head->begin() + 4), std::vector<uint8_t>(4, tag));
        uint32_t size = 0;
        std::memcpy(&size, head->data() + 4, 4);
        const auto body = peer.readExactly(size, 5s);
        ASSERT_TRUE(body) << "message " << seen;
        ASSERT_EQ(*body, std::vector<uint8_t>(size, tag)) << "message " << seen << " was cut into";
    }
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

struct PairRow {
    const char* name;
    int32_t firstSize;  // 0: refused at once; large: stalls against a peer that reads nothing
};

class SendPairFailure : public ::testing::TestWithParam<PairRow> {};

TEST_P(SendPairFailure, SecondPartIsNotSentWhenTheFirstFails) {
    const PairRow row = GetParam();
    PlainListener listener;
    sharing::TClientSocket_TCP socket;
    ASSERT_TRUE(connectTo(socket, listener));
    PlainStream peer = listener.accept();
    ASSERT_TRUE(peer);
    peer.limitReceiveBuffer(4096);
    socket.SetSendBufSize(4096);
    const std::vector<uint8_t> first(static_cast<size_t>(row.firstSize) + 1, 0xAA);
    const std::vector<uint8_t> second(16, 0xBB);
    EXPECT_FALSE(socket.SendPairBuf_AppointSize(first.data(), row.firstSize, second.data(), 16, 300));
    socket.Close();  // delivers what went out
    const auto got = peer.readToEnd(10s);
    ASSERT_TRUE(got);
    EXPECT_LT(got->size(), static_cast<size_t>(row.firstSize) + 1);
    EXPECT_EQ(std::count(got->begin(), got->end(), 0xBB), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SendPairFailure,
                         ::testing::Values(PairRow{"empty_first", 0}, PairRow{"stalled_first", 16 * 1024 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

std::atomic<uint64_t> gFakeNow{1'000'000};
uint64_t fakeNow() { return gFakeNow.load(); }

// The free thread reads this clock; every case runs in a process of its own.
class FreedSocket : public ::testing::Test {
protected:
    void SetUp() override { TClientSocket_TCP_EventThreadManager::instance().SetFreeClock(&fakeNow); }
    void TearDown() override { TClientSocket_TCP_EventThreadManager::instance().SetFreeClock(nullptr); }
};

// The owner frees the socket inside its own read handler, as the sharing
// programs' handlers do on a bad message; the event thread goes on with the
// pass, and the peer's later bytes and close reach a socket that must still be there.
TEST_F(FreedSocket, LivesUntilItsDelayAndLateEventsFindItAlive) {
    PlainListener listener;
    auto* socket = new sharing::TClientSocket_TCP();
    std::atomic<int> reads{0};
    socket->OnRead_fm = [&](TClientSocket_TCP& s) {
        uint8_t buffer[256];
        s.ReceiveBuf(buffer, sizeof buffer);
        ++reads;
        s.Free();
    };
    ASSERT_TRUE(connectTo(*socket, listener, true));
    PlainStream peer = listener.accept();
    ASSERT_TRUE(peer);
    const int live = TClientSocket_TCP::LiveCount();
    ASSERT_TRUE(peer.sendAll({1, 2, 3}));
    ASSERT_TRUE(testsupport::waitFor([&] { return reads.load() == 1; }, 2s));
    ASSERT_TRUE(peer.seesClose(2s));
    peer.sendAll({4, 5, 6});  // late: the socket is closed and freed by now
    peer.close();

    gFakeNow += 29'999;
    EXPECT_FALSE(testsupport::waitFor([&] { return TClientSocket_TCP::LiveCount() < live; }, 500ms))
        << "destroyed before its 30 s";
    gFakeNow += 1;
    EXPECT_TRUE(testsupport::waitFor([&] { return TClientSocket_TCP::LiveCount() == live - 1; }, 30s));
    EXPECT_EQ(reads.load(), 1);
}

}  // namespace
