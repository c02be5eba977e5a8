// The live pictures against the real host and the control server it starts,
// on a test wall of 2 x 2 monitors (skipped where Xorg cannot start): the
// console's own links log in, its preview manager opens the streams, and the
// main picture and the host item's scaled sub picture show what was painted
// on each monitor, upright.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "console/multi/main_picture.h"
#include "console/multi/server_desktop_view.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/zrpw_view_item.h"
#include "controlserver/start/sdk_interface.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kColours[4] = {0x00C02020, 0x0020C020, 0x002020C0, 0x00C0C020};
constexpr int kColourTolerance = 24;
constexpr int kColumns = 2, kRows = 2, kMonitorWidth = 960, kMonitorHeight = 540;

const fs::path kStagedMedia = fs::path(WALL_STAGE_DIR) / "Bin" / "KWX" / "libmediabridge.so";
// Kept mapped after the binding lets go, so that what the codec libraries
// hold to the end is reported against their own names.
const bool kMediaPinned = dlopen(kStagedMedia.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;

// True when the middle half of each quarter has its monitor's colour.
bool showsTheWall(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return false;
    const int w = picture.width() / kColumns, h = picture.height() / kRows;
    for (int m = 0; m < kColumns * kRows; ++m) {
        const int column = m % kColumns, row = m / kColumns;
        std::array<long, 3> sum{};
        long n = 0;
        for (int y = row * h + h / 4; y < row * h + 3 * h / 4; y += 2)
            for (int x = column * w + w / 4; x < column * w + 3 * w / 4; x += 2, ++n) {
                const QColor c = picture.pixelColor(x, y);
                sum[0] += c.red();
                sum[1] += c.green();
                sum[2] += c.blue();
            }
        for (int c = 0; c < 3; ++c) {
            const int want = static_cast<int>(kColours[m] >> (16 - 8 * c) & 0xFF);
            if (std::abs(static_cast<int>(sum[static_cast<size_t>(c)] / n) - want) > kColourTolerance) return false;
        }
    }
    return true;
}

class ConsoleLivePictureOnWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        wall_ = std::make_unique<testsupport::TestWall>(kColumns, kRows, kMonitorWidth, kMonitorHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        fs::create_directories(tree_.path() / "Config");
    }
    void TearDown() override {
        view_.reset();
        item_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }

    testsupport::ScratchTree tree_;
    std::unique_ptr<testsupport::TestWall> wall_;
    std::unique_ptr<console::TZRPWViewItem> item_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    std::unique_ptr<console::TThread_ServerDesktopView> view_;
};

TEST_F(ConsoleLivePictureOnWall, TheMainAndTheSubPictureShowEachMonitorUpright) {
    ASSERT_TRUE(kMediaPinned) << kStagedMedia;
    ::setenv("DISPLAY", wall_->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(started);
    host_ = started.pid;

    rig_ = std::make_unique<console_test::LinkRig>(true);
    auto record = console_test::host(0, u"127.0.0.1");
    ASSERT_TRUE(rig_->manager->AddZRPW(record));
    ASSERT_TRUE(rig_->until([&] { return record->LoginReady_b8.load(); }, 90s));

    testsupport::XCanvas canvas(wall_->display());
    ASSERT_TRUE(canvas.opened());
    for (int i = 0; i < kColumns * kRows; ++i)
        ASSERT_NE(canvas.showWindow({(i % kColumns) * kMonitorWidth, (i / kColumns) * kMonitorHeight, kMonitorWidth,
                                     kMonitorHeight},
                                    kColours[i]),
                  0u);

    controlserver::TSDKInterface_FFMPEG_API media(kStagedMedia);
    ASSERT_TRUE(media.loaded());
    testsupport::widgetApp();
    platform::MessageReceiver form("console.test.picture");
    console::TMainPictureHandOver handOver(&form);
    QImage main;
    bool mainShown = false;
    form.table().route(kMsgConsoleMainPicture, [&](platform::MessageEvent&) {
        main = handOver.Picture();
        mainShown = mainShown || showsTheWall(main);
        handOver.Done();
    });
    // The host's item in the list: its picture panel shows the sub stream.
    item_ = std::make_unique<console::TZRPWViewItem>(nullptr, 480, 240);
    item_->SetZRPWInfo_prp(record);
    QImage sub;
    bool subShown = false;
    rig_->manager->SetZRPWInfo_Current_prp(record);
    view_ = std::make_unique<console::TThread_ServerDesktopView>(
        console::TThread_ServerDesktopView::Settings{rig_->manager.get(), &media, &handOver, 500ms});
    const bool both = rig_->until(
        [&] {
            if (!subShown && !item_->Picture().isNull()) {
                sub = item_->PlayView_Panel_tp()->grab().toImage();
                subShown = showsTheWall(sub);
            }
            return mainShown && subShown;
        },
        90s);
    view_.reset();
    EXPECT_TRUE(mainShown) << "main picture " << main.width() << "x" << main.height();
    EXPECT_TRUE(subShown) << "host item's picture " << sub.width() << "x" << sub.height() << " from a sub picture "
                          << item_->Picture().width() << "x" << item_->Picture().height();
    EXPECT_TRUE(both);
    EXPECT_EQ(sub.size(), QSize(354, 200)) << "the sub picture fills the item's picture panel";
    EXPECT_GT(main.width(), item_->Picture().width());
}

}  // namespace
