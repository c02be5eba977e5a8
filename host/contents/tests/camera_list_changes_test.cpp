// What a change of the camera list does to the cameras that play: a camera
// that left the list is stopped, a list that cannot be read is told to the
// consoles as the empty list it now is, and a console's list with bytes
// after its devices changes nothing.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "common/base/message.h"
#include "host/contents/video_device_manager.h"
#include "platform/files.h"
#include "testsupport/bytes_at.h"
#include "testsupport/scratch.h"

namespace {
using namespace contents;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kCamwatchPort = 6100;

std::unique_ptr<RVideoDevice> device(uint64_t id, uint32_t ip) {
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.DeviceID_u64 = id;
    d->Head_r.IPValue_u32 = ip;
    d->Head_r.Port_u16 = 8000;
    d->Head_r.DeviceKind_e16 = 50;
    d->Name_pc16 = u"门口";
    d->Password_pc16 = u"pw";
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = id;
    c->Head_r.Channel_u16 = 1;
    c->VideoDevice_pr = d.get();
    d->Channels_pr.push_back(std::move(c));
    return d;
}

Bytes listMessage(const VideoDeviceList& list) {
    const auto body = EncodeDeviceBody(list, clearPassword, nullptr);
    auto m = makeHead(kMainQuery, kSubDeviceList, kComponentControlServer, kComponentHost,
                      static_cast<uint32_t>(kMessageHeadSize + body.size()))
                 .bytes();
    m[20] = static_cast<uint8_t>(list.size());
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

struct CameraListChanges : ::testing::Test {
    testsupport::ScratchTree tree;
    fs::path system = tree.path() / "System";
    std::vector<Bytes> toCamwatch, toServer;
    std::unique_ptr<TVideoDeviceManager> manager;
    uint32_t playing = 0;

    void SetUp() override {
        TVideoDeviceManager::Links links;
        links.sendTo = [this](const sockaddr_in& to, std::span<const uint8_t> m) {
            if (ntohs(to.sin_port) == kCamwatchPort) toCamwatch.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        links.sendToBXOG = [this](std::span<const uint8_t> m) {
            toServer.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        links.controlServerLoggedIn = [] { return true; };
        manager = std::make_unique<TVideoDeviceManager>(
            TVideoDeviceManager::Settings{tree.path(), system, tree.path() / "keys" / "secret.key", false},
            std::move(links));
        VideoDeviceList two;
        two.push_back(device(7, 1));
        two.push_back(device(8, 2));
        ASSERT_TRUE(manager->Save_VideoDevice(two));
        manager->Refresh();
        DeviceStateList states(2);
        states[0].Bytes_au8[0] = 7;
        states[1].Bytes_au8[0] = 8;
        states[0].Bytes_au8[8] = states[1].Bytes_au8[8] = 1;
        sockaddr_in camwatch{};
        camwatch.sin_family = AF_INET;
        camwatch.sin_port = htons(kCamwatchPort);
        camwatch.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        manager->RefreshOnlineState(states, camwatch);
        playing = manager->StartPreview(manager->GetCameraInfo(8, 1), 0x500001, 0);
        ASSERT_NE(playing, 0u);
        toCamwatch.clear();
    }
    // The stops camwatch got for device 8's channel in its viewer's window.
    size_t stopsOfDevice8() const {
        size_t n = 0;
        for (const auto& m : toCamwatch)
            if (testsupport::at<uint16_t>(m, 10) == kSubStopPreview && testsupport::at<uint64_t>(m, 24) == 8 &&
                testsupport::at<uint16_t>(m, 32) == 1 && testsupport::at<uint32_t>(m, 36) == 0x500001u)
                ++n;
        return n;
    }
};

TEST_F(CameraListChanges, AConsoleListWithoutThePlayingCameraStopsIt) {
    VideoDeviceList one;
    one.push_back(device(7, 1));
    ASSERT_TRUE(manager->ReplaceFromConsole(listMessage(one)));
    EXPECT_EQ(stopsOfDevice8(), 2u) << "sent twice, as every stop";
    manager->StopPreview(playing);
    EXPECT_EQ(stopsOfDevice8(), 2u) << "the viewer's own stop comes to nothing";
}

TEST_F(CameraListChanges, ADeviceFileThatFailsItsChecksStopsItsCamerasAndIsToldToTheConsoles) {
    ASSERT_EQ(platform::replaceFile(manager->LocalSetFile_s16p(), Bytes(16, 0xAB)), 0);
    manager->ReloadFromConsole();
    EXPECT_TRUE(manager->List_VideoDevice_tp().empty());
    EXPECT_EQ(stopsOfDevice8(), 2u);
    ASSERT_FALSE(toServer.empty()) << "the consoles keep offering cameras the host no longer has";
    const auto& pushed = toServer.back();
    EXPECT_EQ(testsupport::at<uint16_t>(pushed, 10), kSubDeviceList);
    EXPECT_EQ(pushed.size(), kMessageHeadSize);
    EXPECT_EQ(testsupport::at<int32_t>(pushed, 20), 0);
}

TEST_F(CameraListChanges, AConsoleListWithBytesAfterItsDevicesChangesNothing) {
    VideoDeviceList one;
    one.push_back(device(9, 3));
    auto message = listMessage(one);
    message.insert(message.end(), 7, 0);
    message[4] = static_cast<uint8_t>(message.size());
    message[5] = static_cast<uint8_t>(message.size() >> 8);
    EXPECT_FALSE(manager->ReplaceFromConsole(message));
    ASSERT_EQ(manager->List_VideoDevice_tp().size(), 2u);
    EXPECT_TRUE(manager->GetCameraInfo(8, 1));
    EXPECT_TRUE(toServer.empty());
    EXPECT_EQ(stopsOfDevice8(), 0u);
}

}  // namespace
