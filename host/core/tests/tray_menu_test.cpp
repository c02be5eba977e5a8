#include "host/core/start/tray_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "testsupport/qt_app.h"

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

}  // namespace
