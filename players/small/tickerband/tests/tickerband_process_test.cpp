// tickerband as the host starts it, in a network of the test's own with a
// fake host: one instance only, gone soon after the host, and its port
// reachable on loopback only.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <arpa/inet.h>

#include "common/base/title_record.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {
using namespace std::chrono_literals;

// Each test has a fresh fake host and its own list of started processes. Where the private network
// cannot be entered, the tests skip with the reason instead of failing.
class TickerbandProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        host_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    void TearDown() override {
        // The list also holds processes that have already ended by themselves, such as the second
        // copy.
        for (int pid : started_) platform::endProcess(pid, 2s);
    }
    int start() {
        const auto r = platform::spawnProcess(testsupport::stagedTree() / common::kTickerProgram, {""});
        EXPECT_TRUE(r);
        started_.push_back(r.pid);
        return r.pid;
    }
    int startAndWaitForWindow() {
        const int pid = start();
        // The form tries to open its port before it claims the window, so a command sent after
        // this wait does not come too early.
        EXPECT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(common::kTickerWindowCaption); }, 10s));
        return pid;
    }
    static void send(const char* ip, const std::vector<uint8_t>& datagram) {
        testsupport::PlainDatagramSocket socket("0.0.0.0");
        sockaddr_in to = testsupport::loopbackAddress(common::kTickerPort);
        ::inet_pton(AF_INET, ip, &to.sin_addr);
        ASSERT_TRUE(socket.sendTo(to, datagram));
    }

    std::unique_ptr<testsupport::FakePeer> host_;
    std::vector<int> started_;
};

TEST_F(TickerbandProcess, ASecondCopyEndsAtOnce) {
    const int first = startAndWaitForWindow();
    const int second = start();
    // The second copy has to leave by itself with code 0, while the first stays alive and keeps
    // the window.
    EXPECT_EQ(platform::waitForChildExit(second, 3s), 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_EQ(platform::windowOwnerPid(common::kTickerWindowCaption), first);
}

TEST_F(TickerbandProcess, EndsWithinItsWatchdogRoundAfterTheHostGoes) {
    const int pid = startAndWaitForWindow();
    host_->vanish();
    // 2 s between rounds; the window is looked for first, so the round ends it.
    EXPECT_EQ(platform::waitForChildExit(pid, 2500ms), 0);
}

TEST_F(TickerbandProcess, TakesCommandsOnLoopbackOnly) {
    const int pid = startAndWaitForWindow();
    const auto end = common::tickerCommand(common::kSubTickerEnd);
    // The order matters: the process must outlive this datagram to get the next one. The same
    // bytes then end it over loopback, which shows that the address, not the content, made the
    // difference.
    send("10.200.0.1", end);
    EXPECT_FALSE(platform::waitForChildExit(pid, 1s)) << "ended by a datagram to the network's address";
    send("127.0.0.1", end);
    EXPECT_EQ(platform::waitForChildExit(pid, 3s), 0);
}

}  // namespace
