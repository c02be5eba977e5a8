// The real clipdeck on a real X server, a plain window standing in for the
// viewer. The checks run in a child of this binary on the test wall's display,
// since a process picks its Qt platform once.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/base/player_exit.h"
#include "platform/input_injection.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/window_geometry.h"
#include "testsupport/bytes_at.h"
#include "testsupport/child_case.h"
#include "testsupport/fake_peers.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace clipdeck {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::at;

// Both child cases skip unless this variable is set, so a plain run of the binary reaches them
// only through the two parent cases below, which hand the name to expectCaseOnDisplayPasses.
constexpr char kChildMark[] = "CLIPDECK_WALL_CHILD";

// Ends a player on every way out of a scope, including the early return of a failed ASSERT. A
// player that has already exited is left alone. Each one is declared after the viewer, so the
// player ends while the viewer's window still exists.
struct EndChild {
    int pid;
    ~EndChild() {
        if (platform::isProcessRunning(pid)) platform::endProcess(pid, 2s);
    }
};

// Fields are joined by ';' with none after the last, so callers append the closing one and a row
// can leave it out on purpose. Volume and user data are strings so that out-of-range values pass
// through unchanged: caption "a", window 5, file /t/v.mp4, "300" and "42" give
// a;5;/t/v.mp4;0;1;300;7;42.
std::string lineFor(const std::string& caption, uint64_t window, const fs::path& file, const std::string& volume,
                    const std::string& userData) {
    return caption + ";" + std::to_string(window) + ";" + file.string() + ";0;1;" + volume + ";7;" + userData;
}

// The viewer's own size is checked too, so that after a resize the old layout, still consistent in
// itself, does not pass. With the viewer at top 40 and height 240 the bottom edge is 280, so a
// strip 30 high must have top 250.
bool stripAtBottom(uint64_t strip, uint64_t viewer, int width, int height) {
    const auto s = platform::windowGeometry(strip);
    const auto v = platform::windowGeometry(viewer);
    return s && v && v->width == width && v->height == height && s->left == v->left && s->width == v->width &&
           s->top + s->height == v->top + v->height && s->height > 0 && s->height < v->height;
}

