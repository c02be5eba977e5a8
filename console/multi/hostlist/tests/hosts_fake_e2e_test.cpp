// Two hosts added by the host list's edits against two loopback fake control
// servers, through the console's real links and login thread: saved without
// their passwords in clear, both logged in, one made current replaying its
// cached lists in order to a stand-in window, and modifies that keep or
// renew the login.
#include <gtest/gtest.h>

#include <QByteArray>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "console/multi/hostlist/host_list_panel.h"
#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/sources/host_replay.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/zrpw_view_item.h"
#include "platform/files.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;

namespace {

using console::PZRPWInfo;
using console::RHostEdits;

std::vector<uint8_t> listMessage(uint16_t subType, uint8_t fill) {
    RMessageHead_Head head =
        makeHead(kMainQuery, subType, kComponentControlServer, kComponentMultiConsole, kMessageHeadSize + 2);
    auto out = head.bytes();
    out.insert(out.end(), {fill, fill});
    return out;
}

struct Replayed {
    uint16_t subType;
    int64_t lParam;
};

TEST(HostsAgainstTwoFakeServers, AddLoginReplayAndModify) {
    testsupport::widgetApp();
    console_test::FakeReply replyA, replyB;
    replyA.hostId = 0xA1;
    replyA.loginId = 0xA1A1;
    replyB.hostId = 0xB2;
    replyB.loginId = 0xB2B2;
    console_test::FakeControlServer fakeA, fakeB;
    fakeA.setReply(replyA);
    fakeB.setReply(replyB);
    console_test::LinkRig rig(true);
    console::TZRPWManager& hosts = *rig.manager;

    // The window's stand-in records the host messages it is posted.
    platform::MessageReceiver window("console.test");
    std::vector<Replayed> replayed;
    window.table().route(kMsgConsoleHostMessage, [&](platform::MessageEvent& e) {
        if (auto* m = e.payloadAs<console::RHostMessage>())
            replayed.push_back({RMessageHead_Head::read(m->Data)->SubType_e16, e.lParam()});
    });

    console::TZRPWListView list;
    console::THostListPanel::Settings s;
    s.list = &list;
    s.hosts = &hosts;
    s.Logout = [&rig](const PZRPWInfo& r) { rig.links->Logout(r); };
    s.ReplayCaches = [&](const PZRPWInfo& r) { console::ReplayCaches(hosts, r, &window); };
    s.releasePause = 10ms;
    s.settleTime = 10ms;
    console::THostListPanel panel(std::move(s));

    const RHostEdits a{"127.0.0.1", "North", "", "n0rth-\u00e9crit"};
    const RHostEdits b{"127.0.0.1", QString::fromUtf16(u"\u5357"), "", "s\u00f6uth-secret"};
    // The edits have no port: the fakes listen where the test says.
    const PZRPWInfo hostA = panel.AddHost(a)->ZRPWInfo_prp();
    const PZRPWInfo hostB = panel.AddHost(b)->ZRPWInfo_prp();
    hostA->Head_r.Port_u16 = fakeA.port();
    hostB->Head_r.Port_u16 = fakeB.port();
    ASSERT_TRUE(hosts.Save());

    // Saved and read back, the passwords in neither UTF-16 nor UTF-8.
    const auto bytes = platform::readFile(rig.dir.path() / "System" / "XKLM" / "xklm.ifm", 1u << 20);
    ASSERT_EQ(bytes.status, platform::FileRead::Status::Read);
    const QByteArray file(reinterpret_cast<const char*>(bytes.bytes.data()), qsizetype(bytes.bytes.size()));
    for (const RHostEdits& e : {a, b}) {
        EXPECT_FALSE(file.contains(QByteArray(reinterpret_cast<const char*>(e.Password.utf16()), e.Password.size() * 2)));
        EXPECT_FALSE(file.contains(e.Password.toUtf8()));
    }
    {
        console::TZRPWManager again(rig.settings);
        const auto read = again.List_ZRPWInfo_tp();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(QString::fromStdU16String(read[0]->Password_pc16), a.Password);
        EXPECT_EQ(QString::fromStdU16String(read[1]->Name_pc16), b.Name);
        EXPECT_EQ(read[1]->Head_r.Port_u16, fakeB.port());
    }

    // Both log in by the login thread.
    ASSERT_TRUE(rig.until([&] { return hostA->LoginReady_b8 && hostB->LoginReady_b8; }, 60s));
    ASSERT_EQ(fakeA.logins().size(), 1u);
    EXPECT_EQ(fakeA.logins()[0], console::loginRequest(u"admin", a.Password.toStdU16String()));
    EXPECT_EQ(fakeB.logins()[0], console::loginRequest(u"admin", b.Password.toStdU16String()));

    // B pushes its lists while no host is current: cached, none posted.
    const std::vector<uint16_t> pushed = {218, 212, 208, 207, 206, 204, 202};
    for (uint16_t sub : pushed) ASSERT_TRUE(fakeB.push(listMessage(sub, uint8_t(sub))));
    ASSERT_TRUE(rig.until([&] { return hosts.Get_MsgData(202, hostB->Head_r.ID_u64).has_value(); }, 30s));
    EXPECT_TRUE(rig.hostMessages.empty());

    // A double-click on B makes it current and replays its caches in order.
    ASSERT_TRUE(panel.MakeCurrent(*list.Get_ZRPWViewItem(1)));
    ASSERT_TRUE(rig.until([&] { return replayed.size() == pushed.size(); }, 30s));
    std::vector<uint16_t> order;
    for (const auto& r : replayed) {
        order.push_back(r.subType);
        EXPECT_EQ(r.lParam, console::kReplayLParam);
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{202, 204, 206, 207, 208, 212, 218}));
    EXPECT_EQ(hosts.ZRPWInfo_Current_prp(), hostB);
    for (uint16_t sub : pushed)
        EXPECT_EQ(hosts.Get_MsgData(sub, hostB->Head_r.ID_u64), listMessage(sub, uint8_t(sub))) << "kept " << sub;

    // The current host double-clicked again changes nothing.
    ASSERT_TRUE(rig.until(
        [&] {
            QCoreApplication::processEvents();  // the settle timer
            return !panel.Changing();
        },
        30s));
    EXPECT_FALSE(panel.MakeCurrent(*list.Get_ZRPWViewItem(1)));

    // A name-only modify keeps A's login; a new password makes A's fake see a new one.
    list.SetItemIndex_n32p(0);
    RHostEdits renamed = a;
    renamed.Name = "Nord";
    ASSERT_TRUE(panel.ModifySelected(renamed));
    EXPECT_TRUE(hostA->Logined_b8);
    list.SetItemIndex_n32p(0);
    RHostEdits newPassword = renamed;
    newPassword.Password = "another-one";
    ASSERT_TRUE(panel.ModifySelected(newPassword));
    ASSERT_TRUE(rig.until([&] { return fakeA.logins().size() == 2 && hostA->LoginReady_b8; }, 60s));
    EXPECT_EQ(fakeA.logins()[1], console::loginRequest(u"admin", u"another-one"));
    EXPECT_EQ(fakeB.logins().size(), 1u) << "the other host keeps its login";
    EXPECT_EQ(hosts.ZRPWInfo_Current_prp(), hostB);
}

}  // namespace
