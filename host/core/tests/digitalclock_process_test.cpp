// The real digitalclock under the real host: a console opens the clock, the
// clock's own status reaches the control server, and a console closes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "common/net/udp_server.h"
#include "host/contents/led_clocker.h"
#include "host/core/tests/host_process_rig.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/tree_processes.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint64_t kLoginId = 78;

class RealClockProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(fs::exists(tree_.path() / "Bin/HApp/digitalclock")) << "staged with the host";
        socket_.SetPort_u16p(contents::kControlServerPort);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        // Logged in as the control server once the host answers with the clock's state.
        ASSERT_TRUE(testsupport::waitFor([&] {
            send(makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, kMessageHeadSize,
                          kVersionServerAndPlayers));
            return clockStatus(1s).has_value();
        }, 15s));
    }
    void send(RMessageHead_Head head, const Bytes& body = {}) {
        head.Head_r.Size_u32 = uint32_t(kMessageHeadSize + body.size());
        auto bytes = head.bytes();
        bytes.insert(bytes.end(), body.begin(), body.end());
        socket_.SendBuffer("127.0.0.1", 36963, bytes.data(), int32_t(bytes.size()));
    }
    void console(uint16_t subType) {
        common::ByteWriter login;
        login.u64(kLoginId);
        send(makeHead(kMainCommand, subType, kComponentMultiConsole, kComponentHost), login.take());
    }
    std::optional<Bytes> clockStatus(std::chrono::milliseconds timeout) {
        std::optional<Bytes> got;
        testsupport::waitFor([&] {
            Bytes buffer(65536);
            sockaddr_in from{};
            const int32_t n = socket_.ReceiveBuffer(buffer.data(), int32_t(buffer.size()), from, 100);
            if (n < int32_t(kMessageHeadSize)) return false;
            buffer.resize(size_t(n));
            const auto head = RMessageHead_Head::read(buffer);
            if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != contents::TLEDClocker::kStatusSubType)
                return false;
            got = std::move(buffer);
            return true;
        }, timeout);
        return got;
    }
    // The clocks running from this test's tree.
    std::vector<int> clocks() const { return testsupport::programsRunningFrom(tree_.path() / "Bin/HApp", "digitalclock"); }

    TServerSocket_UDP socket_;
};

TEST_F(RealClockProcess, AConsoleOpensTheClockWhichReportsAndClosesIt) {
    while (clockStatus(100ms)) {}
    console(1001);
    // The clock's own status, relayed: opened, at its default place.
    std::optional<Bytes> status;
    ASSERT_TRUE(testsupport::waitFor([&] {
        status = clockStatus(500ms);
        return status && (*status)[24] == 1;
    }, 15s));
    ASSERT_EQ(status->size(), contents::TLEDClocker::kStatusSize);
    EXPECT_EQ((*status)[25], 120);
    common::ByteReader r(std::span<const uint8_t>(*status).subspan(26));
    EXPECT_LT(r.i32(), contents::kPositionNotSet) << "the clock placed itself";
    ASSERT_EQ(clocks().size(), 1u);

    console(1000);
    EXPECT_TRUE(testsupport::waitFor([&] { return clocks().empty(); }, 5s));
    const auto closed = clockStatus(5s);
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)[24], 0);
}

}  // namespace
