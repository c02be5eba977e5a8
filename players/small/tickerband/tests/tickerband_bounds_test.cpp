// The staged tickerband on a test wall, sent titles no wall shows and titles
// that cost all a title may: it stays up, its peak memory stays under a
// bound, and it still shows the next title. The checks run in a child of this
// binary on the wall's display, in a network of the test's own (the port and
// the host's names are fixed).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "common/base/title_record.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/child_case.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace {
using namespace std::chrono_literals;
using common::RScrollTitle_Info;
using Bytes = std::vector<uint8_t>;
constexpr char kChildMark[] = "WALL_TICKER_BOUNDS_CHILD";

// Peak resident memory the sanitizer build of tickerband may reach, whatever
// it is sent: about 50 MiB at rest, its titles at their most (2^24 pixels of
// areas, each drawing at most twice its area: under 200 MiB) and what the
// sanitizers keep beside them, with their hold of freed memory set to 16 MiB.
constexpr int64_t kPeakLimitKiB = 384 * 1024;

RScrollTitle_Info title(uint32_t id, common::TRect area, uint16_t points, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r = {id, 1, 20, 1, 0, area};
    t.Font_r.Head_r = {0x0000FF, points, 0, 0};
    t.Font_r.Name_pc16 = u"Noto Sans CJK SC";
    t.BGPanel_r = {1, 200, 0, 0x00202020};
    t.Name_pc16 = u"bounds";
    t.Title_pc16 = std::move(text);
    return t;
}

// The longest text one datagram carries with these titles' other strings.
constexpr size_t kLongestText = 32000;

std::u16string cjk(size_t n) {
    std::u16string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'一' + (i * 37) % 5000);
    return s;
}

// VmHWM or VmRSS of a process, in KiB; -1 when it is gone.
int64_t memoryKiB(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    return -1;
}

QRgb screenAt(int x, int y) {
    return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
}

class Ticker {
public:
    void send(const Bytes& d) { ASSERT_TRUE(socket_.sendTo(testsupport::loopbackAddress(common::kTickerPort), d)); }
    void create(const RScrollTitle_Info& t) { send(common::titleCommand(common::kSubTitleCreate, t)); }
    // Every datagram before these has been handled once the marker shows
    // its new colour: tickerband takes its commands in order. All titles are
    // closed first, so that none covers the marker.
    bool handledSoFar() {
        send(common::tickerCommand(common::kSubTitleClose, 0));
        ++round_;
        const int32_t colour = round_ % 2 ? 0x00FF00FF : 0x0000FFFF;  // magenta, yellow (0x00BBGGRR)
        auto marker = title(999, {0, 1040, 40, 1080}, 20, u"\u2588");  // a full block, on a panel of its colour
        marker.Act_r.Speed_u8 = 0;
        marker.Font_r.Head_r.Color_n32 = colour;
        marker.BGPanel_r = {1, 255, 0, colour};
        create(marker);
        const QRgb rgb = round_ % 2 ? 0xFF00FF : 0xFFFF00;
        return testsupport::waitDelivering([&] { return screenAt(20, 1060) == rgb; }, 60s);
    }

private:
    testsupport::PlainDatagramSocket socket_{"127.0.0.1"};
    int round_ = 0;
};

