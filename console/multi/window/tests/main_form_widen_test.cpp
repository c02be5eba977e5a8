// The function bar's widen switch on the main window's bottom bar: wide, the
// hosts' and functions' part covers the whole bar and the cases' part is
// hidden; narrow again, the cases' part is back.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "console/multi/functions/main_form_function_bar.h"
#include "console/multi/tests/manager_rig.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

// Checks one press of the switch in each direction, by visibility and geometry. QWidget::isVisible
// holds only while the ancestors are shown too, so the form has to be shown before the first
// check.
TEST(FunctionBarWidenSwitch, CoversTheBottomBarAndGivesTheCasesPartBack) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    platform::clearMonitorLayout();
    console_test::ManagerRig rig;
    console::TZRPWManager& hosts = rig.make();
    testsupport::ScratchDir dir;
    console::functions::TMulticonsole_FunctionManager functions({dir.path(), &hosts});
    console::functions::MainFormFunctionBar made;
    console::RMainFormHooks hooks;
    // The form takes its hooks at construction and the bar can be made only on an existing form,
    // so the hooks are tied to made while it is still empty. The assignment after the form's
    // construction fills that same object, which therefore has to stay in place.
    console::functions::hookFunctionBar(hooks, made, functions);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, nullptr, nullptr, hooks});
    made = console::functions::makeMainFormFunctionBar(*form, functions, nullptr);
    form->show();
    QApplication::processEvents();

    auto& image = made.bar->OnOffBar_Image();
    auto* bottom = form->Function_Bottom_Panel_tc;
    auto* hostsPart = form->Multiconsole_BG_Panel_tc;
    ASSERT_TRUE(image.isVisible()) << "the switch stands on the hosts' part";
    EXPECT_EQ(image.parentWidget(), hostsPart);
    EXPECT_TRUE(form->Bottom_Functions_LeftFrame_Panel_tc->isVisible());

    made.bar->Multiconsole_OnOffBar_Image_tcClick();
    // The y and height are read back from the panel itself, so this pins only the left at 0 and
    // the width to the bottom bar's.
    EXPECT_EQ(hostsPart->geometry(), QRect(0, hostsPart->y(), bottom->width(), hostsPart->height()));
    EXPECT_FALSE(form->Bottom_Functions_LeftFrame_Panel_tc->isVisible());
    EXPECT_EQ(image.height(), form->ZRPWListView_tc->height());

    made.bar->Multiconsole_OnOffBar_Image_tcClick();
    EXPECT_TRUE(form->Bottom_Functions_LeftFrame_Panel_tc->isVisible());
    // QRect::right() is left + width - 1, hence the - 1 here.
    EXPECT_EQ(hostsPart->geometry().right(), bottom->width() - 1) << "at the bar's right";

    // The bar was made on the form, so it is let go while the form still exists.
    made = {};
    form.reset();
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace
