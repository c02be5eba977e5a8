// The camera rows of the host messages' dispatch, from hand-built bytes: each
// reaches its list only for the current host (the channel list only while it
// shows that host), a replay acts for the current host, and 44044 renews the
// online marks on the main thread.
#include <gtest/gtest.h>

#include "console/multi/cameras/camera_host_messages.h"
#include "console/multi/cameras/tests/camera_rig.h"
#include "testsupport/qt_app.h"
#include "testsupport/wait.h"

namespace {

using cameras_test::Bytes;
using cameras_test::hex;

struct DispatchRig {
    QApplication& app = testsupport::guiApp();
    console::PZRPWInfo current = std::make_shared<console::RZRPWInfo>();
    console::PZRPWInfo other = std::make_shared<console::RZRPWInfo>();
    console::PZRPWInfo shown = current;  // what the manager calls current
    std::function<void()> posted;  // 44044, once a receiver takes it
    console::TVideoDeviceManager devices{{.currentHost = [this] { return shown; },
                                          .postDeviceStates = [this] { if (posted) posted(); }}};
    console::TVideoDeviceListView list;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
    DispatchRig() {
        current->Head_r.ID_u64 = 5;
        other->Head_r.ID_u64 = 6;
        console::THostMessageDispatch::Targets targets;
        targets.currentHost = [this] { return shown; };
        console::fillCameraTargets(targets, devices, list);
        dispatch = std::make_unique<console::THostMessageDispatch>(std::move(targets));
        console::bindCameraList(*dispatch, list, 5);
    }
    bool send(const Bytes& m, const console::PZRPWInfo& from, int64_t lParam = 0) {
        return dispatch->Dispatch(m, from, lParam);
    }
};

// 253 of one device (id 0x21, 10.0.0.2:80, kind 0) with one channel 2 "K".
const Bytes kDeviceList = hex(
    "57 4B 20 00 6A 00 00 00 00 01 FD 00 01 00 46 75 3E 75 00 00 01 00 00 00"
    "53 58 57 4B 0A 00 00 02 50 00 00 00 01 00 01 00 21 00 00 00 00 00 00 00"
    "02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00"
    "21 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00  04 00 4B 00 00 00  02 00 00 00  02 00 00 00");
// 252 of one channel: device 0x21, kind 50, online, channel 2, camera kind 1, "门", host "h".
const Bytes kChannelList = hex(
    "57 4B 20 00 32 00 00 00 00 01 FC 00 01 00 46 75 3E 75 00 00 01 00 00 00"
    "21 00 00 00 00 00 00 00 32 00 01 02 00 01  04 00 E8 95 00 00  04 00 68 00 00 00");

// 250 of one online device whose body is past 255 bytes: 20-byte head, five
// strings, then one channel URL entry with a 100-character main URL.
Bytes onlineList() {
    Bytes body = hex("53 58 57 4B 03 00 00 00 00 00 00 00 04 00 2A 02 0B 00 00 0A"
                     "02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  01 00"
                     "01 00 00 00 00 00 00 00");
    common::ByteWriter w;
    w.bytes(body);
    writeCountedString(w, std::u16string(100, u'u'));
    writeCountedString(w, u"");
    body = w.take();
    RMessageHead_Head head = makeHead(kMainQuery, 250, kComponentHost, kComponentControlServer,
                                      uint32_t(kMessageHeadSize + body.size()));
    head.Value_n32 = 1;
    Bytes m = head.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

TEST(CameraHostMessages, EachRowReachesItsListForTheCurrentHost) {
    DispatchRig rig;
    ASSERT_TRUE(rig.send(kDeviceList, rig.current));
    ASSERT_EQ(rig.devices.DeviceCount(), 1u);
    const auto* channel = rig.devices.GetCameraInfo(0x21, 2);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Name_pc16, u"K");

    ASSERT_TRUE(rig.send(kChannelList, rig.current));
    ASSERT_EQ(rig.list.ItemCount_n32p(), 1);
    EXPECT_EQ(rig.list.Get_ViewItem(0)->Name_s16p(), QStringLiteral("门"));
    EXPECT_EQ(rig.list.Get_ViewItem(0)->Info_s16p(), QStringLiteral("2 [HIK_H264]"));

    const Bytes online = onlineList();
    ASSERT_GT(online.size() - kMessageHeadSize, 255u);
    ASSERT_TRUE(rig.send(online, rig.current));
    ASSERT_EQ(rig.devices.OnlineCount(), 1u);
    const auto fresh = rig.devices.GetVideoDevice_NewOnline();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].Head_r.Port_u16, 554);
    EXPECT_EQ(fresh[0].ChanelURLs_pr.at(0).URL_Main_pc16.size(), 100u);
}

