#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "common/base/window_messages.h"
#include "host/contents/video_device_manager.h"
#include "host/core/port/command_port_rows.h"
#include "host/core/tests/command_port_rig.h"
#include "host/core/port/video_device_routes.h"
#include "platform/tests/test_app.h"
#include "testsupport/bytes_at.h"
#include "testsupport/scratch.h"

using namespace cmdtest;
using namespace contents;

namespace {

Bytes deviceListBody(uint64_t id) {
    VideoDeviceList list;
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.DeviceID_u64 = id;
    d->Head_r.DeviceKind_e16 = 52;
    d->Name_pc16 = u"camera";
    d->Password_pc16 = u"pw";
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = id;
    c->Head_r.Channel_u16 = 3;
    c->VideoDevice_pr = d.get();
    d->Channels_pr.push_back(std::move(c));
    list.push_back(std::move(d));
    return EncodeDeviceBody(list, clearPassword, nullptr);
}

Bytes withCount(Bytes m, int32_t count) {
    std::memcpy(m.data() + 20, &count, 4);
    return m;
}

Bytes stateOf(uint64_t id) {
    common::ByteWriter w;
    w.u64(id);
    w.u8(1);
    w.zeros(7);
    return w.take();
}

// One datagram, while the main thread delivers the rows that may send it.
std::optional<Bytes> receiveDelivering(const RawUdp& peer, std::chrono::milliseconds timeout) {
    std::optional<Bytes> got;
    platformtest::waitDelivering([&] { return (got = peer.receive(5ms)).has_value(); }, timeout);
    return got;
}

// The first datagram the peer gets that is the message asked for; pushes
// after a login may come before it.
std::optional<Bytes> receiveMessage(const RawUdp& peer, uint16_t subType, size_t minSize = kMessageHeadSize) {
    for (int i = 0; i < 20; ++i) {
        auto m = receiveDelivering(peer, 2s);
        if (!m) return std::nullopt;
        if (m->size() >= minSize && testsupport::at<uint16_t>(*m, 10) == subType) return m;
    }
    return std::nullopt;
}

// The host's command port with the camera rows, camwatch on a socket of its
// own, and the main thread delivering the rows.
struct CameraPort : ::testing::Test {
    testsupport::ScratchDir dir;
    platform::MessageReceiver mainWindow{"test"};
    std::vector<std::pair<int64_t, int64_t>> panelPosts;
    std::unique_ptr<Rig> rig;
    std::unique_ptr<TVideoDeviceManager> devices;
    RawUdp camwatch;

    void SetUp() override {
        platformtest::app();
        mainWindow.table().route(kMsgWallCommand, [](platform::MessageEvent& e) { runPortDelivery(e); });
        rig = std::make_unique<Rig>(CommandPortSettings{}, [&](TQFW_Environment& e) {
            e.postToMainWindow = [&](int m, int64_t w, int64_t l, auto payload) {
                return platform::postMessage(&mainWindow, m, w, l, std::move(payload));
            };
        });
        TVideoDeviceManager::Links links;
        auto* port = rig->manager.get();
        links.sendTo = [port](const sockaddr_in& to, std::span<const uint8_t> m) {
            return port->SendDataTo(to, m.data(), static_cast<int32_t>(m.size()));
        };
        links.sendToQFW = [port](std::span<const uint8_t> m) {
            return port->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
        };
        links.sendToBXOG = [port](std::span<const uint8_t> m) {
            return port->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
        };
        links.controlServerLoggedIn = [port] { return port->Logined_BXOG_b8p(); };
        links.postToPanel = [this](int m, int64_t w, int64_t l) {
            if (m == kMsgDeviceStates) panelPosts.emplace_back(w, l);
        };
        devices = std::make_unique<TVideoDeviceManager>(
            TVideoDeviceManager::Settings{dir.path(), dir.path() / "System", dir.path() / "secret.key", false},
            std::move(links));
        routeVideoDevices(*devices, *rig->manager);
    }

