// The real host with the stand-in camwatch: camwatch is started, logs in,
// reads the sealed passwords of the device file, plays a channel into a
// viewer on 519 and stops it, and reloads when a console replaces the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/contents/video_device_manager.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace contents;
using Bytes = std::vector<uint8_t>;

// A camera with the single channel 2 and kind 52. With id 501 these are the numbers the tests
// later look for in camwatch's log, as in "start 501 2 52 ".
std::unique_ptr<RVideoDevice> camera(uint64_t id, uint32_t ip) {
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.DeviceID_u64 = id;
    d->Head_r.IPValue_u32 = ip;
    d->Head_r.Port_u16 = 8000;
    d->Head_r.DeviceKind_e16 = 52;
    d->Name_pc16 = u"门口";
    d->Password_pc16 = u"camera-secret";
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = id;
    c->Head_r.Channel_u16 = 2;
    // A bare pointer back to the owning device. It stays good after the device is returned and
    // moved into a list, since only the unique_ptr moves and the device itself stays where it is
    // on the heap.
    c->VideoDevice_pr = d.get();
    d->Channels_pr.push_back(std::move(c));
    return d;
}

// The test plays the control server: it holds port 12421, sends to the host on 36963, and learns
// what camwatch did from the log that camwatch writes beside its executable.
class CamwatchProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before anything else is set up.
        if (IsSkipped()) return;
        // The host and camwatch find their key under the user's configuration folder.
        useOwnConfigFolder();
        fs::create_directories(tree_.path() / "Bin" / "KWX");
        // The program is copied into the test's own tree, so the log read by camwatchLog() belongs
        // to this run's folder.
        fs::copy_file(CAMWATCH_STANDIN, tree_.path() / "Bin" / "KWX" / "camwatch", fs::copy_options::overwrite_existing);
        socket_.SetPort_u16p(12421);
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
    }
    // Writes the device file with the manager class itself. The key file is the default one, so
    // useOwnConfigFolder() has to come first: the passwords must be sealed with the key that the
    // host and camwatch will find.
    bool saveCameras(VideoDeviceList list) {
        TVideoDeviceManager m({tree_.path(), tree_.path() / "System", platform::SecretStore::defaultKeyFile(), false},
                              {});
        return m.Save_VideoDevice(list);
    }
    // Reads the whole log anew at each call. A log that does not exist yet gives an empty list, so
    // callers can poll before camwatch has started.
    std::vector<std::string> camwatchLog() {
        std::ifstream in(tree_.path() / "Bin" / "KWX" / "camwatch.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Waits up to 10 s for that many lines beginning with the prefix. The count covers the log
    // from its start, so lines from earlier steps count too; a second line of the same kind has to
    // be awaited with times = 2.
    bool logged(const std::string& prefix, size_t times = 1) {
        return testsupport::waitFor([&] {
            const auto lines = camwatchLog();
            return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                       return l.rfind(prefix, 0) == 0;
                   })) >= times;
        }, 10s);
    }
    // One look at the log without waiting, for checking a number after logged() has seen a later
    // event.
    size_t count(const std::string& prefix) {
        const auto lines = camwatchLog();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    void send(uint8_t mainType, uint16_t subType, const Bytes& body, uint8_t kind = 0, int16_t value16 = 0,
              int32_t value32 = 0) {
        // The head carries the length of the whole message, so it is made after the body is known:
        // two 64-bit ids make it kMessageHeadSize + 16.
        auto head = makeHead(mainType, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        head.Value_n16 = value16;
        head.Value_n32 = value32;
        common::ByteWriter w;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // The viewers' ids once the host has any.
    std::vector<uint64_t> viewerIds(size_t atLeast) {
        std::vector<uint64_t> ids;
        // Each round asks again, so a query sent before the host listens does no harm. The list
        // stays empty if no answer with enough viewers comes within the time.
        testsupport::waitFor([&] {
            auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, kMessageHeadSize,
                                 kVersionServerAndPlayers);
            head.ACK_b8 = 1;
            const auto q = head.bytes();
            socket_.SendBuffer("127.0.0.1", 36963, q.data(), static_cast<int32_t>(q.size()));
            Bytes got(65536);
            sockaddr_in from{};
            // Reads on past other messages and past answers with too few viewers, until 300 ms
            // pass without a datagram; then the outer wait sends the query again.
            for (;;) {
                const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 300);
                if (n <= 0) return false;
                auto all = viewers::readAllViewerInfoMessage(std::span<const uint8_t>(got.data(), size_t(n)));
                if (!all || all->viewers.size() < atLeast) continue;
                ids.clear();
                for (const auto& e : all->viewers) ids.push_back(e.info.ID_u64);
                return true;
            }
        }, 10s);
        return ids;
    }
    // Whether the "control server" gets that message (its login's pushes may come first).
    bool received(const Bytes& expected) {
        // Takes one datagram per round and drops it if it differs in any byte, so a message passed
        // over here cannot be awaited afterwards.
        return testsupport::waitFor([&] {
            Bytes got(65536);
            sockaddr_in from{};
            const int32_t n = socket_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 200);
            return n > 0 && Bytes(got.begin(), got.begin() + n) == expected;
        }, 10s);
    }

    TServerSocket_UDP socket_;
};

