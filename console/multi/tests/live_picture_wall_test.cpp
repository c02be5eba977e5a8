// The live pictures against the real host and the control server it starts,
// on a test wall of 2 x 2 monitors (skipped where Xorg cannot start): the
// console's own links log in, its preview manager opens the streams, and the
// main picture and the host item's scaled sub picture show what was painted
// on each monitor, upright.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "console/multi/main_picture.h"
#include "console/multi/server_desktop_view.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/live_wall.h"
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

using console_test::kWallColumns;
using console_test::kWallMonitorHeight;
using console_test::kWallMonitorWidth;
using console_test::kWallRows;
using console_test::showsTheWall;

// Holds what must outlive the test body, so that a failed ASSERT, which returns from the body at
// once, still leaves the host and the tree to TearDown.
class ConsoleLivePictureOnWall : public ::testing::Test {
protected:
    // A skip here returns before the later steps and the body does not run, yet gtest still calls
    // TearDown, which therefore has to cope with null pointers and with no host.
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        wall_ = std::make_unique<testsupport::TestWall>(kWallColumns, kWallRows, kWallMonitorWidth, kWallMonitorHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        fs::create_directories(tree_.path() / "Config");
    }
    void TearDown() override {
        // The view goes first because its settings carry a raw pointer to the manager that rig_
        // owns.
        view_.reset();
        item_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        // Ends whatever the host started from the tree itself, which ending the host's own process
        // need not reach.
        testsupport::endProcessesRunningFrom(tree_.path());
    }

    // Members are destroyed in reverse order after TearDown: wall_ goes once the host that uses
    // its display has ended, and tree_, declared first, goes last.
    testsupport::ScratchTree tree_;
    std::unique_ptr<testsupport::TestWall> wall_;
    std::unique_ptr<console::TZRPWViewItem> item_;
    // Stays 0 until the spawn has succeeded, which TearDown reads as no host to end.
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    std::unique_ptr<console::TThread_ServerDesktopView> view_;
};

TEST_F(ConsoleLivePictureOnWall, TheMainAndTheSubPictureShowEachMonitorUpright) {
    ASSERT_TRUE(console_test::pinStagedMediaLibrary()) << console_test::stagedMediaLibrary();
    ::setenv("DISPLAY", wall_->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The environment has to be set before the spawn to reach the host. The switch to offscreen
    // right after it concerns this process alone, whose widgets are made further down.
    const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(started);
    // Kept at once, so that TearDown ends the host even if a later ASSERT leaves the body.
    host_ = started.pid;

    rig_ = std::make_unique<console_test::LinkRig>(true);
    auto record = console_test::host(0, u"127.0.0.1");
    ASSERT_TRUE(rig_->manager->AddZRPW(record));
    ASSERT_TRUE(rig_->until([&] { return record->LoginReady_b8.load(); }, 90s));

    testsupport::XCanvas canvas(wall_->display());
    ASSERT_TRUE(canvas.opened());
    ASSERT_TRUE(console_test::coverEachMonitor(canvas));

    controlserver::TSDKInterface_FFMPEG_API media(console_test::stagedMediaLibrary());
    ASSERT_TRUE(media.loaded());
    testsupport::widgetApp();
    platform::MessageReceiver form("console.test.picture");
    console::TMainPictureHandOver handOver(&form);
    QImage main;
    bool mainShown = false;
    // mainShown latches: after the first picture that matches, later ones are no longer judged but
    // still replace main, so the width compared at the end is the latest picture's. Done comes
    // last, when the picture has been taken and judged.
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
            // The sub picture is polled, not announced. Each pass grabs the panel as drawn,
            // scaling included, until one grab matches; sub then keeps that grab.
            if (!subShown && !item_->Picture().isNull()) {
                sub = item_->PlayView_Panel_tp()->grab().toImage();
                subShown = showsTheWall(sub);
            }
            // The two need not match at the same moment, since each flag stays set once it is
            // true.
            return mainShown && subShown;
        },
        90s);
    // The view holds pointers to media and handOver, which are locals, while view_ belongs to the
    // fixture. It must go before the body returns, so no ASSERT may stand between its making and
    // this line.
    view_.reset();
    EXPECT_TRUE(mainShown) << "main picture " << main.width() << "x" << main.height();
    EXPECT_TRUE(subShown) << "host item's picture " << sub.width() << "x" << sub.height() << " from a sub picture "
                          << item_->Picture().width() << "x" << item_->Picture().height();
    EXPECT_TRUE(both);
    // Fails too when no picture ever came, because sub is then a null image of size 0 x 0.
    EXPECT_EQ(sub.size(), QSize(354, 200)) << "the sub picture fills the item's picture panel";
    EXPECT_GT(main.width(), item_->Picture().width());
}

}  // namespace
