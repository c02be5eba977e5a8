// The wall capture on a real X server with a 2 x 2 wall (skipped where Xorg
// cannot start): what it reads, when it reads nothing, and the whole road to
// a remote view's frames through the stand-in media library.
#include "controlserver/preview/desktop_capturer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "controlserver/preview/desktop_encoder.h"
#include "controlserver/tests/media_standin.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;
using namespace controlserver;
using testsupport::waitFor;

namespace {

constexpr int kMonitorW = 640, kMonitorH = 360;
// One colour per monitor, row by row.
constexpr uint32_t kColours[4] = {0x00C01010, 0x0010C010, 0x001010C0, 0x00C0C010};

uint32_t colourAt(int x, int y) { return kColours[(y >= kMonitorH ? 2 : 0) + (x >= kMonitorW ? 1 : 0)]; }

class WallCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall.started()) GTEST_SKIP() << wall.failure();
        ASSERT_EQ(::setenv("DISPLAY", wall.display().c_str(), 1), 0);
        testsupport::XCanvas canvas{wall.display()};
        ASSERT_TRUE(canvas.opened());
        canvas.paintRoot({0, 0, 2 * kMonitorW, 2 * kMonitorH}, colourAt);
    }
    TDXGICapturer::Links links(common::TRect rect) {
        TDXGICapturer::Links l;
        l.wallRect = [rect] { return rect; };
        l.consoleLoggedIn = [this] { return consoles.load(); };
        l.restart = [this] { ++restarts; };
        return l;
    }

    testsupport::TestWall wall{2, 2, kMonitorW, kMonitorH};
    std::atomic<bool> consoles{true};
    std::atomic<int> restarts{0};
};

struct PartRow {
    std::string name;
    common::TRect wall;  // empty: the whole desktop
    common::TRect expected;
};

class WallParts : public WallCapture, public ::testing::WithParamInterface<PartRow> {};

TEST_P(WallParts, ReadsTheMonitorsInsideTheWall) {
    const auto& row = GetParam();
    TDXGICapturer capturer(links(row.wall));
    std::mutex mutex;  // guards seen
    std::optional<std::pair<RDesktopBitmap, common::TRect>> seen;
    capturer.OnFrameCaptured_fm = [&](const RDesktopBitmap& b, bool updated, const common::TRect& w) {
        std::lock_guard lock(mutex);
        if (updated && !seen) seen.emplace(b, w);
    };
    ASSERT_TRUE(capturer.StartCapture(12));
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(mutex); return seen.has_value(); }, 5s));
    capturer.StopCapture();
    const auto& [bitmap, rect] = *seen;
    EXPECT_EQ(rect, row.expected);
    ASSERT_EQ(bitmap.Width, row.expected.Width());
    ASSERT_EQ(bitmap.Height, row.expected.Height());
    for (int y = 0; y < bitmap.Height; y += 37)
        for (int x = 0; x < bitmap.Width; x += 53)
            ASSERT_EQ(bitmap.row(y)[x], 0xFF000000u | colourAt(rect.Left + x, rect.Top + y)) << x << "," << y;
    EXPECT_EQ(restarts.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Walls, WallParts,
                         ::testing::Values(PartRow{"WholeDesktop", {}, {0, 0, 1280, 720}},
                                           PartRow{"RightColumn", {640, 0, 1280, 720}, {640, 0, 1280, 720}},
                                           PartRow{"AcrossAllFour", {600, 300, 700, 420}, {600, 300, 700, 420}},
                                           PartRow{"CutToTheDesktop", {1000, 500, 4000, 4000}, {1000, 500, 1280, 720}}),
                         testsupport::RowName{});

TEST_F(WallCapture, WithNoConsoleAndNoRangeNothingIsCaptured) {
    consoles = false;
    std::atomic<int> rangeCount{0};
    auto l = links({});
    l.rangeEncoderCount = [&] { return rangeCount.load(); };
    TDXGICapturer capturer(l);
    std::atomic<int> frames{0};
    capturer.OnFrameCaptured_fm = [&](const RDesktopBitmap&, bool, const common::TRect&) { ++frames; };
    ASSERT_TRUE(capturer.StartCapture(12));
    EXPECT_TRUE(waitFor([&] { return capturer.stats().idleRounds > 50; }, 3s));
    EXPECT_EQ(frames.load(), 0);
    rangeCount = 1;  // a remote view is enough
    EXPECT_TRUE(waitFor([&] { return frames.load() > 0; }, 3s));
}