TEST(CameraHostMessages, NothingWithoutACurrentHostOrForAListShowingAnother) {
    DispatchRig rig;
    rig.shown = nullptr;
    for (const Bytes& m : {kDeviceList, kChannelList, onlineList()}) EXPECT_FALSE(rig.send(m, rig.current));
    EXPECT_EQ(rig.devices.DeviceCount(), 0u);
    EXPECT_EQ(rig.devices.OnlineCount(), 0u);
    EXPECT_EQ(rig.list.ItemCount_n32p(), 0);

    rig.shown = rig.current;
    console::bindCameraList(*rig.dispatch, rig.list, 6);  // the list still shows another host
    EXPECT_FALSE(rig.send(kChannelList, rig.current));
    EXPECT_EQ(rig.list.ItemCount_n32p(), 0);
    // A replay stands for the current host, whatever record came with it.
    console::bindCameraList(*rig.dispatch, rig.list, 5);
    EXPECT_TRUE(rig.send(kChannelList, nullptr, console::kReplayLParam));
    EXPECT_EQ(rig.list.ItemCount_n32p(), 1);
}

TEST(CameraHostMessages, ACutDeviceListKeepsTheLastOneAndTheHeadAloneEmptiesIt) {
    DispatchRig rig;
    ASSERT_TRUE(rig.send(kDeviceList, rig.current));
    Bytes cut = kDeviceList;
    cut.pop_back();
    cut[4] = uint8_t(cut.size());  // the size says what is there: the body is short of its device
    rig.send(cut, rig.current);
    EXPECT_EQ(rig.devices.DeviceCount(), 1u);
    rig.send(hex("57 4B 20 00 18 00 00 00 00 01 FD 00 01 00 46 75 3E 75 00 00 00 00 00 00"), rig.current);
    EXPECT_EQ(rig.devices.DeviceCount(), 0u);
}

TEST(CameraHostMessages, DeviceStatesRenewTheOnlineMarksOnTheMainThread) {
    DispatchRig rig;
    console::TDeviceStatesReceiver receiver(rig.devices, rig.list);
    rig.posted = [&receiver] { receiver.postDeviceStates(); };
    ASSERT_TRUE(rig.send(kDeviceList, rig.current));
    ASSERT_TRUE(rig.send(kChannelList, rig.current));
    ASSERT_EQ(rig.list.Channels().at(0).Online_b8, 1);  // as the 252 said
    contents::DeviceStateList states(1);
    states[0].Bytes_au8 = {0x21, 0, 0, 0, 0, 0, 0, 0, 0};
    // From another thread, as a reader would call it.
    std::thread([&] { rig.devices.RefreshOnlineState(states, sockaddr_in{}); }).join();
    EXPECT_EQ(rig.list.Channels().at(0).Online_b8, 1) << "changed before the message was taken";
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            QCoreApplication::sendPostedEvents();
            return receiver.Handled() > 0;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(rig.list.Channels().at(0).Online_b8, 0);
}

TEST(CameraHostMessages, TheHostViewsClearTakesEverything) {
    DispatchRig rig;
    rig.send(kDeviceList, rig.current);
    rig.send(kChannelList, rig.current);
    rig.send(onlineList(), rig.current);
    console::clearCameraViews(rig.devices, rig.list);
    EXPECT_EQ(rig.list.ItemCount_n32p(), 0);
    EXPECT_EQ(rig.list.ID_ZRPW_u64p(), 0u);
    EXPECT_EQ(rig.devices.DeviceCount(), 0u);
    EXPECT_EQ(rig.devices.OnlineCount(), 0u);
}

}  // namespace