TEST_F(CamwatchProcess, LogsInPlaysIntoAViewerStopsAndReloads) {
    VideoDeviceList one;
    one.push_back(camera(501, 0x0A000001));
    ASSERT_TRUE(saveCameras(std::move(one)));
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    ASSERT_TRUE(logged("answer")) << "camwatch's login got no answer";
    ASSERT_TRUE(logged("reload 1 opened 1")) << "camwatch did not open the sealed password";

    // Splits the wall into 2 columns and 1 row, which makes the two viewers awaited next.
    common::ByteWriter split;
    split.u64(0);
    split.i32(2);
    split.i32(1);
    send(kMainCommand, 504, split.take());
    const auto ids = viewerIds(2);
    ASSERT_GE(ids.size(), 2u);
    // Plays channel 2 of device 501 in the viewer: the ids go in the body, the channel in the
    // head's 16-bit value.
    auto play = [&](uint64_t viewer) {
        common::ByteWriter body;
        body.u64(viewer);
        body.u64(501);
        send(kMainCommand, 519, body.take(), 6, 2);
    };
    play(ids[0]);
    ASSERT_TRUE(logged("start 501 2 52 "));
    const std::string start = camwatchLog().back();
    // The line ends with the window's number, so a trailing 0 would mean that camwatch was given
    // no window.
    EXPECT_NE(start, "start 501 2 52 0") << "a window to draw into";
    // The channel plays already: the second viewer's start sends nothing.
    play(ids[1]);
    common::ByteWriter stop;
    stop.u64(ids[0]);
    send(kMainCommand, 520, stop.take());
    // Two lines with this prefix must be in the log, wherever in it they stand; the last one is
    // compared with the start line below.
    ASSERT_TRUE(logged("stop 501 2 52 ", 2));
    // Still one start after both play commands: the second viewer shares the channel that was
    // already playing.
    EXPECT_EQ(count("start "), 1u);
    // substr(5) cuts off the word "start" and keeps " 501 2 52 " with the window's number, so the
    // stop must name the same window as the start.
    EXPECT_EQ("stop" + start.substr(5), camwatchLog().back());

    // A console's list, as the logged-in control server forwards it.
    send(kMainSession, 0, {});
    VideoDeviceList two;
    two.push_back(camera(601, 0x0A000002));
    two.push_back(camera(602, 0x0A000003));
    const auto body = EncodeDeviceBody(two, clearPassword, nullptr);
    // The last argument is the number of devices in the body.
    send(kMainQuery, kSubDeviceList, body, 0, 0, 2);
    ASSERT_TRUE(logged("reload 2 opened 2"));
    // The expected push has the same body with sender and receiver exchanged. Byte 20 is the low
    // byte of the head's 32-bit value and again holds the device count, 2.
    auto pushed = makeHead(kMainQuery, kSubDeviceList, kComponentHost, kComponentControlServer,
                           static_cast<uint32_t>(kMessageHeadSize + body.size()))
                      .bytes();
    pushed[20] = 2;
    pushed.insert(pushed.end(), body.begin(), body.end());
    EXPECT_TRUE(received(pushed)) << "the new list goes back to the control server";
}

// On a real display the stripes camwatch draws show in the viewer's window.
TEST_F(CamwatchProcess, OnATestWallTheViewerShowsWhatCamwatchDraws) {
    // The wall has to live until the end of the test: the host draws on its display and the canvas
    // reads from it.
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    VideoDeviceList one;
    one.push_back(camera(501, 0x0A000001));
    ASSERT_TRUE(saveCameras(std::move(one)));
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The host gets its display from the environment it is started with. The variables are
    // therefore set just before this call and put back right after it, so the test process goes on
    // offscreen.
    startHost();
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(logged("reload 1 opened 1"));
    const auto ids = viewerIds(1);
    ASSERT_FALSE(ids.empty());
    common::ByteWriter body;
    body.u64(ids[0]);
    body.u64(501);
    send(kMainCommand, 519, body.take(), 6, 2);
    ASSERT_TRUE(logged("start 501 2 52 "));
    const std::string start = camwatchLog().back();
    // The number after the last space is the window: "start 501 2 52 77" would give 77.
    const uint64_t window = std::stoull(start.substr(start.rfind(' ') + 1));
    testsupport::XCanvas canvas{wall.display()};
    ASSERT_TRUE(canvas.opened());
    std::vector<uint32_t> seen;
    const bool striped = testsupport::waitFor([&] {
        // A block 8 pixels wide and 48 high, row after row, so index 8 * 20 is the first pixel of
        // row 20 and 8 * 40 that of row 40. The first and third samples share a colour and the
        // middle one differs. The size is checked first because a short or empty reading must not
        // be indexed.
        seen = canvas.readWindow(window, 8, 48);
        return seen.size() == 8 * 48 && seen[0] == 0xc02080u && seen[8 * 20] == 0x20c040u &&
               seen[8 * 40] == 0xc02080u;
    }, 10s);
    EXPECT_TRUE(striped) << "first pixel " << std::hex << (seen.empty() ? 0 : seen[0]);
}

}  // namespace