TEST_F(WallCapture, FollowsTheWallWhenItIsNarrowed) {
    std::mutex mutex;  // guards asked and seen
    common::TRect asked{0, 0, 1280, 720};
    std::vector<common::TRect> seen;
    auto l = links({});
    l.wallRect = [&] {
        std::lock_guard lock(mutex);
        return asked;
    };
    TDXGICapturer capturer(l);
    capturer.OnFrameCaptured_fm = [&](const RDesktopBitmap& b, bool updated, const common::TRect& w) {
        std::lock_guard lock(mutex);
        if (updated) seen.push_back(w);
        EXPECT_EQ(b.Width, w.Width());
    };
    ASSERT_TRUE(capturer.StartCapture(12));
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(mutex); return !seen.empty(); }, 5s));
    {
        std::lock_guard lock(mutex);
        asked = {0, 360, 640, 720};
    }
    EXPECT_TRUE(waitFor([&] { std::lock_guard lock(mutex); return seen.back() == asked; }, 5s));
}

TEST_F(WallCapture, AnUnchangedWallIsHandedOnMarkedUnchanged) {
    TDXGICapturer capturer(links({}));
    ASSERT_TRUE(capturer.StartCapture(30));
    EXPECT_TRUE(waitFor([&] { return capturer.stats().frames >= 3; }, 5s));
    capturer.StopCapture();
    EXPECT_FALSE(capturer.Capturing_b8p());
    const auto stats = capturer.stats();
    EXPECT_EQ(stats.changed, 1u);
    EXPECT_GE(stats.frames, 3u);
}

// Capture, scaling and encoding through the binding, out to a console's
// connection as framed remote-view frames.
TEST_F(WallCapture, ARemoteViewGetsFramesOfItsRangeWithTheirHeads) {
    depotrig::ConnectorPair pair;
    mediatest::StandinMedia standin;
    consoles = false;
    std::unique_ptr<TDesktopEncoder> encoder;
    auto l = links({});
    l.rangeEncoderCount = [&] { return encoder ? encoder->GetRangeEncoderCount_n32p() : 0; };
    TDXGICapturer capturer(l);
    TDesktopEncoder::Links el;
    el.startCapture = [&](uint8_t fps) { return capturer.StartCapture(fps); };
    encoder = std::make_unique<TDesktopEncoder>(standin.media(), common::TRect{0, 0, 1280, 720}, el);
    capturer.OnFrameCaptured_fm = [&](const RDesktopBitmap& b, bool u, const common::TRect& w) {
        encoder->HandleFrameCaptured(b, u, w);
    };
    common::ByteWriter request;
    makeHead(kMainCommand, 553, kComponentMultiConsole, kComponentControlServer, 56).writeTo(request);
    request.u64(1), request.u64(2), request.i32(640), request.i32(360), request.i32(1280), request.i32(720);
    const uint64_t id = encoder->Create_RangeEncoder({1, 2, {640, 360, 1280, 720}, pair.connector(), request.take()});
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(pair.client.readExactly(32, 3s));  // the grant
    const auto head = pair.client.readExactly(16, 5s);
    ASSERT_TRUE(head);
    common::ByteReader r(*head);
    EXPECT_EQ(r.u32(), 0x4B575853u);
    EXPECT_EQ(r.u8(), 1);  // the first is a key frame
    EXPECT_EQ(r.u8(), 0);
    r.skip(2);
    EXPECT_EQ(r.u16(), 640);
    EXPECT_EQ(r.u16(), 352);
    const int32_t size = r.i32();
    const auto data = pair.client.readExactly(static_cast<size_t>(size - 16), 3s);
    ASSERT_TRUE(data);
    common::ByteReader packet(*data);
    packet.skip(8);
    EXPECT_EQ(packet.u32(), 0xFF000000u | kColours[3]);  // the bottom right monitor
    capturer.StopCapture();
    encoder.reset();
}

}  // namespace
