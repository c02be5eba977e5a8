// The host as a process: a second instance, the control server's restart and
// the command port as the control server speaks it.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/geometry/auto_align_splicing.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::map<std::string, fs::file_time_type> listing(const fs::path& root) {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = fs::last_write_time(e.path());
    return files;
}

class WallHostProcess : public HostProcessTest {
protected:
    std::optional<int> controlServerPid() {
        std::ifstream in(tree_.path() / "Bin/KWX/controlserver.pid");
        int pid = 0;
        if (in >> pid && pid > 0) return pid;
        return std::nullopt;
    }
};

TEST_F(WallHostProcess, SecondHostEndsBeforeTouchingTheRunningWall) {
    const int first = startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    ASSERT_TRUE(testsupport::waitFor([&] { return controlServerPid().has_value(); }, 10s));
    const auto before = listing(tree_.path());

    const int second = startHost();
    EXPECT_EQ(platform::waitForChildExit(second, 10s), 0);
    EXPECT_EQ(listing(tree_.path()), before) << "the second host changed the tree";
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_EQ(platform::windowOwnerPid(kHostWindowCaption), first);
}

TEST_F(WallHostProcess, KilledControlServerIsStartedAgain) {
    writeConfig("[CONTROLSERVER]\nGRACE=300\nCHECK=200\nFAILURES=2\n");
    startHost();
    ASSERT_TRUE(testsupport::waitFor([&] { return controlServerPid().has_value(); }, 10s));
    const int first = *controlServerPid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(testsupport::waitFor([&] {
        const auto now = controlServerPid();
        return now && *now != first && platform::isProcessRunning(*now);
    }, 20s));
}

// The control server's side of the command port, as the real one speaks it:
// sends requests to the host until an answer that the case accepts arrives.
class WallHostAsControlServer : public WallHostProcess {
protected:
    void SetUp() override {
        WallHostProcess::SetUp();
        if (IsSkipped()) return;
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    static std::vector<uint8_t> request(uint8_t mainType, uint16_t subType, std::vector<uint8_t> body = {}) {
        common::ByteWriter w;
        auto head = makeHead(mainType, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(24 + body.size()), kVersionServerAndPlayers);
        head.ACK_b8 = mainType != kMainCommand;
        head.writeTo(w);
        w.bytes(body);
        return w.take();
    }
    // The first datagram that satisfies accept, sending the requests again while none does.
    std::optional<std::vector<uint8_t>> exchange(const std::vector<std::vector<uint8_t>>& requests,
                                                 const std::function<bool(const std::vector<uint8_t>&)>& accept) {
        std::optional<std::vector<uint8_t>> answer;
        testsupport::waitFor([&] {
            for (const auto& r : requests) socket_.SendBuffer("127.0.0.1", 36963, r.data(), static_cast<int32_t>(r.size()));
            std::vector<uint8_t> got(65536);
            sockaddr_in from{};
            for (;;) {
                const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (n <= 0) return false;
                got.resize(static_cast<size_t>(n));
                if (accept(got)) {
                    answer = got;
                    return true;
                }
                got.resize(65536);
            }
        }, 15s);
        return answer;
    }
    std::optional<std::vector<uint8_t>> nextDatagram(std::chrono::milliseconds timeout) {
        std::vector<uint8_t> got(65536);
        sockaddr_in from{};
        const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                                static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    static std::optional<RMessageHead_Head> headOf(const std::vector<uint8_t>& d) { return RMessageHead_Head::read(d); }

    TServerSocket_UDP socket_;
};

TEST_F(WallHostAsControlServer, LoginGetsBothReplyDatagrams) {
    const auto first = exchange({request(kMainSession, 0)}, [](const auto& d) { return d.size() == 28; });
    ASSERT_TRUE(first);
    const auto head = headOf(*first);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->SubType_e16, 1);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    common::ByteReader r(first->data() + 24, 4);
    const uint32_t announced = r.u32();
    const auto second = nextDatagram(2s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), announced);
}

