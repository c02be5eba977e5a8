// A function sent out of a wall PC's serial port: the 550 on the host's
// control link as a fake server sees it, and the bytes on a real
// pseudo-terminal when the real host and its control server pass it on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/base/message.h"
#include "console/multi/functions/function_manager.h"
#include "console/multi/functions/tests/function_rig.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "host/core/tests/serial_fixture.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace functiontest;

namespace {

// The port number is the one the pseudo-terminal fixture answers to; the test that checks the
// message layout replaces these settings.
PFunction hostSerial(const std::string& address, const std::string& command, uint8_t commandKind) {
    auto f = function("matrix", kSendHostSerial, command, commandKind);
    f->Info_r.ZRPW_Addr_pc8 = address;
    f->Info_r.Head_r.COM_r = {serialtest::PortOnPty::kNumber, 0, 8, 0, 9600};
    return f;
}

// The manager is given plain pointers into the rig, so the rig has to outlive it.
std::unique_ptr<TMulticonsole_FunctionManager> managerOver(console_test::LinkRig& rig) {
    TMulticonsole_FunctionManager::Settings s;
    s.programDir = rig.dir.path();
    s.hosts = rig.manager.get();
    s.links = rig.links.get();
    return std::make_unique<TMulticonsole_FunctionManager>(s);
}

// Keeps the received messages of main type kMainCommand and subtype 550, in the order received.
// Others, and those whose head cannot be read, are passed over, so a login does not disturb the
// counts.
std::vector<Bytes> passThroughs(const console_test::FakeControlServer& fake) {
    std::vector<Bytes> found;
    for (const auto& m : fake.received()) {
        const auto h = RMessageHead_Head::read(m);
        if (h && h->MainType_e8 == kMainCommand && h->SubType_e16 == 550) found.push_back(m);
    }
    return found;
}

TEST(HostSerialMessage, IsTheLayoutTheServerDecodes) {
    console_test::FakeControlServer fake;
    console_test::LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_EQ(rig.links->Login_BXOG(h), console::kLoginOk);
    auto m = managerOver(rig);
    auto f = hostSerial("127.0.0.1", "0a 1B", kCommandHex);
    f->Info_r.Head_r.COM_r = {4, 3, 7, 2, 14400};
    // The false result says nothing about whether the message went out, so the test goes on to
    // look at what the fake server received.
    EXPECT_FALSE(m->SendCommand(f).get()) << "the result of a wall PC's port stays false";
    ASSERT_TRUE(testsupport::waitFor([&] { return !passThroughs(fake).empty(); }, 10s));

    common::ByteWriter w;
    w.u16(0x4B57);
    w.u8(32);
    w.u8(0);
    // The length covers the whole message: 32 bytes of head, 9 of port settings and command kind,
    // and 3 + 5 for the text, 49 in all.
    w.u32(44 + 5);
    w.u8(0);
    w.u8(2);
    w.u16(550);
    w.u16(0);
    w.u16(30019);
    w.u16(30014);
    w.u16(0);
    w.u32(0);
    // The session is identified by the login ID the fake server hands out in its default reply.
    w.u64(console_test::FakeReply{}.loginId);
    for (uint8_t b : {4, 3, 7, 2}) w.u8(b);
    w.u32(14400);
    // The kind byte 1 marks a hex command. The command itself travels as typed, and turning it
    // into bytes is left to the receiving side.
    w.u8(1);
    text(w, "0a 1B");
    EXPECT_EQ(passThroughs(fake).front(), w.take());
}

TEST(HostSerialMessage, NothingGoesToAHostLoggedOutOrNotListed) {
    console_test::FakeControlServer fake;
    console_test::LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_EQ(rig.links->Login_BXOG(h), console::kLoginOk);
    auto m = managerOver(rig);
    EXPECT_FALSE(m->SendCommand(hostSerial("127.0.0.2", "x", 0)).get());
    // The trailing space is deliberate: an address has to match a listed host exactly.
    EXPECT_FALSE(m->SendCommand(hostSerial("127.0.0.1 ", "x", 0)).get());
    rig.links->Logout(h);
    EXPECT_FALSE(m->SendCommand(hostSerial("127.0.0.1", "x", 0)).get());
    // A last one while logged in again shows that nothing was only late.
    ASSERT_EQ(rig.links->Login_BXOG(h), console::kLoginOk);
    EXPECT_FALSE(m->SendCommand(hostSerial("127.0.0.1", "last", 0)).get());
    ASSERT_TRUE(testsupport::waitFor([&] { return !passThroughs(fake).empty(); }, 10s));
    const auto got = passThroughs(fake);
    // A single message means that none of the three earlier sends got through, not even late.
    ASSERT_EQ(got.size(), 1u);
    // The text's characters start at 43: 32 bytes of head, 9 of settings and kind, 2 of text
    // length. The closing zero is sent too.
    EXPECT_EQ(Bytes(got[0].begin() + 43, got[0].end()), (Bytes{'l', 'a', 's', 't', 0}));
}

// The real host starts its real control server from a scratch tree, whose
// SysCfg.ini points the wall PC's ports at the test's pseudo-terminal.
class HostSerialOnRealWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Comes before the host is started, so that the host and the server it starts run inside
        // the private network.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        ASSERT_TRUE(line_.pty.ok());
        fs::create_directories(tree_.path() / "Config");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the host starts and reads it.
        std::ofstream(tree_.path() / "Config/SysCfg.ini")
            << "[COM]\nDEVICE=" << (line_.scratch.path() / "port{n}").string() << "\n";
        const auto started = console_test::startStagedHost(tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
    }
    // Runs after a skipped or failed SetUp as well, which is why host_ is checked. The manager
    // goes before the rig it points into. The control server is a process of its own, so whatever
    // still runs from the tree is ended after the host.
    void TearDown() override {
        functions_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }

