// The players' fake peers as the players meet them: a datagram to the peer's
// fixed port is recorded and answered as scripted, and a vanished peer's names
// and port are gone at once.
#include <gtest/gtest.h>

#include "common/config/host_names.h"
#include "platform/presence.h"
#include "sharing/base/client_socket_udp.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"

namespace {

using namespace std::chrono_literals;

struct RoleRow {
    const char* name;
    const testsupport::FakePeerRole& (*role)();
};

class FakePeerRoles : public ::testing::TestWithParam<RoleRow> {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
};

TEST_P(FakePeerRoles, RecordsAnswersAndVanishes) {
    const testsupport::FakePeerRole& role = GetParam().role();
    testsupport::FakePeer peer(role);
    ASSERT_TRUE(peer.ok());
    EXPECT_TRUE(platform::isWindowPresent(role.window));
    if (role.mutex) {
        EXPECT_TRUE(platform::mutexExists(role.mutex));
    }
    EXPECT_FALSE(testsupport::FakePeer(role).ok()) << "a second holder of the same names";
    peer.answerWith([](const testsupport::FakePeer::Bytes& datagram) {
        auto reply = datagram;
        reply.push_back(0xEE);
        return std::vector<testsupport::FakePeer::Bytes>{reply};
    });

    sharing::TClientSocket_UDP player;
    const std::vector<uint8_t> heartbeat{0x57, 0x4B, 18, 0};
    ASSERT_EQ(player.SendBuffer("127.0.0.1", role.port, heartbeat.data(), 4), 4);
    ASSERT_TRUE(peer.waitForDatagrams(1, 2s));
    EXPECT_EQ(peer.received().front(), heartbeat);
    uint8_t answer[16];
    sockaddr_in from{};
    ASSERT_EQ(player.ReceiveBuffer(answer, sizeof answer, from, 2000), 5);
    EXPECT_EQ(answer[4], 0xEE);

    peer.vanish();
    EXPECT_FALSE(platform::isWindowPresent(role.window));
    if (role.mutex) {
        EXPECT_FALSE(platform::mutexExists(role.mutex));
    }
    EXPECT_TRUE(testsupport::FakePeer(role).ok()) << "names and port free again";
}

INSTANTIATE_TEST_SUITE_P(Roles, FakePeerRoles,
                         ::testing::Values(RoleRow{"host", &testsupport::fakeHostRole},
                                           RoleRow{"sub_controller", &testsupport::fakeSubControllerRole},
                                           RoleRow{"control_server", &testsupport::fakeControlServerRole}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
