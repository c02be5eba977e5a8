// Plain RTP video from a scripted sender to DrSubmitDecodeUnit.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <thread>

#include "libs/mirrorsink/msock.h"
#include "libs/mirrorsink/tests/host_recorder.h"
#include "libs/mirrorsink/tests/stream.h"

using namespace std::chrono_literals;
namespace sock = mirrorsink::sock;

namespace {

// Brings up a plain RTP share before each test. The order matters: the library must listen before
// the sender connects, and the status event shows that the share is open before any test sends a
// datagram.
class MirrorRtp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mstest::startLibrary(1, 16));
        sender_ = std::make_unique<mstest::Sender>();
        ASSERT_EQ(sender_->greet(0).size(), 13u);
        ASSERT_TRUE(sender_->sendFrame({0x13}));
        ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
        udp_ = sock::udpBind(0, sock::loopbackIp());
        ASSERT_GE(udp_, 0);
    }
    // The sender goes before the library it is connected to.
    void TearDown() override {
        sock::closeFd(udp_);
        sender_.reset();
        mstest::stopLibrary();
    }
    void send(int fd, const std::vector<uint8_t>& p) {
        ASSERT_EQ(sock::sendTo(fd, sock::loopbackIp(), 40000, p.data(), p.size()), static_cast<int>(p.size()));
        // Paced so that a long run never overflows the receive buffer.
        if (++sent_ % 8 == 0) std::this_thread::sleep_for(1ms);
    }
    void sendUnit(const mstest::Unit& u, size_t payload = 1400) {
        for (const auto& p : mstest::packetise(u, seq_, payload)) send(udp_, p);
    }
    std::unique_ptr<mstest::Sender> sender_;
    int udp_ = -1;
    // Six packets use up 65530 to 65535 and the seventh is number 0. packetise moves the number
    // on, so successive units follow without a gap.
    uint16_t seq_ = 65530;  // the run crosses the wrap
    int sent_ = 0;
};

TEST_F(MirrorRtp, SingleNalAndFragmentedUnitsArriveUnchanged) {
    std::vector<mstest::Unit> units = mstest::makeUnits(40);
    for (const auto& u : units) sendUnit(u);
    ASSERT_TRUE(mstest::waitUnits(0, units.size()));
    EXPECT_EQ(mstest::units(0), units);
}

TEST_F(MirrorRtp, DatagramsFromAnotherAddressAreIgnored) {
    uint32_t other;
    ASSERT_EQ(inet_pton(AF_INET, "127.0.0.2", &other), 1);
    // The second loopback address differs from that of the control connection, which is the only
    // thing wrong with these packets.
    int stranger = sock::udpBind(0, other);
    ASSERT_GE(stranger, 0);
    std::vector<mstest::Unit> units = mstest::makeUnits(3, 500);
    // A counter of its own leaves seq_ unbroken for the real sender.
    uint16_t seq = 1;
    sendUnit(units[0]);
    ASSERT_TRUE(mstest::waitUnits(0, 1));
    for (const auto& p : mstest::packetise(units[2], seq)) send(stranger, p);
    sendUnit(units[1]);
    ASSERT_TRUE(mstest::waitUnits(0, 2));
    // Gives a wrongly accepted unit time to show up before the exact comparison.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(mstest::units(0), (std::vector<mstest::Unit>{units[0], units[1]}));
    sock::closeFd(stranger);
}

TEST_F(MirrorRtp, BrokenUnitsAreDroppedAndTheNextArrives) {
    std::vector<mstest::Unit> units = mstest::makeUnits(3, 3000);
    // A fragment run longer than the 2 MiB buffer.
    mstest::Unit huge{0, 0, 0, 1, 0x41};
    // With a payload of 4000 this takes about 525 packets, against about 1500 at the default 1400.
    huge.resize(2 * 1024 * 1024 + 100, 0x5A);
    sendUnit(huge, 4000);
    sendUnit(units[0]);
    // A unit whose middle fragment is cut below its FU header.
    std::vector<std::vector<uint8_t>> cut = mstest::packetise(units[1], seq_);
    ASSERT_GE(cut.size(), 3u);
    // Leaves the 12-byte RTP header and one byte, the FU indicator.
    cut[1].resize(13);
    for (const auto& p : cut) send(udp_, p);
    // A packet too short for a NAL header ends nothing but itself.
    send(udp_, std::vector<uint8_t>(mstest::rtpHead(seq_++, false)));
    sendUnit(units[2]);
    ASSERT_TRUE(mstest::waitUnits(0, 2));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(mstest::units(0), (std::vector<mstest::Unit>{units[0], units[2]}));
}

}  // namespace
