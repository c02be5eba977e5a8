// The tray icon's own rules, offscreen: what the tray is given, and when the
// animation runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/screencaster/main_form.h"
#include "sharing/sender/system_basic_info.h"
#include "testsupport/child_case.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"

#include "sharing/sender/screencaster/tray_icon.h"
#include "testsupport/qt_app.h"

namespace screencaster {
namespace {

using namespace std::chrono_literals;

QIcon filled(Qt::GlobalColor colour) {
    QPixmap p(16, 16);
    p.fill(colour);
    return QIcon(p);
}

TEST(TrayIcon, TheHintIsCutToWhatTheTrayKeeps) {
    testsupport::guiApp();
    TTrayIcon icon(filled(Qt::blue));
    icon.SetHint_s16p(QString(200, QChar(u'桌')));
    EXPECT_EQ(icon.Tip(), QString(kHintLimit, QChar(u'桌')));
    icon.SetHint_s16p(QStringLiteral("桌面分享器"));
    EXPECT_EQ(icon.Tip(), QStringLiteral("桌面分享器"));
}

TEST(TrayIcon, AnimatesOnlyWhenAskedWithIconsAndVisible) {
    testsupport::guiApp();
    TTrayIcon icon(filled(Qt::blue));
    EXPECT_EQ(icon.AnimateInterval_u32p(), 1000);
    EXPECT_FALSE(icon.Visible_b8p()) << "not shown until made visible";
    icon.SetAnimate_b8p(true);
    EXPECT_FALSE(icon.Animating()) << "no icons";
    icon.SetAnimate_b8p(false);
    icon.SetAnimateIconList({filled(Qt::red), filled(Qt::green), filled(Qt::yellow)});
    icon.SetAnimate_b8p(true);
    EXPECT_FALSE(icon.Animating()) << "hidden";
    icon.SetVisible_b8p(true);
    EXPECT_TRUE(icon.Animating());
    icon.SetVisible_b8p(false);
    EXPECT_FALSE(icon.Animating()) << "the timer follows the visibility";
    int animated = 0;
    icon.OnAnimate = [&] { ++animated; };
    for (int i = 0; i < 4; ++i) icon.AnimateNextIcon();
    EXPECT_EQ(animated, 4);
    EXPECT_EQ(icon.CurrentIconIndex_u8p(), 1) << "back to 0 after the last";
    icon.SetAnimateIconList({filled(Qt::red)});
    EXPECT_FALSE(icon.Animating());
    EXPECT_EQ(icon.CurrentIconIndex_u8p(), 0);
}


// On a test wall with a tray host: the icon shows, and its menu's first item
// shows the dialog. Runs as the child of ShowsInTheWallsTrayAndItsMenuOpensTheDialog.
constexpr const char* kChildMark = "WALL_SCREENCASTER_TRAY_CHILD";

TEST(TrayChild, Run) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShowsInTheWallsTrayAndItsMenuOpensTheDialog";
    std::string why;
    ASSERT_TRUE(testsupport::enterPrivateNetwork(&why)) << why;
    const auto tray = platform::spawnProcess("trayer", {"--edge", "top", "--align", "right", "--height", "32"});
    ASSERT_TRUE(tray) << "trayer (scripts/setup.sh installs it)";
    struct End {
        int pid;
        ~End() { platform::endProcess(pid, std::chrono::seconds(3)); }
    } end{tray.pid};
    testsupport::guiApp();
    ASSERT_TRUE(testsupport::waitFor(
        [] {
            QCoreApplication::processEvents();
            return QSystemTrayIcon::isSystemTrayAvailable();
        },
        std::chrono::seconds(30)));
    testsupport::ScratchDir folder;
    sender::TSystemBasicInfo info(folder.path());
    TSharedName name;
    sender::TQDMX_Manager::Links links;
    links.localId = 1;
    links.name = [&name] { return name.get(); };
    sender::TQDMX_Manager manager(std::move(links));
    TMainForm form({.info = &info, .manager = &manager, .name = &name, .restart = [] {}});
    EXPECT_TRUE(form.TrayIcon_tm->Visible_b8p());
    EXPECT_EQ(form.TrayIcon_tm->Icon()->toolTip(), QStringLiteral("桌面分享器"));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return !form.TrayIcon_tm->Icon()->geometry().isEmpty();
        },
        std::chrono::seconds(30)))
        << "the icon has a place in the tray";
    EXPECT_FALSE(form.isVisible());
    form.MenuItem1->trigger();
    EXPECT_TRUE(form.isVisible()) << "\"配置\" shows the dialog";
}

TEST(Tray, ShowsInTheWallsTrayAndItsMenuOpensTheDialog) {
    if (!platform::findProgram("trayer")) GTEST_SKIP() << "trayer is not installed (scripts/setup.sh)";
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "TrayChild.Run", kChildMark, 120s);
}

}  // namespace
}  // namespace screencaster