TEST_F(WallHostAsControlServer, AllViewerQueryAnswersOneViewerPerMonitor) {
    const auto answer = exchange({request(kMainQuery, 473)}, [](const auto& d) {
        const auto h = headOf(d);
        return h && h->SubType_e16 == 212;
    });
    ASSERT_TRUE(answer);
    const auto head = headOf(*answer);
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    EXPECT_EQ(head->Value_n32, 1) << "one viewer on the one headless monitor";
}

// A wall command reaches the viewers of the real host: a 2 x 2 split of the
// (headless, one-monitor) wall, then the viewer set asked with 473.
TEST_F(WallHostAsControlServer, SplitCommandGivesFourViewers) {
    common::ByteWriter body;
    body.u64(0);
    body.i32(2);
    body.i32(2);
    const auto answer = exchange({request(kMainCommand, 504, body.take()), request(kMainQuery, 473)},
                                 [](const auto& d) {
                                     const auto h = headOf(d);
                                     return h && h->SubType_e16 == 212 && h->Value_n32 == 4;
                                 });
    EXPECT_TRUE(answer);
}

// A work-area command (545) lays the viewers on the new area: the control
// server gets the relaid wall (212), then the reset notice (545), and is
// logged out, so that it logs in again and takes every list afresh.
TEST_F(WallHostAsControlServer, WorkAreaCommandPushesTheRelaidWallThenTheResetNotice) {
    ASSERT_TRUE(exchange({request(kMainSession, 0)}, [](const auto& d) { return d.size() == 28; }));
    const auto isWall = [](const std::vector<uint8_t>& d) {
        const auto h = RMessageHead_Head::read(d);
        return h && h->SubType_e16 == 212;
    };
    // The push of every list after the login ends with the wall; then quiet.
    ASSERT_TRUE(testsupport::waitFor([&] {
        const auto d = nextDatagram(200ms);
        return d && isWall(*d);
    }, 10s)) << "no list push after the login";
    while (nextDatagram(300ms)) {
    }

    common::ByteWriter area;
    for (int32_t edge : {10, 10, 410, 310}) area.i32(edge);
    auto command = request(kMainCommand, 545, area.take());
    command[18] = 1;  // Value_n16 >= 1: the limit is on
    ASSERT_EQ(socket_.SendBuffer("127.0.0.1", 36963, command.data(), static_cast<int32_t>(command.size())),
              static_cast<int32_t>(command.size()));
    std::vector<uint16_t> seen;
    ASSERT_TRUE(testsupport::waitFor([&] {
        const auto d = nextDatagram(200ms);
        const auto h = d ? headOf(*d) : std::nullopt;
        if (h && h->Recevier_e16 == kComponentControlServer) seen.push_back(h->SubType_e16);
        return h && h->MainType_e8 == kMainCommand && h->SubType_e16 == 545 && d->size() == 24;
    }, 10s)) << "no reset notice after the work-area command";
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], 212) << "the relaid wall comes right before the notice";
    // The system page's box took it: right = X + W, bottom = Y + H, kept in System/LSI/Lsi.ifm.
    const viewers::TAutoAlignSplicing stored(tree_.path());
    EXPECT_TRUE(stored.LimitShow_b8p());
    EXPECT_EQ(stored.LimitRectSetting(), (viewers::TRect{10, 10, 410, 310}));

    // Logged out: a heartbeat is no longer echoed. Other pushes that were
    // already on their way may still arrive; only an echo counts.
    const auto heartbeat = request(kMainSession, 5);
    socket_.SendBuffer("127.0.0.1", 36963, heartbeat.data(), static_cast<int32_t>(heartbeat.size()));
    const bool echoed = testsupport::waitFor([&] {
        const auto d = nextDatagram(100ms);
        const auto h = d ? headOf(*d) : std::nullopt;
        return h && h->MainType_e8 == kMainSession && h->SubType_e16 == 5;
    }, 1500ms);
    EXPECT_FALSE(echoed) << "the control server is still logged in";
}

}  // namespace
