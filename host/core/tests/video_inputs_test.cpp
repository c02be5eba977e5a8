#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "host/core/capture/avdevice_capture.h"
#include "host/core/capture/direct3d.h"
#include "host/core/capture/video_input_manager.h"
#include "host/core/capture/video_subtypes.h"
#include "platform/digest.h"
#include "platform/text.h"
#include "platform/video_devices.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace {

using namespace std::chrono_literals;
using platform::fourcc;

RVideoFormatInfo fmt(const char* name, int w, int h) { return {SubtypeFourcc(name), w, h, 333333, name}; }

struct ChoiceCase {
    const char* name;
    std::vector<RVideoFormatInfo> chain;
    std::optional<size_t> choice;
};
class DefaultFormat : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DefaultFormat, IsTheLargestUpTo1080pPreferringPackedFormats) {
    EXPECT_EQ(ChooseDefaultFormat(GetParam().chain), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DefaultFormat,
    ::testing::Values(
        ChoiceCase{"only_2160p", {fmt("YUY2", 3840, 2160)}, std::nullopt},
        ChoiceCase{"nothing", {}, std::nullopt},
        ChoiceCase{"mjpg_yuy2_rgb24", {fmt("MJPG", 1280, 720), fmt("YUY2", 1280, 720), fmt("RGB24", 1280, 720)}, 2},
        ChoiceCase{"rgb24_yuy2", {fmt("RGB24", 1280, 720), fmt("YUY2", 1280, 720)}, 1},
        ChoiceCase{"same_kind_stays", {fmt("YUY2", 640, 480), fmt("YUY2", 640, 480)}, 0},
        ChoiceCase{"compressed_does_not_replace", {fmt("YUY2", 640, 480), fmt("MJPG", 640, 480)}, 0},
        ChoiceCase{"larger_wins", {fmt("YUY2", 640, 480), fmt("MJPG", 1920, 1080), fmt("YUY2", 1280, 720)}, 1},
        ChoiceCase{"too_wide_skipped", {fmt("YUY2", 640, 480), fmt("YUY2", 2048, 1080)}, 0},
        ChoiceCase{"too_high_skipped", {fmt("YUY2", 1920, 1200), fmt("MJPG", 320, 240)}, 1}),
    testsupport::RowName{});

TEST(VideoSubtypes, LookUpBothWays) {
    EXPECT_EQ(SubtypeName(fourcc('Y', 'U', 'Y', 'V')), "YUY2");
    EXPECT_EQ(SubtypeName(fourcc('M', 'J', 'P', 'G')), "MJPG");
    EXPECT_EQ(SubtypeName(fourcc('A', 'R', '2', '4')), "ARGB32");
    EXPECT_EQ(SubtypeName(fourcc('N', 'V', '1', '2')), "");
    EXPECT_EQ(SubtypeName(0), "");
    EXPECT_EQ(SubtypeFourcc("UYVY"), fourcc('U', 'Y', 'V', 'Y'));
    EXPECT_EQ(SubtypeFourcc("yuy2"), fourcc('Y', 'U', '1', '2'));  // case counts: the first row
    EXPECT_EQ(SubtypeFourcc(""), fourcc('Y', 'U', '1', '2'));
}

// Devices and streams of a test's making; frames are delivered by calling feed.
class FakeBackend : public ICaptureBackend {
public:
    struct Stream : ICaptureStream {
        bool Run() override { return true; }
        void Stop() override {}
    };
    std::vector<TCaptureDevice> devices;
    std::vector<std::string> opened;  // urls
    FOnCaptureFrame feed;

