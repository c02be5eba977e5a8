// The live picture from the real host into the main window: the real host
// and its control server on a test wall of 2 x 2 monitors (skipped where Xorg
// cannot start), the console's links and preview receiver, and the window's
// picture showing each monitor's colour in its quarter.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "console/multi/server_desktop_view.h"
#include "console/multi/tests/link_rig.h"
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

constexpr uint32_t kColours[4] = {0x00C02020, 0x0020C020, 0x002020C0, 0x00C0C020};
constexpr int kTolerance = 24;
constexpr int kColumns = 2, kRows = 2, kMonitorWidth = 960, kMonitorHeight = 540;

const fs::path kStagedMedia = fs::path(WALL_STAGE_DIR) / "Bin" / "KWX" / "libmediabridge.so";
// Kept mapped after the binding lets go, so that what the codec libraries
// hold to the end is reported against their own names.
const bool kMediaPinned = dlopen(kStagedMedia.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;

// The middle of each quarter has its monitor's colour.
bool showsTheWall(const QImage& picture) {
    if (picture.isNull() || picture.width() < 8 || picture.height() < 8) return false;
    const int w = picture.width() / kColumns, h = picture.height() / kRows;
    for (int m = 0; m < kColumns * kRows; ++m) {
        const QColor c = picture.pixelColor((m % kColumns) * w + w / 2, (m / kColumns) * h + h / 2);
        const std::array<int, 3> want = {static_cast<int>(kColours[m] >> 16 & 0xFF),
                                         static_cast<int>(kColours[m] >> 8 & 0xFF), static_cast<int>(kColours[m] & 0xFF)};
        if (std::abs(c.red() - want[0]) > kTolerance || std::abs(c.green() - want[1]) > kTolerance ||
            std::abs(c.blue() - want[2]) > kTolerance)
            return false;
    }
    return true;
}

TEST(MainFormLivePicture, TheRealHostsWallReachesTheWindow) {
    testsupport::widgetApp();
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall(kColumns, kRows, kMonitorWidth, kMonitorHeight);
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ASSERT_TRUE(kMediaPinned) << kStagedMedia;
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
        controlserver::TSDKInterface_FFMPEG_API media(kStagedMedia);
        ASSERT_TRUE(media.loaded());
        // Over whatever the host shows by now.
        for (int i = 0; i < kColumns * kRows; ++i)
            ASSERT_NE(canvas.showWindow({(i % kColumns) * kMonitorWidth, (i / kColumns) * kMonitorHeight,
                                         kMonitorWidth, kMonitorHeight},
                                        kColours[i]),
                      0u);
        rig.manager->SetZRPWInfo_Current_prp(record);
        console::TThread_ServerDesktopView view(
            {rig.manager.get(), &media, &form.PictureHandOver(), {}, std::chrono::milliseconds(500)});
        const bool shown =
            rig.until([&] { return form.PicturesShown() > 0 && showsTheWall(form.Play_Image_tc->Picture()); }, 90s);
        const QImage last = form.Play_Image_tc->Picture();
        std::string colours;
        for (int m = 0; m < kColumns * kRows && !last.isNull(); ++m)
            colours += " " + last.pixelColor((m % kColumns) * last.width() / 2 + last.width() / 4,
                                             (m / kColumns) * last.height() / 2 + last.height() / 4)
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
