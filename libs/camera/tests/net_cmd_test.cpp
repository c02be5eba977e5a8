// The command objects' messages as a fake camera server receives them: the
// head's fields at their offsets, the open count, and commands that cannot go.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "libs/camera/client/net_cmd.h"
#include "libs/camera/client/net_head.h"
#include "libs/camera/include/camlink.h"
#include "libs/camera/tests/fake_camera_server.h"

using namespace camclient;
using camtest::FakeCameraServer;

namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::string text(const std::vector<uint8_t>& b, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(b.data() + at);
    return std::string(p, strnlen(p, width));
}

class NetCmdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        CreateNetObject(&net);
        ASSERT_EQ(net->ops->Start(net), 1);
        handle = net->ops->Connect(net, "127.0.0.1", server.port());
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(server.waitConnections(1));
        // Up once a send goes through.
        for (int i = 0; i < 500 && net->ops->Send(net, handle, "MSG_", "NOOP", 0, nullptr, 0) < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(server.waitFor("NOOP"));
    }
    void TearDown() override { DestroyNetObject(&net); }

    camtest::Frame frame(size_t at) { return server.frames()[at]; }

    FakeCameraServer server;
    NetObject* net = nullptr;
    CamLinkHandle handle = 0;
};

TEST_F(NetCmdTest, HeadFieldsAtTheirOffsets) {
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    CRelayNetCmd cmd(net, handle);
    const std::string longUser(60, 'u');
    cmd.setCredentials(longUser, "pass-word");
    cmd.setRelayTarget("DEV-0042", 3);
    cmd.setStreamType(0);
    ASSERT_EQ(cmd.openChannel(), static_cast<int32_t>(16 + kHeadBytes));
    auto at = server.waitFor("OPEN");
    ASSERT_TRUE(at);
    const auto f = frame(*at);
    EXPECT_EQ(f.tag, "MSG_");
    EXPECT_EQ(f.channel, 3u);
    ASSERT_EQ(f.body.size(), kHeadBytes);
    EXPECT_EQ(u32(f.body, 0), 243u);
    EXPECT_EQ(text(f.body, 8, 64), "DEV-0042");
    EXPECT_EQ(text(f.body, 72, 60), std::string(51, 'u'));
    EXPECT_EQ(text(f.body, 136, 64), "pass-word");
    EXPECT_GE(u32(f.body, 132), before - 1);
    EXPECT_LE(u32(f.body, 132), static_cast<uint32_t>(std::time(nullptr)));
    EXPECT_EQ(u32(f.body, 132), clientStamp());
    EXPECT_EQ(f.body[204], 0);

    // The sub-stream, and any other value, is 1.
    cmd.closeChannel();
    cmd.setStreamType(7);
    cmd.openChannel();
    at = server.waitFor("OPEN", *at + 1);
    ASSERT_TRUE(at);
    EXPECT_EQ(frame(*at).body[204], 1);
}

TEST_F(NetCmdTest, GenericCommandFields) {
    CRelayNetCmd cmd(net, handle);
    cmd.setRelayTarget("D1", 2);
    const char payload[] = "xyz";
    ASSERT_GT(cmd.sendCommand("CTRL", 9, 0x01020304, -5, payload, 4), 0);
    const auto at = server.waitFor("CTRL");
    ASSERT_TRUE(at);
    const auto f = frame(*at);
    ASSERT_EQ(f.body.size(), kHeadBytes + 4);
    EXPECT_EQ(f.body[204], 9);
    EXPECT_EQ(u32(f.body, 128), 0x01020304u);
    EXPECT_EQ(static_cast<int32_t>(u32(f.body, 200)), -5);
    EXPECT_EQ(text(f.body, 208, 4), "xyz");
}

TEST_F(NetCmdTest, LaterOpensAskForAKeyFrameAndCloseResetsTheCount) {
    CRelayNetCmd cmd(net, handle);
    cmd.setRelayTarget("D1", 1);
    cmd.openChannel();
    cmd.openChannel();
    cmd.closeChannel();
    cmd.openChannel();
    ASSERT_TRUE(server.waitFor("OPEN", server.waitFor("CLOS").value_or(0)));
    std::vector<std::string> sent;
    for (const auto& f : server.frames())
        if (f.command != "NOOP") sent.push_back(f.command);
    EXPECT_EQ(sent, (std::vector<std::string>{"OPEN", "FR_I", "CLOS", "OPEN"}));
}

TEST_F(NetCmdTest, EventWithAndWithoutText) {
    CRelayNetCmd cmd(net, handle);
    cmd.setRelayTarget("D1", 4);
    cmd.sendEvent();
    cmd.sendEvent("alarm");
    ASSERT_TRUE(server.waitFor("EVET", server.waitFor("EVET").value_or(0) + 1));
    std::vector<size_t> sizes;
    for (const auto& f : server.frames())
        if (f.command == "EVET") sizes.push_back(f.body.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{kHeadBytes, kHeadBytes + 6}));
}

TEST_F(NetCmdTest, WithoutObjectOrHandleNothingIsSent) {
    CRelayNetCmd unbound;
    EXPECT_EQ(unbound.sendLogin(), -1);
    EXPECT_FALSE(unbound.bind(nullptr, handle));
    EXPECT_FALSE(unbound.bind(net, 0));
    CRelayNetCmd cmd(net, handle);
    cmd.closeConnection();
    EXPECT_FALSE(cmd.isOpen());
    EXPECT_EQ(cmd.requestDeviceList(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const auto& f : server.frames()) EXPECT_EQ(f.command, "NOOP");
}

TEST_F(NetCmdTest, OpenConnectsAClosedCommandAgainToItsAddress) {
    CRelayNetCmd cmd(net, handle);
    cmd.setAddress("127.0.0.1", server.port());  // changed: the handle is gone
    EXPECT_FALSE(cmd.isOpen());
    cmd.openChannel();  // the new connection is not up yet: OPEN cannot go
    EXPECT_TRUE(cmd.isOpen());
    EXPECT_NE(cmd.handle(), handle);
    EXPECT_TRUE(server.waitConnections(2));
}

TEST_F(NetCmdTest, CloneCopiesLoginAndCredentials) {
    CRelayNetCmd login(net, handle);
    login.setCredentials("Admin", "Secret");
    auto copy = login.clone();
    EXPECT_TRUE(copy->sameHandle(handle));
    EXPECT_TRUE(copy->sameCredentials("ADMIN", "Secret"));
    EXPECT_FALSE(copy->sameCredentials("admin", "secret"));
    copy->setRelayTarget("dev-a", 5);
    EXPECT_TRUE(copy->sameRelayTarget("DEV-A"));
    EXPECT_TRUE(copy->sameHandleAndChannel(handle, 5));
}

}  // namespace