TEST(ClipdeckOnTheWall, Child) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DocksPlaysAndRefusesBadLines";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::guiApp();
    testsupport::ScratchDir dir;
    const fs::path video = playertest::makeFixture(dir.path(), playertest::Fixture::Long);
    const fs::path text = playertest::makeFixture(dir.path(), playertest::Fixture::Text);
    // The peer has to exist before any player starts: the checks below rest on which heartbeats it
    // has or has not received.
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());

    QWidget viewer;
    viewer.setWindowFlags(Qt::FramelessWindowHint);
    viewer.setGeometry(40, 40, 320, 240);
    viewer.show();
    const uint64_t viewerWindow = viewer.winId();
    // Waits until the window can be looked up by its id, because the players get nothing but that
    // number to find the viewer.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return platform::windowGeometry(viewerWindow).has_value(); }, 5s));

    struct EndRow {
        const char* name;
        std::string line;
        int code;  // a file that does not open tells the host not to start it again
    };
    const auto empty = dir.path() / "empty.mp4";
    // Creates a file of zero bytes; the temporary stream closes at the end of the statement.
    std::ofstream(empty).flush();
    // An MP4 head whose index (moov) is missing, then noise.
    const auto noMoov = dir.path() / "nomoov.mp4";
    {
        std::ofstream out(noMoov, std::ios::binary);
        // The explicit length keeps the NUL bytes, at which a plain C string would end. The
        // literal is split after \x20 because the 'f' of ftyp is a hex digit and would join the
        // escape. 0x20 is the box's own size, 32 bytes.
        out << std::string("\0\0\0\x20" "ftypisom\0\0\x02\0isomiso2avc1mp41", 32);
        // The box size 0x1000 is 4096: these 8 header bytes and the 4088 that follow. The box is
        // therefore complete, and only the index is absent.
        out << std::string("\0\0\x10\0" "mdat", 8);
        // The noise is the same on every run: 7, 138, then 269 & 0xFF = 13.
        for (int i = 0; i < 4088; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xFF));
    }
    // Code 0 goes with a bad line, a bad window or a file that is not there; kExitCannotShow goes
    // with a file that exists but cannot be played.
    const EndRow ends[] = {
        {"empty caption", lineFor("", viewerWindow, video, "50", "1") + ";", 0},
        {"user data without ';'", lineFor("qvrPlayer_2", viewerWindow, video, "50", "1"), 0},
        {"missing file", lineFor("qvrPlayer_2", viewerWindow, dir.path() / "gone.mp4", "50", "1") + ";", 0},
        {"corrupt file", lineFor("qvrPlayer_2", viewerWindow, text, "50", "1") + ";", common::kExitCannotShow},
        {"empty file", lineFor("qvrPlayer_2", viewerWindow, empty, "50", "1") + ";", common::kExitCannotShow},
        {"moov missing", lineFor("qvrPlayer_2", viewerWindow, noMoov, "50", "1") + ";", common::kExitCannotShow},
        {"window 0", lineFor("qvrPlayer_2", 0, video, "50", "1") + ";", 0},
    };
    for (const EndRow& row : ends) {
        const auto child = platform::spawnProcess(CLIPDECK, {row.line});
        ASSERT_TRUE(child) << row.name;
        EndChild end{child.pid};
        // A player still running after 20 s yields no exit code, which differs from 0 as well, so
        // a hang fails the row and EndChild then ends the process.
        EXPECT_EQ(platform::waitForChildExit(child.pid, 20s), row.code) << row.name;
    }
    // The peer collects over all rows, so this must stand before the good player below starts
    // sending.
    EXPECT_TRUE(host.received().empty()) << "a refused player sent a heartbeat";

    const auto child = platform::spawnProcess(CLIPDECK, {lineFor("qvrPlayer_1", viewerWindow, video, "300", "42") + ";"});
    ASSERT_TRUE(child);
    EndChild end{child.pid};
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !host.received().empty(); }, 20s)) << "no heartbeat";
    const auto beat = host.received().front();
    // The size is asserted first because the reads below use fixed offsets: volume at 18, strip
    // window at 24, user data at 32.
    ASSERT_EQ(beat.size(), 56u);
    EXPECT_EQ(at<int16_t>(beat, 18), 100) << "volume 300 is reported as 100";
    EXPECT_EQ(at<uint64_t>(beat, 32), 42u);
    // The heartbeat is the test's only source for the strip's window id.
    const uint64_t strip = at<uint64_t>(beat, 24);
    ASSERT_NE(strip, 0u);
    EXPECT_TRUE(platform::isWindowPresent("qvrPlayer_1"));

    EXPECT_TRUE(testsupport::waitDelivering([&] { return stripAtBottom(strip, viewerWindow, 320, 240); }, 5s))
        << "the strip is not docked along the bottom edge";
    // Nothing is sent to the player here; it has to notice the new size of the viewer by itself.
    viewer.resize(400, 300);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return stripAtBottom(strip, viewerWindow, 400, 300); }, 3s))
        << "the strip did not follow the resize";

    // The moving test picture shows above the strip, which stays in place.
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    const auto stripHeight = platform::windowGeometry(strip)->height;
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] {
            const auto pixels = canvas.readWindow(viewerWindow, 400, 300);
            // An incomplete read is tried again, and must not reach the indexing below.
            if (pixels.size() != 400u * 300u) return false;
            std::set<uint32_t> colours;
            // Samples every seventh pixel and stops 4 rows short of the strip. With a strip 30
            // high, y runs from 0 to 259, giving 38 rows of 58 samples. An empty viewer of one
            // colour gives a set of size 1, well under the 9 needed.
            for (int y = 0; y < 300 - stripHeight - 4; y += 7)
                for (int x = 0; x < 400; x += 7) colours.insert(pixels[size_t(y) * 400 + x]);
            return colours.size() > 8;
        },
        10s))
        << "no video around the strip";
    EXPECT_TRUE(stripAtBottom(strip, viewerWindow, 400, 300));
    EXPECT_TRUE(platform::isProcessRunning(child.pid));
}

// Wide limits leave room for the colour shifts of video conversion: 0xF01010 passes, while
// 0xC86464 fails because its green, 100, is not below 80.
bool reddish(uint32_t p) { return ((p >> 16) & 0xff) > 180 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80; }

