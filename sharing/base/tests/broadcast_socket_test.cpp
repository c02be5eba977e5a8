// The sender's broadcast socket in a network of its own: the veth pair of
// enterPrivateNetwork holds 10.200.0.1/24, so a broadcast bound to it goes to
// 10.200.0.255 and a listener on every address hears it.
#include <gtest/gtest.h>

#include "common/net/socket_util.h"
#include "sharing/base/broadcast_socket.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kVethAddress = "10.200.0.1";

class BroadcastNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
};

struct OpenRow {
    const char* name;
    const char* host;
    bool usePort;  // false: port 0
    bool opens;
    const char* target;  // where broadcasts go once open
};

class BroadcastOpen : public BroadcastNetwork, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(BroadcastOpen, OpensOnlyWithAPortAndALocalHostAndReachesAListener) {
    const OpenRow row = GetParam();
    testsupport::PlainDatagramSocket listener("0.0.0.0");
    sharing::TBroadcastSocket socket;
    socket.SetHost_s8p(row.host);
    socket.SetPort_u16p(row.usePort ? listener.port() : 0);
    ASSERT_EQ(socket.Open(), row.opens);
    EXPECT_EQ(socket.Active_b8p(), row.opens);
    const auto bytes = testsupport::patternBytes(493);
    if (!row.opens) {
        EXPECT_EQ(socket.SendBuffer(bytes.data(), 493), -1);
        EXPECT_EQ(socket.ReceiveBufferSize_n32p(), -1);
        return;
    }
    EXPECT_EQ(common::net::addressText(socket.BroadcastAddr_rp()), row.target);
    EXPECT_GT(socket.ReceiveBufferSize_n32p(), 0);
    ASSERT_EQ(socket.SendBuffer(bytes.data(), 493), 493);
    sockaddr_in from{};
    const auto got = listener.receive(2s, &from);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, bytes);
    if (std::string(row.host) == kVethAddress) {
        EXPECT_EQ(common::net::addressText(from), kVethAddress);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BroadcastOpen,
    ::testing::Values(OpenRow{"unbound", "255.255.255.255", true, true, "255.255.255.255"},
                      OpenRow{"bound_to_veth", kVethAddress, true, true, "10.200.0.255"},
                      OpenRow{"port_zero", "255.255.255.255", false, false, ""},
                      OpenRow{"bound_port_zero", kVethAddress, false, false, ""},
                      OpenRow{"host_not_local", "10.9.9.9", true, false, ""},
                      OpenRow{"host_not_an_address", "wall-pc", true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BroadcastNetwork, HostAndPortChangesWhileActiveAreIgnored) {
    testsupport::PlainDatagramSocket listener("0.0.0.0");
    sharing::TBroadcastSocket socket;
    socket.SetPort_u16p(listener.port());
    ASSERT_TRUE(socket.Open());
    socket.SetHost_s8p(kVethAddress);
    socket.SetPort_u16p(listener.port() + 1);
    EXPECT_EQ(socket.Host_s8p(), "255.255.255.255");
    EXPECT_EQ(socket.Port_u16p(), listener.port());
    EXPECT_EQ(common::net::addressText(socket.BroadcastAddr_rp()), "255.255.255.255");
    const uint8_t search = 7;
    ASSERT_EQ(socket.SendBuffer(&search, 1), 1);
    EXPECT_TRUE(listener.receive(2s));

    // As the sender does it: close, set the host, open again.
    socket.Close();
    socket.SetHost_s8p(kVethAddress);
    ASSERT_TRUE(socket.Open());
    EXPECT_EQ(common::net::addressText(socket.BroadcastAddr_rp()), "10.200.0.255");
}

TEST_F(BroadcastNetwork, AnswerToTheBroadcastIsReadWithoutWaiting) {
    testsupport::PlainDatagramSocket listener("0.0.0.0");
    sharing::TBroadcastSocket socket;
    socket.SetHost_s8p(kVethAddress);
    socket.SetPort_u16p(listener.port());
    ASSERT_TRUE(socket.Open());
    uint8_t buffer[64];
    sockaddr_in peer{};
    EXPECT_EQ(socket.ReceiveBuffer(buffer, sizeof buffer, peer), -1);  // nothing yet, and no wait
    const uint8_t search = 1;
    ASSERT_EQ(socket.SendBuffer(&search, 1), 1);
    sockaddr_in from{};
    ASSERT_TRUE(listener.receive(2s, &from));
    const std::vector<uint8_t> answer{2, 2, 5};
    ASSERT_TRUE(listener.sendTo(from, answer));
    int32_t got = -1;
    ASSERT_TRUE(testsupport::waitFor([&] { return (got = socket.ReceiveBuffer(buffer, sizeof buffer, peer)) >= 0; }, 2s));
    ASSERT_EQ(got, 3);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), answer);
}

}  // namespace
