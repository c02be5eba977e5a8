// The cameras against the real host and the real control server it starts,
// headless from a scratch copy of the staged tree in a private network: a
// list saved from the form comes back in the host's pushes.
#include <gtest/gtest.h>

#include <fstream>

#include "common/config/host_names.h"
#include "console/multi/cameras/camera_host_messages.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "host/panel/kit/fd_list_view.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// SetUp enters the private network, starts the host, and then links a manager whose current host
// is that machine. gtest runs TearDown even after a skip or a failed assertion in SetUp, so host_
// stays 0 and rig_ null until there is something to end.
class CamerasRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::create_directories(tree_.path() / "Config");
        const auto started = console_test::startStagedHost(tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<console_test::LinkRig>(true);
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        rig_->manager->SetZRPWInfo_Current_prp(record_);
    }
    void TearDown() override {
        // The link goes down before the host it is connected to.
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        // The host starts a control server of its own, which is another process than host_;
        // whatever still runs from the scratch tree is ended here.
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    // Hands the host messages that came to the dispatch, as the window does,
    // until the condition holds.
    bool dispatchUntil(console::THostMessageDispatch& dispatch, const std::function<bool()>& condition,
                       std::chrono::seconds within) {
        return rig_->until(
            [&] {
                // handed_ is a member, so a later call goes on after the last message dispatched
                // and hands none over twice.
                for (; handed_ < rig_->hostMessages.size(); ++handed_)
                    dispatch.Dispatch(rig_->hostMessages[handed_].Data, rig_->hostMessages[handed_].Host);
                return condition();
            },
            within);
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    console::PZRPWInfo record_;
    size_t handed_ = 0;
};

std::vector<uint8_t> bodyOf(const contents::VideoDeviceList& list) {
    return contents::EncodeDeviceBody(list, contents::clearPassword, nullptr);
}

TEST_F(CamerasRealHost, ASavedListComesBackInThePushesAndFillsTheChannelList) {
    // The manager sends nothing for a host that is not logged in, so the login has to be through
    // before the form saves.
    ASSERT_TRUE(rig_->until([&] { return record_->LoginReady_b8.load(); }, 90s));
    console::TConsoleCameras cameras({
        .currentHost = [this] { return rig_->manager->ZRPWInfo_Current_prp(); },
        .send = [this](const console::PZRPWInfo& h, std::span<const uint8_t> m) {
            return rig_->links->SendDataToBXOG(h, m.data(), uint32_t(m.size()), true);
        },
    });
    console::THostMessageDispatch::Targets targets;
    targets.currentHost = [this] { return rig_->manager->ZRPWInfo_Current_prp(); };
    cameras.FillTargets(targets);
    console::THostMessageDispatch dispatch(std::move(targets));
    // The 252 fills the channel list only while the list is bound to the host it comes from.
    cameras.Bind(dispatch, record_->Head_r.ID_u64);

    console::TVideoDeviceSetForm form(cameras.Devices(), {});
    form.AddCamera();
    form.AddCamera();
    form.VideoDevice_LocalSet_ListView_tc->SetCellText(1, console::TVideoDeviceSetForm::kIP,
                                                       QStringLiteral("10.1.2.3"));
    form.VideoDevice_LocalSet_ListView_tc->SetCellText(1, console::TVideoDeviceSetForm::kProtocol,
                                                       QStringLiteral("RTSP"));
    // A channel goes to the selected camera. Row 1 is the second camera, which ends with channels
    // 1 and 2; with the first camera's one channel that makes the 3 rows awaited below.
    form.SelectCamera(1);
    form.AddChannel();
    ASSERT_TRUE(form.Save());
    const auto saved = form.EditedList();

    console::TVideoDeviceListView& list = *cameras.List();
    // Devices and channels come in separate messages, 253 and 252, so the wait ends when both
    // counts are there.
    ASSERT_TRUE(dispatchUntil(
        dispatch, [&] { return cameras.Devices().DeviceCount() == 2 && list.ItemCount_n32p() == 3; }, 60s))
        << cameras.Devices().DeviceCount() << " devices, " << list.ItemCount_n32p() << " channels";
    // The lists hold pointers, so comparing them directly would compare addresses; their encoded
    // bytes compare the contents.
    EXPECT_EQ(bodyOf(cameras.Devices().CopyVideoDevices()), bodyOf(saved));
    const auto channels = list.Channels();
    // Row 0 is the first camera's channel and rows 1 and 2 are the second's, so index 2 is the
    // channel added by hand.
    EXPECT_EQ(channels[2].DeviceID_u64, saved[1]->Head_r.DeviceID_u64);
    EXPECT_EQ(channels[2].Channel_u16, 2);
    EXPECT_EQ(list.Get_ViewItem(2)->Info_s16p(), QStringLiteral("2 [RTSP]"));
    EXPECT_EQ(list.Get_ViewItem(0)->Name_s16p(), QString::fromStdU16String(saved[0]->Channels_pr[0]->Name_pc16));
}

}  // namespace
