// The live picture from the real host into the main window: the real host
// and its control server on a test wall of 2 x 2 monitors (skipped where Xorg
// cannot start), the console's links and preview receiver, and the window's
// picture showing each monitor's colour in its quarter.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "console/multi/server_desktop_view.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/live_wall.h"
#include "console/multi/window/main_form.h"
#include "controlserver/start/sdk_interface.h"
#include "host/panel/kit/image.h"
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

TEST(MainFormLivePicture, TheRealHostsWallReachesTheWindow) {
    testsupport::widgetApp();
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall(kWallColumns, kWallRows, kWallMonitorWidth, kWallMonitorHeight);
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ASSERT_TRUE(console_test::pinStagedMediaLibrary()) << console_test::stagedMediaLibrary();
    testsupport::ScratchTree tree;
    // Only the host draws on the wall and reads its monitors; the window here is headless.
    struct RestoreEnvironment {
        ~RestoreEnvironment() {
            ::unsetenv("WALL_MONITORS");
            ::unsetenv("DISPLAY");
        }
    } restore;
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const auto started = platform::spawnProcess(tree.path() / "wallhost", {}, tree.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    ASSERT_TRUE(started);
    struct EndHost {
        int pid;
        ~EndHost() { platform::endProcess(pid, 5s); }
    } endHost{started.pid};

    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    {
        console_test::LinkRig rig(true);
        auto record = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig.manager->AddZRPW(record));
        ASSERT_TRUE(rig.until([&] { return record->LoginReady_b8.load(); }, 90s));

        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        console::TMainForm form({rig.manager.get(), nullptr, nullptr, {}});
        form.show();
        controlserver::TSDKInterface_FFMPEG_API media(console_test::stagedMediaLibrary());
        ASSERT_TRUE(media.loaded());
        // Over whatever the host shows by now.
        ASSERT_TRUE(console_test::coverEachMonitor(canvas));
        rig.manager->SetZRPWInfo_Current_prp(record);
        console::TThread_ServerDesktopView view(
            {rig.manager.get(), &media, &form.PictureHandOver(), std::chrono::milliseconds(500)});
        const bool shown =
            rig.until([&] { return form.PicturesShown() > 0 && showsTheWall(form.Play_Image_tc->Picture()); }, 90s);
        const QImage last = form.Play_Image_tc->Picture();
        std::string colours;
        for (int m = 0; m < kWallColumns * kWallRows && !last.isNull(); ++m)
            colours += " " + last.pixelColor((m % kWallColumns) * last.width() / 2 + last.width() / 4,
                                             (m / kWallColumns) * last.height() / 2 + last.height() / 4)
                                 .name()
                                 .toStdString();
        const auto screen = canvas.readScreen({480, 270, 1, 1});
        if (!screen.empty()) colours += " screen " + std::to_string(screen[0]);
        EXPECT_TRUE(shown) << "pictures shown " << form.PicturesShown() << ", last " << last.width() << "x"
                           << last.height() << ":" << colours;
        // Each picture was handed back: the receiver is never left waiting.
        EXPECT_TRUE(rig.until([&] { return !form.PictureHandOver().Waiting(); }, 10s));
    }
    testsupport::endProcessesRunningFrom(tree.path());
}

}  // namespace
