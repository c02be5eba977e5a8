// The host list's power buttons through the real host links: the shutdown
// and screen commands reach logged-in hosts only (at fake control servers:
// a real host's shutdown switches its PC off), waking reaches every host.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/net/wake_on_lan.h"
#include "console/multi/host_wire.h"
#include "console/multi/hostlist/host_list_panel.h"
#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/zrpw_view_item.h"
#include "testsupport/private_network.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> fixture(uint8_t kind, uint16_t subType, uint64_t loginId) {
    std::vector<uint8_t> m = {0x57, 0x4B, 32, kind, 32, 0, 0, 0, 0, 2, static_cast<uint8_t>(subType),
                              static_cast<uint8_t>(subType >> 8), 0, 0, 0x43, 0x75, 0x3E, 0x75, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) m.push_back(static_cast<uint8_t>(loginId >> (8 * i)));
    return m;
}

struct PowerRig {
    PowerRig() {
        testsupport::widgetApp();
        console::THostListPanel::Settings s;
        s.list = &list;
        s.hosts = rig.manager.get();
        s.power = console::powerOf(*rig.links);
        panel = std::make_unique<console::THostListPanel>(std::move(s));
    }
    console::PZRPWInfo add(const QString& addr, uint16_t port, const QString& mac = {}) {
        console::TZRPWViewItem* item = panel->AddHost({addr, "wall", mac, "secret"});
        item->ZRPWInfo_prp()->Head_r.Port_u16 = port;
        return item->ZRPWInfo_prp();
    }
    console_test::LinkRig rig;
    console::TZRPWListView list;
    std::unique_ptr<console::THostListPanel> panel;
};

TEST(HostListPower, TheAllHostButtonsReachLoggedInHostsOnly) {
    console_test::FakeControlServer in, out;
    PowerRig p;
    const auto a = p.add("127.0.0.1", in.port());
    p.add("127.0.0.1", out.port());
    ASSERT_EQ(p.rig.links->Login_BXOG(a), 1);
    const uint64_t id = a->LoginID_u64;
    p.panel->StartupAllScreens();
    p.panel->ShutdownAllScreens();
    p.panel->ShutdownAll();
    p.panel->ItemButtonClick(console::TZRPWViewItem::kShutdownScreens, *p.list.Get_ZRPWViewItem(1));
    ASSERT_TRUE(testsupport::waitFor([&] { return in.received().size() == 3; }, 10s));
    const auto got = in.received();
    EXPECT_EQ(got[0], fixture(1, 548, id));
    EXPECT_EQ(got[1], fixture(1, 549, id));
    EXPECT_EQ(got[2], fixture(0, 549, id));
    EXPECT_TRUE(out.received().empty());
    EXPECT_EQ(out.connectionCount(), 0) << "a host not logged in is not even connected";
}

TEST(HostListModify, ANameKeepsTheLoginAndAPasswordMakesANewOne) {
    console_test::FakeControlServer fake;
    PowerRig p;
    console::THostListPanel::Settings s;
    s.list = &p.list;
    s.hosts = p.rig.manager.get();
    s.Logout = [&p](const console::PZRPWInfo& r) { p.rig.links->Logout(r); };
    p.panel = std::make_unique<console::THostListPanel>(std::move(s));
    const auto h = p.add("127.0.0.1", fake.port());
    ASSERT_EQ(p.rig.links->Login_BXOG(h), 1);
    ASSERT_EQ(fake.logins().size(), 1u);
    EXPECT_EQ(fake.logins()[0], console::loginRequest(u"admin", u"secret"));
    p.list.SetItemIndex_n32p(0);

    ASSERT_TRUE(p.panel->ModifySelected({"127.0.0.1", "renamed", "", "secret"}));
    EXPECT_TRUE(h->Logined_b8) << "a new name keeps the login";
    p.list.SetItemIndex_n32p(0);
    ASSERT_TRUE(p.panel->ModifySelected({"127.0.0.1", "renamed", "", "new secret"}));
    EXPECT_FALSE(h->Logined_b8);
    // The login thread's next pass logs in with what was saved.
    ASSERT_EQ(p.rig.links->Login_BXOG(h), 1);
    ASSERT_EQ(fake.logins().size(), 2u);
    EXPECT_EQ(fake.logins()[1], console::loginRequest(u"admin", u"new secret"));
}

class HostListWake : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
};

TEST_F(HostListWake, WakeAllReachesHostsThatAreNotLoggedIn) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(common::net::kWakeOnLanPort);
    ::inet_pton(AF_INET, "10.200.0.255", &at.sin_addr);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    PowerRig p;
    p.add("10.200.0.7", 1, "00-1A-2B-3C-4D-5E");
    p.add("10.200.0.8", 1, "00-1A-2B-3C-4D-5F");
    p.panel->StartupAll();
    // Both hosts, in tile order.
    for (const char* mac : {"00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F"}) {
        pollfd poll{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&poll, 1, 10000), 1) << mac;
        std::vector<uint8_t> b(2000);
        const ssize_t n = ::recv(fd, b.data(), b.size(), 0);
        ASSERT_GE(n, 0);
        b.resize(static_cast<size_t>(n));
        const auto expected = common::net::magicPacket(mac);
        ASSERT_TRUE(expected);
        EXPECT_EQ(b, std::vector<uint8_t>(expected->begin(), expected->end())) << mac;
    }
    ::close(fd);
}

}  // namespace
