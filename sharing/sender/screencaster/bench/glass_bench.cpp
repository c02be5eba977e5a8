// Glass-to-glass latency of a share through the real programs (run as root,
// by hand, in a release build):
//
//   screencaster_glass_bench [--changes N]
//
// The staged screencaster runs on a test wall of 1920 x 1080 with a receiver
// address stored in its settings; the staged wallhost, with the castreceiver it
// starts, runs on a second test wall, where its first viewer plays the sharer.
// A block of the presenter's desktop changes colour at a recorded time; the
// same place is polled on the host's wall until it shows the colour.
//
// p50 and p95 over N changes (300 by default) for levels 0 and 2 (a host wall
// of 1920 x 1080 and of 640 x 480: the receiver asks for the level by the
// viewer's size), H.264 and HEVC (the dialog's definition first), capture at
// 15 frames a second (the program as shipped) and at 30 (the same program
// built to capture at 30). Each row is printed against its floor: one frame
// interval plus the encode and the decode of such a frame, measured alone in
// the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "host/core/tests/host_port_peer.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/bench/bench_support.h"
#include "sharing/sender/bench/frame_floor.h"
#include "sharing/sender/system_basic_info.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using sharing::bench::ms;
using sharing::bench::near;

using sharing::bench::spread;
using sharing::bench::Spread;

constexpr int kW = 1920, kH = 1080;
constexpr uint32_t kBackground = 0x00303030;
constexpr uint32_t kColours[2] = {0x00E02020, 0x0020E040};
// Clear of the dialog, which the sender shows at start (a test wall has no
// tray; without a window manager it stands at the top left), and large
// enough that its centre stays inside it whether the viewer stretches the
// picture or keeps its aspect.
constexpr testsupport::CanvasRect kBlock{1200, 600, 480, 360};

capture::RDesktopBitmap desktopWith(uint32_t colour) {
    return sharing::bench::desktopWith(kW, kH, kBlock.left, kBlock.top, kBlock.width, kBlock.height, colour, kBackground);
}

struct Walls {
    std::string sender, host;
    int hostWidth = 0, hostHeight = 0;
};

// The host's viewers as its control server asks for them (1/473).
std::vector<viewers::ViewerInfoEntry> viewersOf(HostPortPeer& server) {
    std::vector<viewers::ViewerInfoEntry> out;
    testsupport::waitFor(
        [&] {
            auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, kMessageHeadSize,
                                 kVersionServerAndPlayers);
            head.ACK_b8 = 1;
            server.send(head.bytes());
            for (;;) {
                const auto d = server.receive(300ms);
                if (!d) return false;
                auto all = viewers::readAllViewerInfoMessage(*d);
                if (!all || all->viewers.empty()) continue;
                out = all->viewers;
                return true;
            }
        },
        10s);
    return out;
}