TEST(TickerbandBounds, ChildHostileTitles) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of StaysUpAndBoundedWhateverItIsSent";
    testsupport::guiApp();
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    ASSERT_NE(canvas.showWindow({0, 0, 1920, 1080}, 0x00FF00), 0u);
    // The sanitizers hold up to 256 MiB of freed memory back by default, which
    // would count as tickerband's own: a small hold measures what it keeps.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":quarantine_size_mb=16").c_str(), 1);
    const auto started = platform::spawnProcess(testsupport::stagedTree() / common::kTickerProgram, {""});
    ASSERT_TRUE(started);
    const int pid = started.pid;
    struct Ender {
        int pid;
        ~Ender() { platform::endProcess(pid, std::chrono::seconds(2)); }
    } ender{pid};
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(common::kTickerWindowCaption); }, 20s));
    Ticker ticker;
    ASSERT_TRUE(ticker.handledSoFar()) << "tickerband shows no title";
    const int64_t idle = memoryKiB(pid, "VmRSS");

    const auto alive = [&](const char* after) {
        EXPECT_TRUE(platform::isProcessRunning(pid)) << "tickerband ended after " << after;
        std::cout << "after " << after << ": " << memoryKiB(pid, "VmRSS") / 1024 << " MiB (anon "
                  << memoryKiB(pid, "RssAnon") / 1024 << ", file " << memoryKiB(pid, "RssFile") / 1024 << ", shm "
                  << memoryKiB(pid, "RssShmem") / 1024 << "), peak " << memoryKiB(pid, "VmHWM") / 1024 << " MiB\n";
        return platform::isProcessRunning(pid);
    };
    // An area of the whole int range, font sizes no wall reads.
    ticker.create(title(1, {INT32_MIN, 0, INT32_MAX, 100}, 40, u"overflow"));
    ticker.create(title(2, {0, 0, 1920, 300}, 1000, cjk(10)));
    ticker.create(title(3, {0, 0, 1920, 300}, 2000, cjk(10)));
    ticker.create(title(4, {0, 0, 16384, 16384}, 40, u"the largest area"));
    ASSERT_TRUE(ticker.handledSoFar());
    if (!alive("areas and fonts out of bounds")) return;

    // Within the bounds at their most: the longest text at the largest font,
    // in a line and in a column, and the smallest font over a whole monitor
    // without a panel (its letters cut the window's shape).
    ticker.create(title(5, {0, 100, 1920, 800}, 500, cjk(kLongestText)));
    auto column = title(6, {1500, 0, 1900, 1080}, 500, cjk(kLongestText));
    column.Font_r.Head_r.Toword_u8 = 1;
    column.Act_r.TowordKind_u8 = 3;
    ticker.create(column);
    auto tiny = title(7, {0, 0, 1920, 1080}, 1, std::u16string(kLongestText, u'W'));
    tiny.BGPanel_r.Show_b8 = 0;
    ticker.create(tiny);
    ASSERT_TRUE(ticker.handledSoFar());
    if (!alive("the largest titles")) return;

    // More titles of a whole monitor than the area pixels allow.
    for (uint32_t id = 100; id < 140; ++id) ticker.create(title(id, {0, 0, 1920, 1080}, 60, u"one of many"));
    ASSERT_TRUE(ticker.handledSoFar());
    if (!alive("many titles")) return;

    // A run of mutated records: bytes of the act, the font head and the
    // lengths changed at random (seeded: the same run each time).
    std::mt19937 random(951);
    const Bytes base = common::titleCommand(common::kSubTitleCreate, title(200, {0, 0, 1920, 200}, 80, cjk(200)));
    for (int i = 0; i < 600; ++i) {
        Bytes d = base;
        for (int n = 0; n < 4; ++n) d[24 + random() % 50] = static_cast<uint8_t>(random());
        ticker.send(d);
        if (i % 100 == 99) { ASSERT_TRUE(ticker.handledSoFar()); }
    }
    if (!alive("mutated records")) return;

    const int64_t peak = memoryKiB(pid, "VmHWM");
    std::cout << "tickerband memory: idle " << idle / 1024 << " MiB, peak " << peak / 1024 << " MiB, now "
              << memoryKiB(pid, "VmRSS") / 1024 << " MiB (limit " << kPeakLimitKiB / 1024 << " MiB)\n";
    EXPECT_LT(peak, kPeakLimitKiB);

    // It still takes the next title.
    EXPECT_TRUE(ticker.handledSoFar());
}

TEST(TickerbandBounds, StaysUpAndBoundedWhateverItIsSent) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "TickerbandBounds.ChildHostileTitles", kChildMark,
                                                     std::chrono::minutes(5));
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
