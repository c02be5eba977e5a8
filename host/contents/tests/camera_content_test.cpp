// A camera channel in a viewer: camwatch is asked to draw into the viewer's
// own window, and the stop of the viewer stops it again.
#include "host/contents/camera_content.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "testsupport/bytes_at.h"

namespace {
using namespace contents;

struct CameraViewer : ::testing::Test {
    viewers::testing::WallRig rig{viewers::testing::gridLayout(2, 1), {}};
    std::vector<std::vector<uint8_t>> sent;
    std::unique_ptr<TVideoDeviceManager> devices;

    void SetUp() override {
        TVideoDeviceManager::Links links;
        links.sendTo = [this](const sockaddr_in&, std::span<const uint8_t> m) {
            sent.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        devices = std::make_unique<TVideoDeviceManager>(
            TVideoDeviceManager::Settings{rig.dir.path(), rig.dir.path() / "System", rig.dir.path() / "k.key", false},
            std::move(links));
        VideoDeviceList list;
        auto d = std::make_unique<RVideoDevice>();
        d->Head_r.DeviceID_u64 = 42;
        auto c = std::make_unique<RVideoDevice_Channel>();
        c->Head_r.DeviceID_u64 = 42;
        c->Head_r.Channel_u16 = 3;
        d->Channels_pr.push_back(std::move(c));
        list.push_back(std::move(d));
        ASSERT_TRUE(devices->Save_VideoDevice(list));
        devices->Refresh();
        RDeviceState s;
        s.Bytes_au8[0] = 42;
        s.Bytes_au8[8] = 1;
        sockaddr_in camwatch{};
        camwatch.sin_family = AF_INET;
        devices->RefreshOnlineState({s}, camwatch);
        registerCameraContent(rig.face().contentMakers(), *devices);
    }
    // The host frees its viewers before the cameras.
    void TearDown() override {
        for (auto* v : rig.viewers()) v->StopPlay(false);
    }
};

TEST_F(CameraViewer, PlaysIntoTheViewersWindowAndStopsWithTheViewer) {
    viewers::TWindowViewer& v = *rig.viewers()[0];
    EXPECT_EQ(v.StartPlay_Camera(42, 3, false), viewers::PlayResult::Started);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(testsupport::at<uint16_t>(sent[0], 10), kSubStartPreview);
    EXPECT_EQ(testsupport::at<uint32_t>(sent[0], 36), static_cast<uint32_t>(v.winId()));
    EXPECT_EQ(v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, kContentKindCamera);
    EXPECT_EQ(v.PlayContext_prp().Head_r.ID_u64, 42u);
    EXPECT_EQ(v.PlayContext_prp().Head_r.Channel_u16, 3);
    // The same channel in a second viewer: camwatch draws one channel into one window.
    EXPECT_EQ(rig.viewers()[1]->StartPlay_Camera(42, 3, false), viewers::PlayResult::ContentFailed);
    v.StopPlay(true);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(testsupport::at<uint16_t>(sent[1], 10), kSubStopPreview);
    EXPECT_EQ(testsupport::at<uint16_t>(sent[2], 10), kSubStopPreview);
    EXPECT_EQ(v.StartPlay_Camera(42, 3, false), viewers::PlayResult::Started) << "free again after the stop";
}

TEST_F(CameraViewer, AnUnknownChannelDoesNotStart) {
    viewers::TWindowViewer& v = *rig.viewers()[0];
    EXPECT_EQ(v.StartPlay_Camera(42, 4, false), viewers::PlayResult::ContentFailed);
    EXPECT_EQ(v.StartPlay_Camera(43, 3, false), viewers::PlayResult::ContentFailed);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