    bool logInCamwatch(uint64_t id) {
        common::ByteWriter body;
        body.u64(id);
        if (!rig->send(camwatch, peerMessage(kMainForward, 6000, kComponentVideoDevice, body.take()))) return false;
        const auto echo = camwatch.receive(2s);
        if (!echo || echo->size() != kMessageHeadSize) return false;
        return platformtest::waitDelivering([&] { return devices->AddrIn_CWP_rp().CWP_ID_u64 == id; }, 2s);
    }
    // A console's list as the control server forwards it.
    bool replaceList(uint16_t sender, Bytes body, int32_t count) {
        return rig->send(rig->server, withCount(peerMessage(kMainQuery, kSubDeviceList, sender, body), count));
    }
};

TEST_F(CameraPort, CamwatchLoginSetsItsAddressAndIsAnswered) {
    ASSERT_TRUE(logInCamwatch(0x1122334455667788ULL));
    EXPECT_EQ(ntohs(devices->AddrIn_CWP_rp().PeerAddrIn_r.sin_port), camwatch.port());
}

TEST_F(CameraPort, AConsoleListReplacesTheCamerasAndReachesCamwatchAndTheConsoles) {
    ASSERT_TRUE(logInCamwatch(5));
    ASSERT_TRUE(rig->logIn(rig->server, kComponentControlServer));
    ASSERT_TRUE(rig->logIn(rig->subController, kComponentSubController));
    const Bytes body = deviceListBody(77);

    // From anyone but the control server, or cut short: nothing changes.
    ASSERT_TRUE(replaceList(kComponentMultiConsole, body, 1));
    ASSERT_TRUE(replaceList(kComponentControlServer, Bytes(body.begin(), body.end() - 1), 1));
    EXPECT_FALSE(receiveDelivering(camwatch, 300ms));
    EXPECT_TRUE(devices->List_VideoDevice_tp().empty());

    ASSERT_TRUE(replaceList(kComponentControlServer, body, 1));
    const auto reload = receiveDelivering(camwatch, 2s);
    ASSERT_TRUE(reload);
    EXPECT_EQ(testsupport::at<uint16_t>(*reload, 10), kSubReloadDevices);
    EXPECT_EQ(testsupport::at<uint16_t>(*reload, 16), kComponentVideoDevice);
    ASSERT_EQ(devices->List_VideoDevice_tp().size(), 1u);
    const auto toSub = receiveMessage(rig->subController, kSubReloadDevices);
    ASSERT_TRUE(toSub);
    EXPECT_EQ(testsupport::at<uint16_t>(*toSub, 10), kSubReloadDevices);
    const auto back = receiveMessage(rig->server, kSubDeviceList, kMessageHeadSize + 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(testsupport::at<uint16_t>(*back, 10), kSubDeviceList);
    EXPECT_EQ(Bytes(back->begin() + 24, back->end()), body);
    EXPECT_TRUE(platformtest::waitDelivering([&] { return !panelPosts.empty(); }, 1s));
    EXPECT_EQ(panelPosts.back(), std::make_pair(int64_t{0}, int64_t{1}));
}

TEST_F(CameraPort, PreviewsGoToTheCamwatchThatReportedTheDevice) {
    ASSERT_TRUE(logInCamwatch(5));
    ASSERT_TRUE(rig->logIn(rig->server, kComponentControlServer));
    ASSERT_TRUE(replaceList(kComponentControlServer, deviceListBody(77), 1));
    ASSERT_TRUE(receiveDelivering(camwatch, 2s));  // the reload
    // A state body that is not whole changes nothing; a whole one sets the address.
    const Bytes state = stateOf(77);
    ASSERT_TRUE(rig->send(camwatch, withCount(peerMessage(kMainQuery, kSubDeviceStates, kComponentVideoDevice,
                                                          Bytes(state.begin(), state.end() - 1)), 1)));
    ASSERT_TRUE(rig->send(camwatch, withCount(peerMessage(kMainQuery, kSubDeviceStates, kComponentVideoDevice, state), 1)));
    ASSERT_TRUE(platformtest::waitDelivering(
        [&] { return !devices->List_VideoDevice_tp().empty() && devices->List_VideoDevice_tp()[0]->Head_r.Online_b8; },
        2s));
    EXPECT_EQ(devices->Stats().BadReports, 1u);
    auto* channel = devices->GetCameraInfo(77, 3);
    ASSERT_TRUE(channel);
    const uint32_t handle = devices->StartPreview(channel, 0x2a00007, 0);
    ASSERT_NE(handle, 0u);
    const auto start = receiveDelivering(camwatch, 2s);
    ASSERT_TRUE(start);
    ASSERT_EQ(start->size(), kPreviewMessageSize);
    EXPECT_EQ(testsupport::at<uint16_t>(*start, 10), kSubStartPreview);
    EXPECT_EQ(testsupport::at<uint32_t>(*start, 36), 0x2a00007u);
    EXPECT_EQ(devices->StartPreview(channel, 0x2a00007, 0), 0u);
    devices->StopPreview(handle ^ 0x5a5a);
    devices->StopPreview(handle);
    std::vector<Bytes> stops;
    while (auto m = receiveDelivering(camwatch, 1s)) stops.push_back(*m);
    ASSERT_EQ(stops.size(), 2u);
    for (const auto& s : stops) EXPECT_EQ(testsupport::at<uint16_t>(s, 10), kSubStopPreview);
    devices->StopPreview(handle);
    EXPECT_FALSE(receiveDelivering(camwatch, 300ms)) << "a stopped handle sends nothing";
}

}  // namespace