// How many of the viewer's pixels in rows [from, to) are not the red video's.
size_t notRedInRows(testsupport::XCanvas& canvas, uint64_t viewer, int width, int height, int from, int to) {
    const auto pixels = canvas.readWindow(viewer, width, height);
    // A failed read counts as every pixel wrong, 76800 for 320 x 240, so a wait for zero goes on
    // instead of passing on no data.
    if (pixels.size() != size_t(width) * height) return size_t(width) * height;
    size_t out = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < width; ++x) out += reddish(pixels[size_t(y) * width + x]) ? 0 : 1;
    return out;
}

// With the controller hidden nothing of the strip is left over the video,
// compositor or not; the pointer coming back brings the strip back.
TEST(ClipdeckOnTheWall, ChildHiddenControllerLeavesTheVideosBottomRows) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of HidesItsStripWithTheController";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testsupport::guiApp();
    testsupport::ScratchDir dir;
    // A video of a single colour makes any leftover pixel of the strip countable.
    const fs::path video = playertest::makeFixture(dir.path(), playertest::Fixture::Red420);
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    QWidget viewer;
    viewer.setWindowFlags(Qt::FramelessWindowHint);
    // The viewer covers x 40 to 359 and y 40 to 279 of the screen. Pointer moves below use screen
    // coordinates, pixel rows are counted from the viewer's top.
    viewer.setGeometry(40, 40, 320, 240);
    viewer.show();
    const uint64_t viewerWindow = viewer.winId();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return platform::windowGeometry(viewerWindow).has_value(); }, 5s));
    const auto child = platform::spawnProcess(CLIPDECK, {lineFor("qvrPlayer_3", viewerWindow, video, "50", "9") + ";"});
    ASSERT_TRUE(child);
    EndChild end{child.pid};
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !host.received().empty(); }, 20s)) << "no heartbeat";
    const uint64_t strip = at<uint64_t>(host.received().front(), 24);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return stripAtBottom(strip, viewerWindow, 320, 240); }, 5s));
    // First row of the strip within the viewer, 210 for a strip 30 high. It is taken while the
    // strip is docked and used after it hides.
    const int top = 240 - platform::windowGeometry(strip)->height;
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    // Red above the strip has to come first: it proves the video is playing before the strip's
    // rows are compared with it.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return notRedInRows(canvas, viewerWindow, 320, 240, 0, top) == 0; }, 10s))
        << "no red video above the strip";

    // The pointer away from the strip: the controller hides after about 3 s.
    ASSERT_TRUE(platform::injectPointerMove(1000, 600));
    // Kept outside the lambda so that the failure message can print the last count.
    size_t left = 0;
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return (left = notRedInRows(canvas, viewerWindow, 320, 240, top, 240)) == 0; }, 15s))
        << left << " pixels of the strip's rows are not the video's";

    // Back on the strip's place, it shows again.
    ASSERT_TRUE(platform::injectPointerMove(40 + 160, 40 + 240 - 10));
    // The pointer is now at (200, 270), the middle of the viewer's width and 10 rows above its
    // bottom edge. One pixel that is not red is enough.
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return notRedInRows(canvas, viewerWindow, 320, 240, top, 240) > 0; }, 10s))
        << "the controller did not come back under the pointer";
    EXPECT_TRUE(platform::isProcessRunning(child.pid));
}

TEST(ClipdeckOnTheWall, HidesItsStripWithTheController) {
    std::string why;
    // Entered before the wall and the child start. A machine that cannot provide the network or
    // the X server skips the case instead of failing it.
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(
        wall.display(), "ClipdeckOnTheWall.ChildHiddenControllerLeavesTheVideosBottomRows", kChildMark, 120s);
}

TEST(ClipdeckOnTheWall, DocksPlaysAndRefusesBadLines) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    // The child is found by this string, so renaming the Child case means changing it here too;
    // otherwise the filter matches no case.
    testsupport::expectCaseOnDisplayPasses(wall.display(), "ClipdeckOnTheWall.Child", kChildMark, 120s);
}

}  // namespace
}  // namespace clipdeck