    std::vector<TCaptureDevice> ListDevices() override { return devices; }
    std::unique_ptr<ICaptureStream> Open(const TCaptureDevice& d, const TCaptureFormat&, FOnCaptureFrame f) override {
        opened.push_back(d.Url);
        feed = std::move(f);
        return std::make_unique<Stream>();
    }
};

TCaptureDevice device(const char* name, const char* url, std::vector<TCaptureFormat> formats) {
    return {name, url, std::move(formats)};
}
const TCaptureFormat kYuy2_640{fourcc('Y', 'U', 'Y', 'V'), "YUY2", 640, 480, 333333};
const TCaptureFormat kRgb_64{fourcc('A', 'R', '2', '4'), "ARGB32", 64, 32, 333333};
const TCaptureFormat k2160p{fourcc('Y', 'U', 'Y', 'V'), "YUY2", 3840, 2160, 333333};

std::u16string identity(const std::string& name) {
    return platform::toUtf16(platform::md5HexUpper({reinterpret_cast<const uint8_t*>(name.data()), name.size()}).substr(0, 8));
}

TEST(VideoInputManager, ListsEachDeviceAsASourceRecord) {
    ::unsetenv("DISPLAY");
    TDirect3D renderer;
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend& fake = *backend;
    fake.devices = {device("Grabber", "/dev/video0", {kYuy2_640}), device("Grabber", "/dev/video2", {kYuy2_640}),
                    device("Big Camera", "/dev/video4", {k2160p})};
    TDS_VideoInputManager manager(renderer, std::move(backend));
    const auto& inputs = manager.List_VideoInput_tp();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].Head_r.Index_n32, 0);
    EXPECT_EQ(inputs[1].Head_r.Index_n32, 1);
    EXPECT_EQ(inputs[2].Head_r.Index_n32, 0);
    EXPECT_EQ(inputs[0].ID_pc16, identity("Grabber"));
    EXPECT_EQ(inputs[1].ID_pc16, inputs[0].ID_pc16);
    EXPECT_FALSE(inputs[2].DefaultFormat);

    const auto& sources = manager.List_DesktopInfo_tp();
    ASSERT_EQ(sources.size(), 3u);
    for (uint32_t n = 0; n < 3; ++n) {
        const RDesktopSharer_Info& s = sources[n];
        EXPECT_EQ(s.Head_r.ID_u64, std::stoull(platform::toUtf8(inputs[n].ID_pc16), nullptr, 16));
        EXPECT_EQ(s.Head_r.Developer_u8, 100);
        EXPECT_EQ(s.Head_r.DtIP_u32, n);
        EXPECT_EQ(s.Head_r.Context_u64, 0u);
        EXPECT_EQ(s.ID_pc16, inputs[n].ID_pc16);
        EXPECT_EQ(s.Name_pc16, inputs[n].Name_pc16);
        EXPECT_EQ(s.Alias_pc16, inputs[n].Name_pc16);
        EXPECT_TRUE(s.AlarmContent_pc16.empty());
    }

    // The second of two same-named devices is found again by name and index.
    EXPECT_NE(manager.StartPreview(1, 0x400001), 0u);
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_EQ(fake.opened[0], "/dev/video2");
}

struct StartCase {
    const char* name;
    int32_t input;
    uint64_t window;
};
class VideoInputStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(VideoInputStart, RefusesWhatCannotBeShown) {
    ::unsetenv("DISPLAY");
    TDirect3D renderer;
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend& fake = *backend;
    fake.devices = {device("Grabber", "/dev/video0", {kYuy2_640}), device("Big Camera", "/dev/video4", {k2160p})};
    TDS_VideoInputManager manager(renderer, std::move(backend));
    EXPECT_EQ(manager.StartPreview(GetParam().input, GetParam().window), 0u);
    EXPECT_TRUE(fake.opened.empty());
    manager.StopPreview(0);  // nothing to stop
    manager.Run(0);
}

INSTANTIATE_TEST_SUITE_P(Requests, VideoInputStart,
                         ::testing::Values(StartCase{"window_0", 0, 0}, StartCase{"negative_input", -1, 0x400001},
                                           StartCase{"input_past_the_list", 2, 0x400001},
                                           StartCase{"no_default_format", 1, 0x400001}),
                         testsupport::RowName{});

TEST(VideoInputManager, UpdateAliasTakesTheStoredTextsOfMatchingSources) {
    ::unsetenv("DISPLAY");
    TDirect3D renderer;
    auto backend = std::make_unique<FakeBackend>();
    backend->devices = {device("Grabber", "/dev/video0", {kYuy2_640}), device("Other", "/dev/video2", {kYuy2_640})};
    TDS_VideoInputManager manager(renderer, std::move(backend));
    RDesktopSharer_Info stored;
    stored.ID_pc16 = manager.List_DesktopInfo_tp()[0].ID_pc16;
    stored.Head_r.CtrlOS_u8 = 3;
    stored.Alias_pc16 = u"Lectern";
    stored.AlarmContent_pc16 = u"check cable";
    RDesktopSharer_Info stranger;
    stranger.ID_pc16 = u"00000000";
    stranger.Alias_pc16 = u"nobody";
    const RDesktopSharer_Info* list[] = {nullptr, &stranger, &stored};
    manager.UpdateAlias(list);
    manager.UpdateAlias({});
    const auto& s = manager.List_DesktopInfo_tp();
    EXPECT_EQ(s[0].Alias_pc16, u"Lectern");
    EXPECT_EQ(s[0].AlarmContent_pc16, u"check cable");
    EXPECT_EQ(s[0].Head_r.CtrlOS_u8, 3);
    EXPECT_EQ(s[1].Alias_pc16, u"Other");
    EXPECT_EQ(s[1].Head_r.CtrlOS_u8, 0);
}

