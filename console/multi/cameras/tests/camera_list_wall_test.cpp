// The camera page of the main window on a real X server (skipped where Xorg
// cannot start): the host's channels show as tiles with their camera
// pictures, and a device gone offline changes its tile's picture. The checks
// run in a child of this binary: a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QApplication>

#include "console/multi/cameras/main_form_cameras.h"
#include "console/multi/window/main_form.h"
#include "console/controls/png_button.h"
#include "console/multi/tests/one_host_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_CAMERAS_X_CHILD";

// The picture strip of a tile as the screen shows it.
std::vector<uint32_t> pictureOf(testsupport::XCanvas& canvas, const QWidget& tile, const QWidget& form) {
    const QPoint at = tile.mapTo(&form, QPoint(0, 0));
    return canvas.readScreen({at.x(), at.y(), tile.width(), panel::TVideoDeviceViewItem::kPictureHeight});
}

size_t distinct(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    return size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

TEST(CameraListOnTheTestWall, ChildTilesAndOnlinePictures) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of TilesAndOnlinePictures";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    console_test::OneHostRig rig;
    ASSERT_TRUE(rig.added);
    auto& manager = rig.manager;
    const auto& host = rig.host;
    manager.SetZRPWInfo_Current_prp(host);

    auto cameras = console::makeConsoleCameras(manager, nullptr);
    console::RMainFormHooks hooks;
    console::hookCameras(hooks, *cameras, manager, nullptr);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&manager, nullptr, nullptr, hooks});
    console::showCameraList(*form, *cameras);
    form->show();
    form->SourcePageButtonClick(*form->PageButtons[size_t(console::ESourcePage::VideoDevice)]);

    // The host's list: one camera with two channels, online.
    contents::VideoDeviceList devices;
    devices.push_back(std::make_unique<contents::RVideoDevice>());
    devices[0]->Head_r.DeviceID_u64 = 0x21;
    for (uint16_t n : {1, 2}) {
        auto c = std::make_unique<contents::RVideoDevice_Channel>();
        c->Head_r.DeviceID_u64 = 0x21;
        c->Head_r.Channel_u16 = n;
        c->VideoDevice_pr = devices[0].get();
        devices[0]->Channels_pr.push_back(std::move(c));
    }
    ASSERT_TRUE(cameras->Devices().OnDeviceList(1, contents::EncodeDeviceBody(devices, contents::clearPassword, nullptr)));
    console::TVideoDeviceListView& list = *cameras->List();
    list.Show({{0x21, 0, 1, 1, 0, u"Tor", u"h"}, {0x21, 0, 0, 2, 0, u"Hof", u"h"}});
    ASSERT_EQ(list.ItemCount_n32p(), 2);
    QWidget* online = list.Get_ViewItem(0);
    QWidget* offline = list.Get_ViewItem(1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return list.isVisible() && online->isVisible(); }, 20s));
    EXPECT_NE(online->mapTo(form.get(), QPoint()), offline->mapTo(form.get(), QPoint())) << "tiles on each other";

    // Each tile shows a picture (more than a flat colour), and online is not offline.
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] {
            const auto a = pictureOf(canvas, *online, *form), b = pictureOf(canvas, *offline, *form);
            return distinct(a) > 1 && distinct(b) > 1 && a != b;
        },
        20s))
        << "the online and offline tiles do not show their pictures: " << distinct(pictureOf(canvas, *online, *form))
        << " and " << distinct(pictureOf(canvas, *offline, *form)) << " colours, "
        << (pictureOf(canvas, *online, *form) == pictureOf(canvas, *offline, *form) ? "alike" : "different") << " at "
        << online->mapTo(form.get(), QPoint()).x() << "," << online->mapTo(form.get(), QPoint()).y() << " "
        << online->width() << "x" << online->height() << " visible " << online->isVisible() << " list "
        << list.geometry().x() << "," << list.geometry().y() << " " << list.width() << "x" << list.height();
    // The host reports the device offline: the first tile shows what the second does.
    contents::DeviceStateList states(1);
    states[0].Bytes_au8 = {0x21, 0, 0, 0, 0, 0, 0, 0, 0};
    cameras->Devices().RefreshOnlineState(states, sockaddr_in{});
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return pictureOf(canvas, *online, *form) == pictureOf(canvas, *offline, *form); }, 20s))
        << "the tile kept its online picture";
    form.reset();
    cameras.reset();
}

TEST(CameraListOnTheTestWall, TilesAndOnlinePictures) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "CameraListOnTheTestWall.ChildTilesAndOnlinePictures",
                                                      kChildMark, std::chrono::seconds(120));
}

}  // namespace