    serialtest::PortOnPty line_;
    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    std::unique_ptr<TMulticonsole_FunctionManager> functions_;
};

TEST_F(HostSerialOnRealWall, TheServerWritesTheBytesOutOfItsPort) {
    rig_ = std::make_unique<console_test::LinkRig>(true);
    auto wall = console_test::host(0, u"127.0.0.1");
    auto other = console_test::host(0, u"10.255.255.1", u"other");
    ASSERT_TRUE(rig_->manager->AddZRPW(wall));
    ASSERT_TRUE(rig_->manager->AddZRPW(other));
    // The long limit leaves time for the real host to bring up its control server and for the
    // login to follow.
    ASSERT_TRUE(rig_->until([&] { return wall->LoginReady_b8.load(); }, 90s));
    // Makes the other PC the current one, so the bytes can reach the port only if the function's
    // own address picks the host, not the selection.
    rig_->manager->SetZRPWInfo_Current_prp(other);
    functions_ = managerOver(*rig_);

    // Not logged in: nothing reaches any port.
    EXPECT_FALSE(functions_->SendCommand(hostSerial("10.255.255.1", "55 66", kCommandHex)).get());
    EXPECT_FALSE(functions_->SendCommand(hostSerial("127.0.0.1", "0a 1B ff", kCommandHex)).get());
    // The hex text "0a 1B ff" arrives as three bytes. That they come first also shows that 55 66
    // from the send before never reached this port.
    EXPECT_EQ(line_.pty.readMaster(3, 20s), (Bytes{0x0A, 0x1B, 0xFF}));
    EXPECT_FALSE(functions_->SendCommand(hostSerial("127.0.0.1", "PWR ON\r", 0)).get());
    EXPECT_EQ(line_.pty.readMaster(7, 20s), (Bytes{'P', 'W', 'R', ' ', 'O', 'N', '\r'}));
    // Nothing may follow the seven characters; in particular, the text's closing zero must not go
    // out of the port.
    EXPECT_TRUE(line_.pty.readMaster(1, 500ms).empty());
}

}  // namespace
