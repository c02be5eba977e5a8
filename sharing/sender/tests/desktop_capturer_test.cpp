// The sender's capture on a real X server with two monitors side by side,
// the right one made primary (skipped where Xorg cannot start).
#include "sharing/sender/desktop_capturer.h"

#include <fstream>

#include "sharing/sender/desktop_encoder.h"
#include "testsupport/scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;
using testsupport::waitFor;

namespace sender {
namespace {

constexpr int kW = 1920, kH = 1080;

// Blocks of 120 pixels in colours that differ on each monitor and in each block.
uint32_t colourAt(int x, int y) {
    const uint32_t monitor = x >= kW ? 0x00800000u : 0x00000080u;
    return monitor | (uint32_t((x / 120) * 13 % 256) << 8) | uint32_t((y / 120) * 29 % 128);
}

struct Frame {
    capture::RDesktopBitmap picture;
    common::TRect area;
};

class SenderCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall.started()) GTEST_SKIP() << wall.failure();
        testsupport::useDisplay(wall.display().c_str());
        setPrimary("1920/508x1080/286+1920+0");
        testsupport::XCanvas canvas{wall.display()};
        ASSERT_TRUE(canvas.opened());
        canvas.paintRoot({0, 0, 2 * kW, kH}, colourAt);
    }
    void TearDown() override { testsupport::useDisplay(nullptr); }

    // Replaces the right monitor by one at geometry, marked primary (RandR
    // replaces a monitor only once it is deleted).
    void setPrimary(const std::string& geometry) {
        const auto xrandr = "DISPLAY=" + wall.display() + " timeout 20 xrandr ";
        const auto command = xrandr + "--delmonitor WALL-2 && " + xrandr + "--setmonitor '*WALL-2' " + geometry + " none";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    void watch(TDXGICapturer& capturer) {
        capturer.OnFrameCaptured_fm = [this](const capture::RDesktopBitmap& b, bool, const common::TRect& area) {
            std::lock_guard lock(mutex);
            last = Frame{b, area};
            ++frames;
        };
    }
    // The first picture of the area read after the call.
    std::optional<Frame> frameOf(const common::TRect& area) {
        std::optional<Frame> found;
        const int before = [&] { std::lock_guard lock(mutex); return frames; }();
        waitFor([&] {
            std::lock_guard lock(mutex);
            if (frames > before + 1 && last && last->area == area) found = last;
            return found.has_value();
        }, 10s);
        return found;
    }
    static void expectPixels(const Frame& f) {
        ASSERT_EQ(f.picture.Width, f.area.Width());
        ASSERT_EQ(f.picture.Height, f.area.Height());
        int wrong = 0;
        for (int y = 0; y < f.picture.Height; ++y)
            for (int x = 0; x < f.picture.Width; ++x)
                if (f.picture.row(y)[x] != (0xFF000000u | colourAt(f.area.Left + x, f.area.Top + y)) && ++wrong < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << " of " << f.picture.Width << "x" << f.picture.Height
                                  << ": " << std::hex << f.picture.row(y)[x];
        EXPECT_EQ(wrong, 0);
    }

    testsupport::TestWall wall{2, 1, kW, kH};
    std::mutex mutex;  // guards last and frames
    std::optional<Frame> last;
    int frames = 0;
};

class SenderCapturePaths : public SenderCapture, public ::testing::WithParamInterface<platform::ScreenGrabPath> {};

TEST_P(SenderCapturePaths, ReadsThePrimaryMonitorAndFollowsIt) {
    TDXGICapturer capturer({{}, GetParam()});
    EXPECT_EQ(capturer.WorkArea_rp(), (common::TRect{kW, 0, 2 * kW, kH}));
    watch(capturer);
    ASSERT_TRUE(capturer.StartCapture(15));
    const auto first = frameOf({kW, 0, 2 * kW, kH});
    ASSERT_TRUE(first) << "no picture of WALL-2";
    expectPixels(*first);  // WALL-1's colours differ everywhere, so none of it is in the picture
    EXPECT_TRUE(capturer.StartCapture(15)) << "true at once while running";

    const common::TRect moved{2200, 200, 2200 + 1280, 200 + 720};
    setPrimary("1280/339x720/190+2200+200");
    const auto after = frameOf(moved);
    ASSERT_TRUE(after) << "the capture did not follow WALL-2";
    expectPixels(*after);
    EXPECT_TRUE(capturer.Capturing_b8p()) << "followed in this process, without a restart";
}

// The desktop shrinks under the primary monitor: the grab of the old area
// fails, and the capture goes on with what is left of the monitor.
TEST_F(SenderCapture, CapturesOnWhenTheMonitorLeavesTheRoot) {
    TDXGICapturer capturer;
    watch(capturer);
    ASSERT_TRUE(capturer.StartCapture(15));
    ASSERT_TRUE(frameOf({kW, 0, 2 * kW, kH}));
    const auto command = "DISPLAY=" + wall.display() + " timeout 20 xrandr --fb 3000x1080";
    ASSERT_EQ(std::system(command.c_str()), 0);
    testsupport::XCanvas canvas{wall.display()};
    canvas.paintRoot({0, 0, 3000, kH}, colourAt);
    const auto cut = frameOf({kW, 0, 3000, kH});
    ASSERT_TRUE(cut) << "no picture after the root shrank";
    EXPECT_GE(capturer.stats().failures, 1u);
    EXPECT_TRUE(capturer.Capturing_b8p());
    expectPixels(*cut);
}

INSTANTIATE_TEST_SUITE_P(Paths, SenderCapturePaths,
                         ::testing::Values(platform::ScreenGrabPath::SharedMemory, platform::ScreenGrabPath::GetImage),
                         [](const auto& info) {
                             return std::string(info.param == platform::ScreenGrabPath::GetImage ? "GetImage" : "SharedMemory");
                         });

// A clock that moves only when the capture sleeps, so the rounds can be counted exactly.
struct StepClock {
    std::atomic<uint64_t> now{1000};
    std::mutex mutex;  // guards sleeps
    std::vector<uint32_t> sleeps;
    capture::TDXGICapturer::Clock clock() {
        return {[this] { return now.load(); },
                [this](uint32_t ms) {
                    {
                        std::lock_guard lock(mutex);
                        if (ms != 1) sleeps.push_back(ms);
                    }
                    now += ms;
                    std::this_thread::sleep_for(20us);
                }};
    }
};

TEST_F(SenderCapture, FifteenFramesASecondAndPausesWhileNotSharing) {
    StepClock clock;
    TDXGICapturer capturer({clock.clock()});
    std::atomic<bool> sharing{false};
    capturer.OnPrevCapture = [&](bool& can) { can = sharing.load(); };
    std::mutex ticksMutex;  // guards ticks
    std::vector<uint64_t> ticks;
    capturer.OnFrameCaptured_fm = [&](const capture::RDesktopBitmap&, bool, const common::TRect&) {
        std::lock_guard lock(ticksMutex);
        ticks.push_back(clock.now.load());
    };
    ASSERT_TRUE(capturer.StartCapture(15));
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(clock.mutex); return clock.sleeps.size() >= 20; }, 10s));
    {
        std::lock_guard lock(clock.mutex);
        for (const uint32_t ms : clock.sleeps) EXPECT_EQ(ms, 25u);
    }
    EXPECT_EQ(capturer.stats().frames, 0u) << "nothing is read while not sharing";
    sharing = true;
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(ticksMutex); return ticks.size() >= 6; }, 20s));
    capturer.StopCapture();
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 66u) << "cycle " << i;
}

