// The viewer set reaches a logged-in control server through the real command
// port, once per change, and after its login.
#include <gtest/gtest.h>

#include "host/core/tests/command_port_rig.h"
#include "host/viewers/face/command_port_link.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/face/window_zorder.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;

std::vector<std::vector<uint8_t>> allViewerInfosIn(const std::vector<std::vector<uint8_t>>& datagrams) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& d : datagrams) {
        const auto head = RMessageHead_Head::read(d);
        if (head && head->MainType_e8 == kMainQuery && head->SubType_e16 == kSubAllViewerInfo) out.push_back(d);
    }
    return out;
}

std::vector<std::vector<uint8_t>> drain(const testsupport::PlainDatagramSocket& s, std::chrono::milliseconds quiet) {
    std::vector<std::vector<uint8_t>> out;
    while (auto d = s.receive(quiet)) out.push_back(std::move(*d));
    return out;
}

TEST(ViewerPush, OneChangeReachesTheControlServerOnce) {
    CommandPortSettings settings;
    settings.pushAfterRounds = 255;  // no login push during this case
    cmdtest::Rig port(settings);
    ASSERT_TRUE(port.manager->CommandPortActive_b8p());
    ASSERT_TRUE(port.logIn(port.server, kComponentControlServer));
    drain(port.server, 200ms);  // what the login sent besides its reply

    ViewerLinks links;
    linkPeers(links, *port.manager);
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    TWindowViewer* v = rig.face().Create_ManualViewer(0x77, {10, 20, 110, 220}, true);
    ASSERT_TRUE(v);

    const auto pushed = allViewerInfosIn(drain(port.server, 500ms));
    ASSERT_EQ(pushed.size(), 1u);
    const auto head = RMessageHead_Head::read(pushed[0]);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    const auto all = readAllViewerInfoMessage(pushed[0]);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->viewers.size(), 3u);
    const RWindowViwerInfo& free = all->viewers[2].info;
    EXPECT_EQ(free.ID_u64, 0x77u);
    EXPECT_TRUE(free.ManualCreate_b8);
    EXPECT_TRUE(free.Active_b8);
    EXPECT_EQ(free.Index_n32, 2);
    EXPECT_EQ(free.FRect_Bounds_r, fractionsOf({10, 20, 110, 220}, {0, 0, 3840, 1080}));
    EXPECT_EQ(free.ZOrder_n32, GetWindowZOrder(v));
    // The sub-controller is not logged in: it got nothing.
    EXPECT_TRUE(allViewerInfosIn(drain(port.subController, 100ms)).empty());
}

class StandingContent : public ViewerContent {
public:
    bool start(TWindowViewer&, const ContentRequest&) override { return true; }
    void stop() override {}
};

// The host's end closes the command port before it stops the previews: the
// play state of each stopped viewer must not go through the port that is gone.
TEST(ViewerPush, PreviewsStoppedAfterTheCommandPortClosedAreNotSentThroughIt) {
    CommandPortSettings settings;
    settings.pushAfterRounds = 255;
    auto port = std::make_unique<cmdtest::Rig>(settings);
    ASSERT_TRUE(port->manager->CommandPortActive_b8p());
    ASSERT_TRUE(port->logIn(port->subController, kComponentSubController));
    ViewerLinks links;
    linkPeers(links, [&port] { return port ? port->manager.get() : nullptr; });
    testing::WallRig rig(testing::gridLayout(2, 1), links);
    rig.face().contentMakers().add(2, [](TWindowViewer&) { return std::make_unique<StandingContent>(); });
    for (TWindowViewer* v : rig.viewers())
        ASSERT_TRUE(isStarted(v->Start_WebViewer(u"http://127.0.0.1/", 0, false, 30, false)));
    EXPECT_FALSE(drain(port->subController, 200ms).empty()) << "the play states went out while the port was open";

    port.reset();
    rig.face().StopAllPreview();
    for (TWindowViewer* v : rig.viewers()) EXPECT_FALSE(v->Playing_b8p());
    rig.face().Do_AllViewerInfo_ToQFW();
}

TEST(ViewerPush, TheLoginPushSendsTheLastSet) {
    CommandPortSettings settings;
    settings.roundMs = 10;
    settings.pushAfterRounds = 3;
    cmdtest::Rig port(settings);
    ASSERT_TRUE(port.manager->CommandPortActive_b8p());
    testing::WallRig rig(testing::gridLayout(2, 1));  // not linked: nothing is pushed on changes
    registerAllViewerInfoPush(rig.face(), *port.manager);
    ASSERT_TRUE(port.logIn(port.server, kComponentControlServer));
    std::vector<std::vector<uint8_t>> pushed;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            for (auto& d : allViewerInfosIn(drain(port.server, 50ms))) pushed.push_back(std::move(d));
            return !pushed.empty();
        },
        5s));
    const auto all = readAllViewerInfoMessage(pushed[0]);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->viewers.size(), 2u);
    EXPECT_EQ(allViewerInfoAnswer(rig.face(), kComponentTouchConsole), rig.face().lastAllViewerInfo(30015));
}

}  // namespace
}  // namespace viewers