// One configuration through fresh copies of the programs: its latencies in
// ms, or nullopt with the reason printed.
std::optional<std::vector<double>> run(const Walls& walls, bool hevc, uint8_t rate, int changes) {
    const fs::path staged = testsupport::stagedTree();
    testsupport::ScratchTree hostTree;
    fs::copy_file(CONTROLSERVER_STANDIN, hostTree.path() / kControlServerProgram, fs::copy_options::overwrite_existing);
    testsupport::ScratchDir senderTree;
    const fs::path senderDir = senderTree.path() / "Bin/QWV";
    fs::create_directories(senderDir);
    const fs::path program = senderDir / "screencaster";
    fs::copy_file(rate == 30 ? fs::path(SCREENCASTER_AT_30) : staged / kScreencasterProgram, program);
    {
        sender::RLocalConfigInfo settings;
        const std::u16string name = u"Bench", address = u"127.0.0.1";
        std::copy(name.begin(), name.end(), settings.Name_ac16.begin());
        std::copy(address.begin(), address.end(), settings.ServerIP_ac16.begin());
        settings.DefinitionFirst_b8 = hevc ? 1 : 0;
        const auto bytes = sender::encodeLocalConfigInfo(settings);
        std::ofstream(senderDir / sender::kConfigFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::u16string sharerId = [&] {
        const std::string text = sharing::decimalText(sender::TSystemBasicInfo(senderDir).LocalID_u64p());
        return std::u16string(text.begin(), text.end());
    }();

    std::vector<int> pids;
    struct EndAll {
        std::vector<int>& pids;
        const fs::path &host, &sender;
        ~EndAll() {
            for (int pid : pids) platform::endProcess(pid, 5s);
            testsupport::endProcessesRunningFrom(host);
            testsupport::endProcessesRunningFrom(sender);
        }
    } endAll{pids, hostTree.path(), senderTree.path()};

    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", walls.host.c_str(), 1);
    const auto host = platform::spawnProcess(hostTree.path() / "wallhost", {});
    if (!host) {
        std::printf("  the host did not start\n");
        return std::nullopt;
    }
    pids.push_back(host.pid);
    if (!testsupport::waitFor([] { return platform::isWindowPresent(kShareReceiverWindowCaption); }, 30s)) {
        std::printf("  the host's share receiver did not show\n");
        return std::nullopt;
    }
    HostPortPeer server(kComponentControlServer, 12421);
    if (!server.login()) {
        std::printf("  no login at the host\n");
        return std::nullopt;
    }
    const auto all = viewersOf(server);
    if (all.empty()) {
        std::printf("  the host lists no viewer\n");
        return std::nullopt;
    }
    const viewers::RWindowViwerInfo first = all[0].info;
    const testsupport::CanvasRect place{
        int(first.FRect_Bounds_r.Left_f64 * walls.hostWidth), int(first.FRect_Bounds_r.Top_f64 * walls.hostHeight),
        int((first.FRect_Bounds_r.Right_f64 - first.FRect_Bounds_r.Left_f64) * walls.hostWidth),
        int((first.FRect_Bounds_r.Bottom_f64 - first.FRect_Bounds_r.Top_f64) * walls.hostHeight)};

    ::setenv("DISPLAY", walls.sender.c_str(), 1);
    const auto caster = platform::spawnProcess(program, {}, senderDir);
    if (!caster) {
        std::printf("  the screencaster did not start\n");
        return std::nullopt;
    }
    pids.push_back(caster.pid);

    testsupport::XCanvas desktop(walls.sender), wall(walls.host);
    desktop.paintRoot({0, 0, kW, kH}, [](int, int) { return kBackground; });
    desktop.paintRoot(kBlock, [](int, int) { return kColours[1]; });
    const int px = place.left + (kBlock.left + kBlock.width / 2) * place.width / kW;
    const int py = place.top + (kBlock.top + kBlock.height / 2) * place.height / kH;
    const testsupport::CanvasRect probe{px, py, 1, 1};
    const auto shows = [&](uint32_t colour) {
        const auto pixel = wall.readScreen(probe);
        return pixel.size() == 1 && near(pixel[0], colour);
    };
    // Played into the first viewer once the receiver lists the sender, which
    // takes its login first: asked again until the viewer plays it.
    const auto viewerPlays = [&] {
        for (const auto& v : viewersOf(server))
            if (v.info.ID_u64 == first.ID_u64) return v.info.Playing_b8 && v.info.PlayKind_Main_u8 == 4;
        return false;
    };
    const bool playing = testsupport::waitFor(
        [&] {
            server.login();  // a silent control server counts as gone
            common::ByteWriter play;
            play.u64(first.ID_u64);
            writeCountedString(play, sharerId);
            const auto body = play.take();
            auto head = makeHead(kMainCommand, 519, kComponentControlServer, kComponentHost,
                                 static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
            head.Head_r.Kind_u8 = 4;
            auto m = head.bytes();
            m.insert(m.end(), body.begin(), body.end());
            server.send(m);
            return testsupport::waitFor(viewerPlays, 3s);
        },
        90s);
    if (!playing) {
        std::printf("  the viewer does not play the sharer\n");
        return std::nullopt;
    }
    if (!testsupport::waitFor([&] { return shows(kColours[1]); }, 30s)) {
        const auto pixel = wall.readScreen(probe);
        std::printf("  the share did not show in the viewer (%d x %d at %d,%d): %06X at %d,%d\n", place.width,
                    place.height, place.left, place.top, pixel.empty() ? 0u : pixel[0], px, py);
        const auto shot = fs::temp_directory_path() / "glass-bench-host-wall.ppm";
        const auto screen = wall.readScreen({0, 0, walls.hostWidth, walls.hostHeight});
        std::ofstream out(shot, std::ios::binary);
        out << "P6\n" << walls.hostWidth << " " << walls.hostHeight << "\n255\n";
        for (uint32_t p : screen) out.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
        std::printf("  the host's wall: %s\n", shot.c_str());
        return std::nullopt;
    }
    const auto level = sharing::levelForWindow(place.width, place.height);
    std::printf("  viewer %d x %d: the receiver asks for level %d\n", place.width, place.height, level ? *level : -1);

    std::vector<double> latencies;
    sharing::bench::changeLatencies(
        changes, kColours, [&](uint32_t colour) { desktop.paintRoot(kBlock, [&](int, int) { return colour; }); }, shows,
        latencies);
    if (const auto window = platform::findWindow(kHostWindowCaption)) platform::postMessage(*window, 2024, 0, 0);
    platform::waitForChildExit(host.pid, 20s);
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
    const fs::path staged = testsupport::stagedTree();
    for (const fs::path& need : {staged / "wallhost", staged / kShareReceiverProgram, staged / kScreencasterProgram})
        if (!fs::exists(need)) {
            std::fprintf(stderr, "not staged: %s\n", need.c_str());
            return 1;
        }
    testsupport::TestWall senderWall{1, 1, kW, kH};
    if (!senderWall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", senderWall.failure().c_str());
        return 1;
    }
    std::printf("glass-to-glass, screencaster on %s -> wallhost's castreceiver, %d changes each\n",
                senderWall.display().c_str(), changes);
    struct HostWall {
        int8_t level;
        int width, height;
    };
    for (const HostWall hw : {HostWall{0, 1920, 1080}, HostWall{2, 640, 480}}) {
        testsupport::TestWall hostWall{1, 1, hw.width, hw.height};
        if (!hostWall.started()) {
            std::printf("level %d: no host wall: %s\n", hw.level, hostWall.failure().c_str());
            continue;
        }
        const Walls walls{senderWall.display(), hostWall.display(), hw.width, hw.height};
        for (const bool hevc : {false, true}) {
            const auto floor =
                sharing::bench::measureFloor(hevc, hw.level, desktopWith(kColours[0]), desktopWith(kColours[1]));
            for (const uint8_t rate : {uint8_t(15), uint8_t(30)}) {
                std::printf("%s level %d at %2d fps, host wall %d x %d:\n", hevc ? "HEVC " : "H.264", hw.level, rate,
                            hw.width, hw.height);
                std::fflush(stdout);
                const auto latencies = run(walls, hevc, rate, changes);
                if (!latencies) continue;
                const Spread s = spread(*latencies);
                const double limit = 1000.0 / rate + floor.encode + floor.decode;
                std::printf("  p50 %6.1f ms, p95 %6.1f ms (%zu of %d seen); floor %5.1f ms (frame %.1f + encode %.1f + "
                            "decode %.1f); p95 / floor %.2f\n",
                            s.p50, s.p95, latencies->size(), changes, limit, 1000.0 / rate, floor.encode, floor.decode,
                            limit > 0 ? s.p95 / limit : 0.0);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
