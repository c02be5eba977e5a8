// The socket classes end to end: two processes of the demonstrator exchange
// the system's messages over multicast, UDP (fragmented and not) and TCP.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Each case has its own scratch tree, its own ports and a serving process started in SetUp; the
// test body adds the calling process.
class SocketDemo : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        if (!std::getenv("WALL_IN_NETNS")) GTEST_SKIP() << "multicast needs the private test namespace";
        program_ = (tree_.path() / "Bin/Tools/socketdemo").string();
        udp_ = std::to_string(testsupport::freeUdpPort());
        tcp_ = std::to_string(testsupport::freeTcpPort());
        group_ = std::to_string(testsupport::freeUdpPort());
        const auto server = platform::spawnProcess(program_, {"serve", "--udp", udp_, "--tcp", tcp_, "--group-port", group_});
        ASSERT_TRUE(server);
        serverPid_ = server.pid;
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed start. The pid is then still 0 and there is
        // no process to end.
        if (serverPid_ > 0) {
            EXPECT_TRUE(platform::endProcess(serverPid_, 5s));
        }
    }

    testsupport::ScratchTree tree_;
    std::string program_, udp_, tcp_, group_;
    int serverPid_ = 0;
};

TEST_P(SocketDemo, SecondProcessExchangesMessagesOverEveryLink) {
    // The caller is given the group port and a reply port, but neither udp_ nor tcp_.
    const auto caller = platform::spawnProcess(
        program_, {"call", "--group-port", group_, "--reply", std::to_string(testsupport::freeUdpPort()),
                   "--bytes", std::to_string(GetParam()), "--timeout", "5000"});
    ASSERT_TRUE(caller);
    // The caller's exit status is the whole verdict. The 30 s leave room beyond its own time-out
    // of 5000 ms.
    EXPECT_EQ(platform::waitForChildExit(caller.pid, 30s), 0);
}

// 100 bytes fit one datagram; 200000 and 3000000 exceed what a UDP datagram can carry.
INSTANTIATE_TEST_SUITE_P(BodySizes, SocketDemo, ::testing::Values(100u, 200000u, 3000000u),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

}  // namespace
