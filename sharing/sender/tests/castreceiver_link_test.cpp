// The sender with the real receiver, both as they run: castreceiver from the
// staged tree beside a fake host, in a network of the test's own. The
// receiver is found by the search and logged in to, kept alive, logged in to
// again after a restart; on the host's 801 the sender's desktop (a test wall)
// shows in the viewer window on a second test wall, and the viewer's input
// comes back to the sender's pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/qdmx_manager.h"
#include "testsupport/child_case.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace sender {
namespace {

using namespace std::chrono_literals;
using testsupport::waitFor;

constexpr uint64_t kHostId = 0x0000123456789ABCull;
constexpr uint64_t kLocalId = 0x00000A0B0C0D0E0Full;
constexpr uint64_t kViewerId = 0x4455;
// The share case runs as a child on the sender's wall, so that nothing of the
// process holds a display that ends before it does.
constexpr const char* kChildMark = "WALL_SENDER_LINK_CHILD";
// Carries the receiver's display to the child, whose own DISPLAY names the sender's wall.
constexpr const char* kReceiverDisplay = "WALL_SENDER_LINK_RECEIVER_DISPLAY";

std::filesystem::path castreceiver() { return testsupport::stagedTree() / "Bin/QWV/castreceiver"; }

// Gives each test a private network, a fake host and at most one receiver process. pid_ is 0 while
// none is to be ended, and TearDown ends a running one even when an assertion has left the test
// early.
class WithCastreceiver : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Comes before the fake host is made, so that its socket opens inside the private network.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        if (!std::filesystem::exists(castreceiver())) GTEST_SKIP() << "not staged: " << castreceiver();
        host_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    void TearDown() override {
        if (pid_) platform::endProcess(pid_, 2s);
    }
    // Started as the host starts it; true once its first heartbeat came.
    bool startReceiver(const std::string& display = {}) {
        const char* old = std::getenv("DISPLAY");
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        const std::string kept = old ? old : "";
        // The child process inherits the environment, so DISPLAY is switched only around the
        // spawn. Afterwards it is set back, or removed if there was none.
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
        // Counted before the spawn, so messages from an earlier receiver do not pass for the new
        // one's first heartbeat.
        const size_t before = host_->received().size();
        // The whole command is one argument with the host id in decimal:
        // KWX_ShareReceiver;20015998343868;
        const auto r = platform::spawnProcess(castreceiver(), {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
        if (old) ::setenv("DISPLAY", kept.c_str(), 1);
        else ::unsetenv("DISPLAY");
        if (!r) return false;
        // Stored before the wait, so TearDown also ends a receiver that started but never sent a
        // heartbeat.
        pid_ = r.pid;
        return waitFor([&] { return host_->received().size() > before; }, 20s);
    }
    void endReceiver() {
        platform::endProcess(pid_, 5s);
        pid_ = 0;
    }
    // Index 0 is enough, as one receiver runs in this network. The entry is null until the search
    // has found it, so the order of the tests matters.
    static bool loggedIn(TQDMX_Manager& m) {
        const PRQDMXInfo_Ex e = m.GetQDMX_ByIndex(0);
        return e && e->Logined_b8 && e->ClientSocket_CMD_t->Active_b8p();
    }
    bool hostCommand(const std::vector<uint8_t>& bytes) {
        // The receiver's host link is the port its heartbeats come from.
        const auto ports = host_->receivedFromPorts();
        // The last port is used because a restarted receiver may send from a new one. Before the
        // first heartbeat there is no port and the command fails.
        return !ports.empty() && host_->sendTo(ports.back(), bytes);
    }

    std::unique_ptr<testsupport::FakePeer> host_;
    int pid_ = 0;
};

TEST_F(WithCastreceiver, IsFoundLoggedInKeptAliveAndLoggedInToAgainAfterARestart) {
    ASSERT_TRUE(startReceiver());
    TQDMX_Manager::Links links;
    links.localId = kLocalId;
    links.name = [] { return std::u16string(u"Presenter"); };
    TQDMX_Manager manager(std::move(links));
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 30s)) << "found by the search and logged in to";
    const PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);
    EXPECT_EQ(manager.Count(), 1u);
    EXPECT_EQ(manager.InfoOf(*entry).ID_u64, kHostId) << "the receiver's id is the host's";
    EXPECT_EQ(manager.InfoOf(*entry).Port_Cmd_u16, sharing::kPortControl);
    // Serves as the mark of this login: a second login in between would show as another value.
    const uint64_t context = entry->Context_Login_u64;

    // The receiver forgets a sender whose keep-alive is 10 s old: past that,
    // the same login still stands.
    const uint64_t loggedAt = platform::GetTickCount64();
    bool held = true;
    waitFor([&] {
        // Once false, held stays false, so a short logout between two checks that was seen once
        // cannot be forgotten.
        held = held && loggedIn(manager);
        // The wait ends at the first loss or after 13 s, three more than the receiver's limit. The
        // 30 s are only an outer bound, and held carries the verdict instead of waitFor's result.
        return !held || platform::GetTickCount64() - loggedAt > 13000;
    }, 30s);
    EXPECT_TRUE(held) << "the keep-alives hold the login";
    EXPECT_EQ(entry->Context_Login_u64.load(), context) << "no second login";

    endReceiver();
    // The entry fetched before the restart is watched on purpose: the manager keeps it, and the
    // count of 1 at the end shows that the returning receiver did not become a second one.
    ASSERT_TRUE(waitFor([&] { return !entry->Logined_b8; }, 20s)) << "a receiver that ended logs the sender out";
    ASSERT_TRUE(startReceiver());
    const uint64_t back = platform::GetTickCount64();
    ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 20s));
    std::printf("logged in again %llu ms after the receiver's first heartbeat\n",
                static_cast<unsigned long long>(platform::GetTickCount64() - back));
    EXPECT_EQ(manager.Count(), 1u);
}

