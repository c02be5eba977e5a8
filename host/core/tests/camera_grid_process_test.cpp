// The real host's camera grid on the operator panel: filled from the device
// file at start, so the control server's first camera list (252) after its
// login names every channel, and rebuilt when a console's camera change (855)
// makes the host read the file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "host/contents/video_device_manager.h"
#include "host/core/tests/host_process_rig.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "platform/presence.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

class CameraGridProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        useOwnConfigFolder();
        server_.SetPort_u16p(12421);
        ASSERT_TRUE(server_.Open(false, "127.0.0.1"));
    }
    // The device file as the host's own manager writes it: one device per entry, that many channels.
    bool writeDevices(const std::vector<uint16_t>& channelsPerDevice) {
        contents::TVideoDeviceManager::Settings s;
        s.hostDir = tree_.path();
        s.systemDir = tree_.path() / "System";
        s.keyFile = tree_.path() / "config" / "wallhost" / "secret.key";
        s.startCamwatch = false;
        contents::TVideoDeviceManager writer(s, {});
        contents::VideoDeviceList list;
        uint64_t id = 500;
        for (const uint16_t channels : channelsPerDevice) {
            auto d = std::make_unique<contents::RVideoDevice>();
            d->Head_r.DeviceID_u64 = ++id;
            d->Head_r.DeviceKind_e16 = 52;
            d->Name_pc16 = u"camera";
            d->Host_pc16 = u"127.0.0.1";
            for (uint16_t c = 1; c <= channels; ++c) {
                auto channel = std::make_unique<contents::RVideoDevice_Channel>();
                channel->Head_r.DeviceID_u64 = id;
                channel->Head_r.Channel_u16 = c;
                channel->VideoDevice_pr = d.get();
                d->Channels_pr.push_back(std::move(channel));
            }
            list.push_back(std::move(d));
        }
        return writer.Save_VideoDevice(list);
    }
    void send(const Bytes& m) { server_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size())); }
    std::optional<Bytes> receive(std::chrono::milliseconds timeout) {
        Bytes got(70000);
        sockaddr_in from{};
        const int32_t n = server_.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                                static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    void logIn() {
        auto bytes = makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, kMessageHeadSize,
                              kVersionServerAndPlayers)
                         .bytes();
        bytes[8] = 1;  // ACK
        ASSERT_TRUE(testsupport::waitFor([&] {
            send(bytes);
            const auto d = receive(300ms);
            return d && d->size() == 28;
        }, 15s));
    }
    // The camera lists the control server hears within the time, by their counts.
    std::optional<int32_t> awaitCameraList(int32_t count, std::chrono::milliseconds within) {
        std::optional<int32_t> seen;
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (!d || d->size() < kMessageHeadSize || (*d)[9] != kMainQuery ||
                ((*d)[10] | (*d)[11] << 8) != panel::kSubCameraList)
                return false;
            seen = RMessageHead_Head::read(*d)->Value_n32;
            return *seen == count;
        }, within);
        return seen;
    }

    TServerSocket_UDP server_;
};

TEST_F(CameraGridProcess, TheGridIsFilledAtStartAndAfterAConsolesChange) {
    ASSERT_TRUE(writeDevices({2, 0, 1}));  // a device without channels has no tile
    startHost();
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
    logIn();
    EXPECT_EQ(awaitCameraList(3, 10s), 3) << "the login's camera list names every channel";

    ASSERT_TRUE(writeDevices({1}));
    send(makeHead(kMainCommand, contents::kSubReloadDevices, kComponentControlServer, kComponentHost,
                  kMessageHeadSize, kVersionServerAndPlayers)
             .bytes());
    EXPECT_EQ(awaitCameraList(1, 10s), 1) << "rebuilt from the file the console changed";
}

}  // namespace
