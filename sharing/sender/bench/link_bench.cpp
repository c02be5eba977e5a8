// Glass-to-glass latency of a share, sender to the real castreceiver, each on
// a test wall of 1920 x 1080, in a network of its own (run as root, by hand,
// in a release build):
//
//   sender_link_bench [--changes N]
//
// A block of the sender's desktop changes colour at a recorded time; the same
// place is polled in the receiver's viewer window until it shows the colour.
// p50 and p95 over N changes (300 by default) for levels 0 and 2, H.264 and
// HEVC, capture at 15 (as shipped) and 30 frames a second, each against its
// floor: one frame interval plus the encode and the decode of such a frame,
// measured alone in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/bench/bench_support.h"
#include "sharing/sender/bench/frame_floor.h"
#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/qdmx_manager.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

using sharing::bench::ms;
using sharing::bench::near;

using sharing::bench::spread;
using sharing::bench::Spread;

constexpr int kW = 1920, kH = 1080;
constexpr uint64_t kHostId = 0x0000123456789ABCull;
constexpr uint64_t kLocalId = 0x00000A0B0C0D0E0Full;
constexpr uint64_t kViewerId = 0x4455;
constexpr uint32_t kBackground = 0x00303030;
constexpr uint32_t kColours[2] = {0x00E02020, 0x0020E040};
// The changing block, in the middle of the sender's desktop.
constexpr testsupport::CanvasRect kBlock{kW / 2 - 160, kH / 2 - 120, 320, 240};

capture::RDesktopBitmap desktopWith(uint32_t colour) {
    return sharing::bench::desktopWith(kW, kH, kBlock.left, kBlock.top, kBlock.width, kBlock.height, colour, kBackground);
}

struct Rig {
    std::unique_ptr<testsupport::FakePeer> host;
    int receiverPid = 0;
    std::string senderDisplay, receiverDisplay;
};

bool hostCommand(Rig& rig, const std::vector<uint8_t>& bytes) {
    const auto ports = rig.host->receivedFromPorts();
    return !ports.empty() && rig.host->sendTo(ports.back(), bytes);
}

// One configuration: its latencies in ms (empty when the share did not run).
std::vector<double> run(Rig& rig, bool hevc, int8_t level, uint8_t rate, int changes) {
    testsupport::XCanvas desktop(rig.senderDisplay);
    testsupport::XCanvas wall(rig.receiverDisplay);
    desktop.paintRoot({0, 0, kW, kH}, [](int, int) { return kBackground; });
    // The receiver asks for level 0 above a long side of 1024, for 2 at 704 or less.
    const testsupport::CanvasRect place = level == 0 ? testsupport::CanvasRect{0, 0, 1280, 720}
                                                     : testsupport::CanvasRect{0, 0, 640, 480};
    const uint64_t window = wall.showWindow(place, 0);
    std::vector<double> latencies;
    {
        sender::TDXGICapturer capturer;
        sender::RLocalConfigInfo settings;
        settings.DefinitionFirst_b8 = hevc ? 1 : 0;
        sender::TDesktopEncoder encoder(capturer, settings);
        capturer.StartCapture(rate);  // the share keeps a running capture's rate
        sender::TQDMX_Manager::Links links;
        links.localId = kLocalId;
        links.capturer = &capturer;
        links.encoder = &encoder;
        sender::TQDMX_Manager manager(std::move(links));
        const auto shared = [&] {
            const auto e = manager.GetQDMX_ByIndex(0);
            return e && e->Sharing_b8 && e->StreamIndex_n8 == level;
        };
        testsupport::waitFor([&] { const auto e = manager.GetQDMX_ByIndex(0); return e && e->Logined_b8; }, 30s);
        hostCommand(rig, sharing::makeHostShareCommand(sharing::kSubHostStart, kViewerId, window, kLocalId).bytes());
        if (!testsupport::waitFor(shared, 30s)) {
            std::fprintf(stderr, "the share at level %d did not start\n", level);
        } else {
            // The block's middle in the window (the picture fills the window).
            const int px = (kBlock.left + kBlock.width / 2) * place.width / kW;
            const int py = (kBlock.top + kBlock.height / 2) * place.height / kH;
            const testsupport::CanvasRect probe{place.left + px, place.top + py, 1, 1};
            sharing::bench::changeLatencies(
                changes, kColours, [&](uint32_t colour) { desktop.paintRoot(kBlock, [&](int, int) { return colour; }); },
                [&](uint32_t colour) {
                    const auto pixel = wall.readScreen(probe);
                    return pixel.size() == 1 && near(pixel[0], colour);
                },
                latencies);
        }
        hostCommand(rig, sharing::makeHostShareCommand(sharing::kSubHostStop, kViewerId, window, kLocalId).bytes());
        testsupport::waitFor([&] { return !shared(); }, 10s);
    }
    wall.destroyWindow(window);
    return latencies;
}

}  // namespace

int main(int argc, char** argv) {
    int changes = 300;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--changes") == 0) changes = std::max(10, std::atoi(argv[++i]));
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "no private network: %s\n", why.c_str());
        return 1;
    }
    const auto receiverProgram = testsupport::stagedTree() / "Bin/QWV/castreceiver";
    testsupport::TestWall senderWall{1, 1, kW, kH}, receiverWall{1, 1, kW, kH};
    if (!senderWall.started() || !receiverWall.started()) {
        std::fprintf(stderr, "no test walls: %s %s\n", senderWall.failure().c_str(), receiverWall.failure().c_str());
        return 1;
    }
    Rig rig;
    rig.senderDisplay = senderWall.display();
    rig.receiverDisplay = receiverWall.display();
    rig.host = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
    ::setenv("DISPLAY", rig.receiverDisplay.c_str(), 1);
    const auto started = platform::spawnProcess(receiverProgram, {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
    testsupport::useDisplay(rig.senderDisplay.c_str());
    if (!started || !testsupport::waitFor([&] { return !rig.host->received().empty(); }, 20s)) {
        std::fprintf(stderr, "castreceiver did not start from %s\n", receiverProgram.c_str());
        return 1;
    }
    rig.receiverPid = started.pid;
    std::printf("glass-to-glass, sender %s -> castreceiver on %s, %d changes each\n", rig.senderDisplay.c_str(),
                rig.receiverDisplay.c_str(), changes);
    for (const bool hevc : {false, true})
        for (const int8_t level : {int8_t(0), int8_t(2)}) {
            const auto floor =
                sharing::bench::measureFloor(hevc, level, desktopWith(kColours[0]), desktopWith(kColours[1]));
            for (const uint8_t rate : {uint8_t(15), uint8_t(30)}) {
                const auto latencies = run(rig, hevc, level, rate, changes);
                const Spread s = spread(latencies);
                const double limit = 1000.0 / rate + floor.encode + floor.decode;
                std::printf("%s level %d at %2d fps: p50 %6.1f ms, p95 %6.1f ms (%zu seen); floor %5.1f ms "
                            "(frame %.1f + encode %.1f + decode %.1f); p95 / floor %.2f\n",
                            hevc ? "HEVC " : "H.264", level, rate, s.p50, s.p95, latencies.size(), limit, 1000.0 / rate,
                            floor.encode, floor.decode, limit > 0 ? s.p95 / limit : 0.0);
            }
        }
    platform::endProcess(rig.receiverPid, std::chrono::seconds(5));
    return 0;
}