// Colour blocks of 480 x 270 on the sender's 1920 x 1080.
uint32_t blockColour(int x, int y) {
    static const uint32_t colours[] = {0x00E02020, 0x0020C040, 0x002040E0, 0x00F0F0F0};
    // Four columns and four rows, with the colour set by their sum: (500, 300) is column 1, row 1,
    // hence colour 2. Direct neighbours always differ, so a picture shifted by one block does not
    // pass.
    return colours[((x / 480) + (y / 270)) % 4];
}

bool near(uint32_t p, uint32_t want) {
    // Each channel may be off by 48 for the losses of coding and scaling. Any two of the four
    // colours lie at least 128 apart in some channel, so a pixel cannot match two of them.
    for (int shift : {16, 8, 0})
        if (std::abs(int((p >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 48) return false;
    return true;
}

TEST_F(WithCastreceiver, ChildShare) {
    // Has to come first: without the parent the display variables may be unset, and a std::string
    // must not be built from null.
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of SharesTheDesktopIntoTheViewerWindow...";
    const std::string senderDisplay = std::getenv("DISPLAY");
    const std::string receiverDisplay = std::getenv(kReceiverDisplay);
    testsupport::XCanvas desktop(senderDisplay);
    testsupport::XCanvas wall(receiverDisplay);
    ASSERT_TRUE(desktop.opened() && wall.opened());
    desktop.paintRoot({0, 0, 1920, 1080}, blockColour);
    const uint64_t window = wall.showWindow({100, 100, 640, 480}, 0);
    ASSERT_NE(window, 0u);

    // The display is chosen before the capturer is made; the receiver gets the other wall through
    // startReceiver.
    testsupport::useDisplay(senderDisplay.c_str());
    ASSERT_TRUE(startReceiver(receiverDisplay));
    TDXGICapturer capturer;
    TDesktopEncoder encoder(capturer, RLocalConfigInfo{});
    {
        // This block ends the manager before the capturer and the encoder, which its links hold as
        // plain pointers.
        TQDMX_Manager::Links links;
        links.localId = kLocalId;
        links.capturer = &capturer;
        links.encoder = &encoder;
        TQDMX_Manager manager(std::move(links));
        ASSERT_TRUE(waitFor([&] { return loggedIn(manager); }, 30s));
        const PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);

        // The fake host tells the receiver, not the sender, to start: viewer, target window and
        // the id of the sender to show. The sender learns of it from the receiver.
        ASSERT_TRUE(hostCommand(
            sharing::makeHostShareCommand(sharing::kSubHostStart, kViewerId, window, kLocalId).bytes()));
        ASSERT_TRUE(waitFor([&] { return entry->Sharing_b8.load(); }, 30s)) << "2400, 2401, 2403, 2405";
        EXPECT_EQ(entry->StreamIndex_n8.load(), 2) << "a 640 x 480 window asks for level 2";
        EXPECT_EQ(entry->ShareToViewerID_u64.load(), kViewerId);
        EXPECT_EQ(entry->Port_DVS_u16.load(), sharing::kPortData);
        std::vector<uint32_t> pixels;
        const auto showsBlocks = [&] {
            pixels = wall.readWindow(window, 640, 480);
            // A read that did not return the full window counts as not yet shown, and waitFor
            // tries again.
            if (pixels.size() != 640u * 480u) return false;
            // Compares the centres of the 16 blocks, away from edges that scaling blurs. The
            // window is a third of the desktop's width and 4/9 of its height: for column 2, row 1
            // the window's (400, 180) stands for the desktop's (1200, 405).
            for (int by = 0; by < 4; ++by)
                for (int bx = 0; bx < 4; ++bx)
                    if (!near(pixels[size_t(by * 120 + 60) * 640 + size_t(bx * 160 + 80)],
                              blockColour(bx * 480 + 240, by * 270 + 135)))
                        return false;
            return true;
        };
        EXPECT_TRUE(waitFor(showsBlocks, 30s)) << "the sender's colour blocks in the viewer window";
        EXPECT_GT(entry->SendedFrameSize_u32.load(), 0u);

        // The viewer's pointer, as the control server on the wall PC sends it.
        std::vector<uint8_t> move =
            sharing::makeShareHead(kMainCommand, sharing::kSubViewerMouse, kComponentTouchConsole,
                                   kComponentControlServer, sharing::kViewerMouseSize)
                .bytes();
        // Growing the vector fills everything after the head with zeros, so fields not written
        // below are 0.
        move.resize(sharing::kViewerMouseSize);
        std::memcpy(move.data() + 32, &kViewerId, 8);
        const int32_t event = 1, x = 160, y = 360;
        const uint16_t w = 640, h = 480;
        // The event's data starts at byte 40: the event itself, then the viewer's picture size at
        // 60 and 62 and the pointer at 64 and 68.
        std::memcpy(move.data() + 40, &event, 4);
        std::memcpy(move.data() + 40 + 20, &w, 2);
        std::memcpy(move.data() + 40 + 22, &h, 2);
        std::memcpy(move.data() + 40 + 24, &x, 4);
        std::memcpy(move.data() + 40 + 28, &y, 4);
        testsupport::PlainDatagramSocket console("127.0.0.1");
        ASSERT_TRUE(console.sendTo(testsupport::loopbackAddress(sharing::kPortSearch), move));
        // The point is scaled from the viewer's picture to the desktop: 160 * 1920 / 640 = 480 and
        // 360 * 1080 / 480 = 810.
        EXPECT_TRUE(waitFor([&] { return desktop.pointer() == std::make_pair(480, 810); }, 15s))
            << "the pointer on the sender's desktop; remote input " << manager.RemoteInputStats().executed
            << " executed, " << manager.RemoteInputStats().refused << " refused";

        // 804: the receiver stops with an answer wanted; the sender answers and ends.
        ASSERT_TRUE(hostCommand(
            sharing::makeHostShareCommand(sharing::kSubHostStop, kViewerId, window, kLocalId).bytes()));
        // Both the entry's flag and the manager's current receiver must be cleared; the login has
        // to outlast the share.
        EXPECT_TRUE(waitFor([&] { return !entry->Sharing_b8 && manager.CurrentQDMX_prp() == nullptr; }, 20s));
        EXPECT_TRUE(entry->Logined_b8);
    }
}

// Only prepares the two walls and runs ChildShare in a process of its own. The walls are locals
// here, so they outlive the child that draws on them.
TEST(WithCastreceiverOnTwoWalls, SharesTheDesktopIntoTheViewerWindowAndTheViewersInputComesBack) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    if (!std::filesystem::exists(castreceiver())) GTEST_SKIP() << "not staged: " << castreceiver();
    testsupport::TestWall senderWall{1, 1, 1920, 1080};
    if (!senderWall.started()) GTEST_SKIP() << senderWall.failure();
    testsupport::TestWall receiverWall{1, 1, 1920, 1080};
    if (!receiverWall.started()) GTEST_SKIP() << receiverWall.failure();
    ::setenv(kReceiverDisplay, receiverWall.display().c_str(), 1);
    const auto result =
        testsupport::runCaseOnDisplay(senderWall.display(), "WithCastreceiver.ChildShare", kChildMark, 110s);
    ::unsetenv(kReceiverDisplay);
    // exitCode is optional and must hold a value before the next line reads it; without one, the
    // failure text tells why.
    ASSERT_TRUE(result.exitCode) << result.failure;
    EXPECT_EQ(*result.exitCode, 0);
}

}  // namespace
}  // namespace sender