// FFmpeg's filter sources stand in for cameras, which test machines lack.
const TLavfiSource kYuy2Source{"Test Source YUY2", "testsrc2=size=320x240:rate=25,format=yuyv422,realtime"};
const TLavfiSource kRgbSource{"Test Source RGB", "testsrc2=size=352x288:rate=25,format=bgra,realtime"};

TEST(AvDeviceCapture, ListsTheLavfiSourcesAsDevices) {
    TAvDeviceCapture backend({kYuy2Source, kRgbSource, {"Broken", "nosuchfilter=1"}});
    const auto devices = backend.ListDevices();
    const size_t v4l2 = platform::listVideoCaptureDevices().size();
    ASSERT_EQ(devices.size(), v4l2 + 2);  // the broken graph is left out
    const TCaptureDevice& yuy2 = devices[v4l2];
    EXPECT_EQ(yuy2.Name, "Test Source YUY2");
    ASSERT_EQ(yuy2.Formats.size(), 1u);
    EXPECT_EQ(yuy2.Formats[0].Subtype, "YUY2");
    EXPECT_EQ(yuy2.Formats[0].Width, 320);
    EXPECT_EQ(yuy2.Formats[0].Height, 240);
    EXPECT_EQ(yuy2.Formats[0].FrameTime100ns, 400000);
    EXPECT_EQ(devices[v4l2 + 1].Formats[0].Subtype, "ARGB32");
    EXPECT_EQ(devices[v4l2 + 1].Formats[0].Width, 352);
}

struct StreamCase {
    const char* name;
    TLavfiSource source;
    size_t frameBytes;
};
class AvDeviceStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AvDeviceStream, DeliversFramesOfTheDefaultSize) {
    const StreamCase& c = GetParam();
    ::unsetenv("DISPLAY");
    TDirect3D renderer;  // headless: frames arrive, nothing is drawn
    TDS_VideoInputManager manager(renderer, std::make_unique<TAvDeviceCapture>(std::vector{c.source}));
    const auto& inputs = manager.List_VideoInput_tp();
    ASSERT_FALSE(inputs.empty());
    const int32_t n = int32_t(inputs.size()) - 1;
    EXPECT_EQ(inputs[size_t(n)].Name_pc16, platform::toUtf16(c.source.Name));
    const uint32_t handle = manager.StartPreview(n, 0x400001);
    ASSERT_NE(handle, 0u);
    const TVideoIntupter* preview = manager.Preview(handle);
    ASSERT_TRUE(preview);
    EXPECT_EQ(size_t(preview->Frame_rp().YLineSize_n32) * preview->Frame_rp().Height_n32, c.frameBytes);
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->FramesSeen() >= 3; }, 5s));
    EXPECT_EQ(preview->FramesDrawn(), 0u);
    manager.StopPreview(handle);
    EXPECT_FALSE(manager.Preview(handle));
}

INSTANTIATE_TEST_SUITE_P(Sources, AvDeviceStream,
                         ::testing::Values(StreamCase{"yuy2", kYuy2Source, 320 * 240 * 2},
                                           StreamCase{"rgb", kRgbSource, 352 * 288 * 4}),
                         testsupport::RowName{});

TEST(AvDeviceStream, DeliversTheRightBytesPerFrame) {
    TAvDeviceCapture backend({kYuy2Source});
    const auto devices = backend.ListDevices();
    ASSERT_FALSE(devices.empty());
    std::mutex mutex;
    std::vector<size_t> lengths;
    TCaptureFormat half = devices.back().Formats[0];
    half.Width = 160;  // the stream scales to what was asked
    half.Height = 120;
    auto stream = backend.Open(devices.back(), half, [&](const uint8_t*, size_t length) {
        std::lock_guard lock(mutex);
        lengths.push_back(length);
    });
    ASSERT_TRUE(stream);
    ASSERT_TRUE(testsupport::waitFor([&] { std::lock_guard lock(mutex); return lengths.size() >= 2; }, 5s));
    stream->Stop();
    std::lock_guard lock(mutex);
    for (size_t l : lengths) EXPECT_EQ(l, size_t(160 * 120 * 2));
    EXPECT_FALSE(backend.Open({"gone", "/dev/nonexistent-video", {}}, half, [](const uint8_t*, size_t) {}));
}