TEST(SenderCaptureHeadless, DoesNotStartWithoutADisplay) {
    testsupport::useDisplay(nullptr);
    TDXGICapturer capturer;
    int frames = 0;
    capturer.OnFrameCaptured_fm = [&](const capture::RDesktopBitmap&, bool, const common::TRect&) { ++frames; };
    EXPECT_FALSE(capturer.StartCapture(15));
    EXPECT_FALSE(capturer.Capturing_b8p());
    capturer.StopCapture();
    EXPECT_EQ(frames, 0);
}

TEST(SenderCaptureHeadless, PrimaryOfALayoutIsItsMarkedMonitor) {
    testsupport::useDisplay(nullptr);
    ::setenv("WALL_MONITORS", "1920x1080+0+0,*1280x1024+1920+0", 1);
    EXPECT_EQ(primaryMonitorArea(), (common::TRect{1920, 0, 3200, 1024}));
    testsupport::useDisplay(nullptr);
    ::setenv("WALL_MONITORS", "1920x1080+0+0,1280x1024+1920+0", 1);
    EXPECT_EQ(primaryMonitorArea(), (common::TRect{0, 0, 1920, 1080})) << "else the first";
    testsupport::useDisplay(nullptr);
}

}  // namespace
}  // namespace sender

namespace sender {
namespace {

// Capture and encode together: the level 1 packet of WALL-2, decoded by
// ffmpeg, shows WALL-2's blocks at 720 x 416.
TEST_F(SenderCapture, TheEncoderSendsWhatThePrimaryMonitorShows) {
    TDXGICapturer capturer;
    RLocalConfigInfo settings;
    TDesktopEncoder encoder(capturer, settings);
    EXPECT_EQ(encoder.GetPicSize(1), (RPicSize{720, 416}));
    std::mutex packetMutex;  // guards packet
    std::vector<uint8_t> packet;
    encoder.OnPrevEncode = [](bool& can, int8_t& level, bool& force) {
        can = true;
        level = 1;
        force = true;
    };
    encoder.OnFrameEncoded = [&](TAVEncoder&, const uint8_t* data, int32_t size, int32_t codec, uint8_t type, int8_t) {
        std::lock_guard lock(packetMutex);
        if (packet.empty() && codec == kCodecH264 && type == 1) packet.assign(data, data + size);
    };
    ASSERT_TRUE(capturer.StartCapture(15));
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(packetMutex); return !packet.empty(); }, 10s));
    capturer.StopCapture();

    testsupport::ScratchDir dir;
    std::ofstream(dir.path() / "p.h264", std::ios::binary)
        .write(reinterpret_cast<const char*>(packet.data()), packet.size());
    const auto raw = dir.path() / "p.rgb";
    ASSERT_EQ(std::system(("timeout 60 ffmpeg -v error -nostdin -y -f h264 -i '" + (dir.path() / "p.h264").string() +
                           "' -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'")
                              .c_str()),
              0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rgb.size(), size_t(720) * 416 * 3);
    // Block centres, mapped from WALL-2 to the level's picture; codec error allowed.
    for (const auto& [bx, by] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{14, 7}}) {
        const int x = bx * 120 + 60, y = by * 120 + 60;
        const uint32_t want = colourAt(kW + x, y);
        const uint8_t* got = &rgb[(size_t(y * 416 / kH) * 720 + size_t(x * 720 / kW)) * 3];
        EXPECT_NEAR(got[0], int(want >> 16 & 0xFF), 24) << bx << "," << by;
        EXPECT_NEAR(got[1], int(want >> 8 & 0xFF), 24) << bx << "," << by;
        EXPECT_NEAR(got[2], int(want & 0xFF), 24) << bx << "," << by;
    }
}

}  // namespace
}  // namespace sender
