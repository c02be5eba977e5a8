// The 64-bit programs' datagram socket at the edges their links meet: empty
// sends, receives without a buffer, quiet peers and a close from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "platform/clock.h"
#include "sharing/base/client_socket_udp.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;

struct SendRow {
    const char* name;
    int32_t size;
    int32_t result;
    bool arrives;
};

class UdpSendSize : public ::testing::TestWithParam<SendRow> {};

TEST_P(UdpSendSize, NonPositiveSizesComeBackAndSendNothing) {
    const SendRow row = GetParam();
    testsupport::PlainDatagramSocket peer;
    sharing::TClientSocket_UDP client;
    const auto bytes = testsupport::patternBytes(16);
    EXPECT_EQ(client.SendBuffer(peer.address(), bytes.data(), row.size), row.result);
    const auto got = peer.receive(300ms);
    EXPECT_EQ(got.has_value(), row.arrives);
    if (got) {
        EXPECT_EQ(got->size(), static_cast<size_t>(row.size));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UdpSendSize,
                         ::testing::Values(SendRow{"zero", 0, 0, false}, SendRow{"minus_one", -1, -1, false},
                                           SendRow{"int_min", INT32_MIN, INT32_MIN, false},
                                           SendRow{"one", 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReceiveRow {
    const char* name;
    bool buffer;
    int32_t size;
};

class UdpReceiveWithoutRoom : public ::testing::TestWithParam<ReceiveRow> {};

TEST_P(UdpReceiveWithoutRoom, GivesTheSizeAtOnceAndReadsNothing) {
    const ReceiveRow row = GetParam();
    sharing::TClientSocket_UDP client;
    uint8_t buffer[64];
    sockaddr_in from{};
    // An hour's time-out: a receive that waited for it would run into the case's own limit.
    EXPECT_EQ(client.ReceiveBuffer(row.buffer ? buffer : nullptr, row.size, from, 3'600'000), row.size);
}

INSTANTIATE_TEST_SUITE_P(Rows, UdpReceiveWithoutRoom,
                         ::testing::Values(ReceiveRow{"nil_buffer", false, 512}, ReceiveRow{"nil_int_max", false, INT32_MAX},
                                           ReceiveRow{"size_zero", true, 0}, ReceiveRow{"size_minus_one", true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UdpReceive, QuietPeerGivesMinusOneAtTheTimeOut) {
    sharing::TClientSocket_UDP client;
    uint8_t buffer[64];
    sockaddr_in from{};
    const uint64_t start = platform::GetTickCount64();
    EXPECT_EQ(client.ReceiveBuffer(buffer, sizeof buffer, from, 300), -1);
    EXPECT_GE(platform::GetTickCount64() - start, 290u);
}

// A link thread waits in a receive while its owner closes the socket: the wait
// ends with -1, well inside the time-out, and never reads the shut-down socket
// as a datagram.
TEST(UdpReceive, CloseFromAnotherThreadEndsTheWaitWithMinusOne) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "NOCS");
        sharing::TClientSocket_UDP client;
        testsupport::PlainDatagramSocket peer;
        const uint8_t hello = 1;
        ASSERT_EQ(client.SendBuffer(peer.address(), &hello, 1), 1);  // binds the socket, as a link does
        std::atomic<bool> waiting{false};
        std::atomic<int32_t> result{INT32_MIN};
        std::thread receiver([&] {
            uint8_t buffer[64];
            sockaddr_in from{};
            waiting = true;
            result = locked ? client.ReceiveBuffer(buffer, sizeof buffer, from, 3'600'000)
                            : client.ReceiveBuffer_NOCS(buffer, sizeof buffer, from, 3'600'000);
        });
        ASSERT_TRUE(testsupport::waitFor([&] { return waiting.load(); }, 2s));
        EXPECT_FALSE(testsupport::waitFor([&] { return result.load() != INT32_MIN; }, 100ms));
        client.Close();
        receiver.join();
        EXPECT_EQ(result.load(), -1);
        EXPECT_EQ(client.SendBuffer(peer.address(), &hello, 1), -1);
    }
}

}  // namespace