struct ShowCase {
    const char* name;
    TLavfiSource source;
    uint32_t rgb;
};
class VideoInputOnWall : public ::testing::TestWithParam<ShowCase> {};

TEST_P(VideoInputOnWall, DrawsTheInputIntoTheViewerWindow) {
    const ShowCase& c = GetParam();
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    testsupport::XCanvas canvas{wall.display()};
    const uint64_t window = canvas.showWindow({100, 100, 160, 120});
    ASSERT_NE(window, 0u);
    TDirect3D renderer;
    TDS_VideoInputManager manager(renderer, std::make_unique<TAvDeviceCapture>(std::vector{c.source}));
    const uint32_t handle = manager.StartPreview(int32_t(manager.List_VideoInput_tp().size()) - 1, window);
    ASSERT_NE(handle, 0u);
    const TVideoIntupter* preview = manager.Preview(handle);
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->FramesDrawn() >= 3; }, 5s));
    EXPECT_EQ(preview->DrawsFailed(), 0u);
    const auto surface = renderer.SurfaceSize(preview->D3DHandle_n32p());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->X, 320);
    EXPECT_EQ(surface->Y, 240);
    const auto pixels = canvas.readWindow(window, 160, 120);
    ASSERT_EQ(pixels.size(), 160u * 120u);
    for (size_t i : {size_t(0), size_t(60 * 160 + 80), pixels.size() - 1})
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(pixels[i] >> shift & 0xff), int(c.rgb >> shift & 0xff), 6) << "pixel " << i;
    const int32_t d3d = preview->D3DHandle_n32p();
    manager.StopPreview(handle);
    EXPECT_FALSE(renderer.ClientRect(d3d));  // stopping closes the renderer handle
}

INSTANTIATE_TEST_SUITE_P(
    Sources, VideoInputOnWall,
    ::testing::Values(ShowCase{"yuy2_red", {"Red YUY2", "color=c=red:size=320x240:rate=25,format=yuyv422,realtime"}, 0xff0000},
                      ShowCase{"rgb_blue", {"Blue RGB", "color=c=blue:size=320x240:rate=25,format=bgra,realtime"}, 0x0000ff}),
    testsupport::RowName{});

struct LimitCase {
    const char* name;
    const char* device;
    TInputFrameLimit limit;
    uint64_t drawnOfSix;
};
class VideoInputFrameLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VideoInputFrameLimit, DrawsEverySecondFrameWhenLimited) {
    const LimitCase& c = GetParam();
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    testsupport::XCanvas canvas{wall.display()};
    const uint64_t window = canvas.showWindow({0, 0, 64, 32});
    ASSERT_NE(window, 0u);
    TDirect3D renderer;
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend& fake = *backend;
    fake.devices = {device(c.device, "/dev/video0", {kRgb_64})};
    TDS_VideoInputManager manager(renderer, std::move(backend), [&] { return c.limit; });
    const uint32_t handle = manager.StartPreview(0, window);
    ASSERT_NE(handle, 0u);
    const std::vector<uint8_t> frame(64 * 32 * 4, 0x80);
    fake.feed(frame.data(), frame.size() - 1);  // short: dropped before counting
    for (int i = 0; i < 6; ++i) fake.feed(frame.data(), frame.size());
    EXPECT_EQ(manager.Preview(handle)->FramesSeen(), 7u);
    EXPECT_EQ(manager.Preview(handle)->FramesDrawn(), c.drawnOfSix);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, VideoInputFrameLimit,
    ::testing::Values(LimitCase{"off", "Grabber", {false, false}, 6}, LimitCase{"all_inputs", "Grabber", {true, false}, 3},
                      LimitCase{"card_only_other_device", "Grabber", {false, true}, 6},
                      LimitCase{"card_only_the_card", "LT8504-HDMI Card 2", {false, true}, 3}),
    testsupport::RowName{});

}  // namespace
