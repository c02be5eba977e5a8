#include "host/core/start/tray_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

namespace {

QApplication& app() { return testsupport::guiApp(); }

TEST(TrayMenu, ItemsRunTheirActionsInMenuOrder) {
    app();
    std::vector<std::string> ran;
    TTrayMenu tray({[&] { ran.push_back("maximise"); }, [&] { ran.push_back("minimise"); },
                    [&] { ran.push_back("exit"); }},
                   nullptr);
    const auto actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text().toStdString(), "Maximise");
    EXPECT_EQ(actions[2]->text().toStdString(), "Exit");
    for (auto* a : actions) a->trigger();
    EXPECT_EQ(ran, (std::vector<std::string>{"maximise", "minimise", "exit"}));
    EXPECT_FALSE(tray.Show()) << "the offscreen platform has no tray";
}

void rightClick(QWidget& target, QPoint at) {
    testsupport::sendMouse(target, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    testsupport::sendMouse(target, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
}

// With no tray the wall itself is the way in: a right click where no viewer
// lies opens the system menu, a right click on a viewer only the operator panel.
TEST(TrayMenu, WithoutATrayARightClickOnTheBareWallOpensIt) {
    viewers::testing::WallRig wall("*1920x1080+0+0");
    TTrayMenu tray({[&] { wall.face().Show(); }, [&] { wall.face().Hide(); }, {}}, nullptr);
    ASSERT_FALSE(tray.Show());
    tray.OpenOnBareWallClicks(wall.background());
    int panels = 0;
    wall.face().OnShowPanel = [&](viewers::TPoint) { ++panels; };
    ASSERT_FALSE(wall.viewers().empty()) << "a fresh wall has its viewers";

    rightClick(*wall.viewers().front(), {50, 50});
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(tray.menu()->isVisible()) << "a click on a viewer reached the wall behind it";

    tray.menu()->actions()[1]->trigger();  // Minimise: the whole wall is bare
    QCoreApplication::processEvents();
    rightClick(*wall.background().GetParent(), {300, 200});
    EXPECT_TRUE(testsupport::waitDelivering([&] { return tray.menu()->isVisible(); }, std::chrono::seconds(30)));
    EXPECT_EQ(panels, 1);
    tray.menu()->hide();
}

}  // namespace
