// Wake-on-LAN from the console in a private network: the magic packet on
// the broadcast address of the adapter that shares the host's network.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/net/wake_on_lan.h"
#include "console/multi/tests/link_rig.h"
#include "platform/localid.h"
#include "testsupport/private_network.h"

using console_test::LinkRig;

namespace {

// A socket on one address's UDP 10000: whatever it reads was sent there.
class Catcher {
public:
    // A failed bind is kept for bound() and not thrown, so a test asserts bound() before it waits
    // for a packet.
    explicit Catcher(const std::string& address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(common::net::kWakeOnLanPort);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // On Linux a socket bound to a broadcast address takes datagrams sent to that address and
        // not those sent to the adapter's own, so a catch proves the destination.
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Catcher() { ::close(fd_); }
    bool bound() const { return bound_; }
    // Waits up to 10 s for one datagram. A timeout or socket error gives no value, which compares
    // unequal to any packet.
    std::optional<std::vector<uint8_t>> next() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return std::nullopt;
        // Much larger than the 102 bytes expected, so surplus bytes would show up in the
        // comparison.
        std::vector<uint8_t> b(2000);
        const ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
        if (n < 0) return std::nullopt;
        b.resize(static_cast<size_t>(n));
        return b;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

// Six 0xFF bytes and then the address 16 times: 6 + 16 * 6 = 102 bytes.
std::vector<uint8_t> expectedPacket() {
    std::vector<uint8_t> p(6, 0xFF);
    for (int r = 0; r < 16; ++r)
        for (uint8_t b : {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}) p.push_back(b);
    return p;
}

TEST(MagicPacket, TakesMacsInTheirWrittenForms) {
    for (const char* mac : {"00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e", "001A2B3C4D5E"}) {
        const auto p = common::net::magicPacket(mac);
        ASSERT_TRUE(p) << mac;
        EXPECT_EQ(std::vector<uint8_t>(p->begin(), p->end()), expectedPacket()) << mac;
    }
    // In turn: nothing, five groups, a trailing separator, a digit that isn't hexadecimal, and
    // seven groups.
    for (const char* bad : {"", "00-1A-2B-3C-4D", "00-1A-2B-3C-4D-5E-", "00-1A-2B-3C-4D-5G", "00-1A-2B-3C-4D-5E-6F"})
        EXPECT_FALSE(common::net::magicPacket(bad)) << bad;
}

class WakeOnLan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A skip in SetUp keeps the test body from running outside the private network.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
};

TEST_F(WakeOnLan, GoesToTheBroadcastOfTheHostsNetwork) {
    EXPECT_EQ(common::net::GetBroadcastAddr_ByVLAN("10.200.0.7"), "10.200.0.255");
    EXPECT_EQ(common::net::GetBroadcastAddr_ByVLAN("192.0.2.7"), "");
    // Bound before the send, since UDP keeps nothing for a socket that isn't there yet.
    Catcher catcher("10.200.0.255");
    ASSERT_TRUE(catcher.bound());
    LinkRig rig;
    auto h = console_test::host(0, u"10.200.0.7");
    EXPECT_FALSE(rig.links->WakeonLan_ZRPW(h));  // no MAC
    h->MAC_pc16 = u"00-1A-2B-3C-4D-5E";
    ASSERT_TRUE(rig.links->WakeonLan_ZRPW(h));
    EXPECT_EQ(catcher.next(), expectedPacket());
    auto elsewhere = console_test::host(0, u"192.0.2.7");
    // With a MAC set, the refusal below comes from the network, which has no broadcast address
    // here.
    elsewhere->MAC_pc16 = h->MAC_pc16;
    EXPECT_FALSE(rig.links->WakeonLan_ZRPW(elsewhere));
}

TEST_F(WakeOnLan, AHostOnThisPcUsesThisPcsAddress) {
    const auto own = platform::firstAdapterIPv4();
    ASSERT_TRUE(own);
    const auto broadcast = common::net::GetBroadcastAddr_ByVLAN(*own);
    ASSERT_FALSE(broadcast.empty());
    Catcher catcher(broadcast);
    ASSERT_TRUE(catcher.bound());
    LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.5");
    h->MAC_pc16 = u"00-1A-2B-3C-4D-5E";
    ASSERT_TRUE(rig.links->WakeonLan_ZRPW(h));
    EXPECT_EQ(catcher.next(), expectedPacket());
}

}  // namespace
