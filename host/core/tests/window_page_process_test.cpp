// The real host's colour and work-area commands, which now go through the
// operator panel's window and system pages: they ask nothing and act, the
// colour reaches both local peers, and the stored colour sends nothing.
#include <gtest/gtest.h>

#include <optional>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/core/tests/host_port_peer.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/geometry/limit_show_info.h"
#include "platform/presence.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

using Peer = HostPortPeer;

Bytes command(uint16_t subType, uint8_t kind, int16_t value16, int32_t value32, const Bytes& body = {}) {
    auto head = makeHead(kMainCommand, subType, kComponentControlServer, kComponentHost,
                         static_cast<uint32_t>(24 + body.size()));
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    auto m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

class WindowPageProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        qfw_.emplace(kComponentSubController, 12321);
        bxog_.emplace(kComponentControlServer, 12421);
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        ASSERT_TRUE(qfw_->login());
        ASSERT_TRUE(bxog_->login());
    }
    std::optional<Peer> qfw_;
    std::optional<Peer> bxog_;
};

TEST_F(WindowPageProcess, AColourCommandReachesBothPeersOnceAndTheStoredOneNothing) {
    struct Case {
        uint8_t kind;
        int32_t colour;
    };
    for (const Case c : {Case{1, 0x00123456}, Case{0, 0x00654321}}) {
        SCOPED_TRACE(int(c.kind));
        bxog_->send(command(547, c.kind, 0, c.colour));
        const auto toQFW = qfw_->waitFor(kMainCommand, 547, 5s);
        const auto toBXOG = bxog_->waitFor(kMainCommand, 547, 5s);
        ASSERT_TRUE(toQFW);
        ASSERT_TRUE(toBXOG);
        auto want = makeHead(kMainCommand, 547, kComponentHost, kComponentSubController);
        want.Head_r.Kind_u8 = c.kind;
        want.Value_n32 = c.colour;
        EXPECT_EQ(*toQFW, want.bytes());
        want.Recevier_e16 = kComponentControlServer;
        EXPECT_EQ(*toBXOG, want.bytes());

        // The colour the host keeps already: nothing goes out.
        bxog_->send(command(547, c.kind, 0, c.colour));
        EXPECT_FALSE(qfw_->waitFor(kMainCommand, 547, 1500ms));
        EXPECT_FALSE(bxog_->waitFor(kMainCommand, 547, 100ms));
    }
}

TEST_F(WindowPageProcess, AWorkAreaCommandAsksNothingAndStoresTheLimit) {
    common::ByteWriter body;
    for (int32_t v : {0, 0, 400, 300}) body.i32(v);
    bxog_->send(command(545, 0, 1, 0, body.take()));
    const auto file = viewers::limitShowInfoPath(tree_.path());
    std::optional<viewers::RLimitShowInfo> stored;
    EXPECT_TRUE(testsupport::waitFor([&] {
        stored = viewers::readLimitShowInfo(file);
        return stored && stored->LimitShow_b8;
    }, 10s)) << "no box may hold the command back";
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->LimitRect_r, (viewers::TRect{0, 0, 400, 300}));
    // The host goes on answering. A new work area logs both peers out (they
    // log in again and take every list afresh), at a moment the test cannot
    // see: each try logs in and sends a colour not sent before.
    int32_t colour = 0x00ABCDE0;
    EXPECT_TRUE(testsupport::waitFor([&] {
        if (!qfw_->login() || !bxog_->login()) return false;
        bxog_->send(command(547, 1, 0, ++colour));
        return qfw_->waitFor(kMainCommand, 547, 1s).has_value();
    }, 20s));
}

}  // namespace
