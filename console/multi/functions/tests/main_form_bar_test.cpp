// The function bar wired into the multi-host console's main window: built
// when the window is shown, framed by the window's own size frame, and a grip
// release saved through the function manager.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/config/language_manager.h"
#include "console/multi/functions/main_form_function_bar.h"
#include "console/multi/functions/tests/function_rig.h"
#include "console/multi/zrpw_manager.h"
#include "console/multi/tests/one_host_rig.h"
#include "host/viewers/viewer/size_rectangle_frame.h"
#include "platform/files.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;
using namespace functiontest;

namespace {

// Runs the whole path once: stored groups, the window building the bar, a button framed, a grip
// dragged, and the file read back.
TEST(FunctionBarInTheMainWindow, IsBuiltAtShowAndAGripReleaseIsSaved) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    // Drops the layout after the variable is set, so the monitor given there is the one used. The
    // same pair of steps at the end undoes it for later tests.
    platform::clearMonitorLayout();
    testsupport::ScratchDir dir;
    TLanguageManager language(dir.path());
    console::TZRPWManager hosts(console_test::quietManagerSettings(dir.path()));
    TMulticonsole_FunctionManager functions({dir.path(), &hosts});
    auto f = function("f", kSendTcp, "x");
    f->Info_r.Head_r.BoundsRect_r = {16, 16, 116, 56};
    // Saved before the window exists, so the bar has something to build at show. The manager goes
    // on with these same objects, which is why f gets its button below.
    ASSERT_TRUE(functions.Save(GroupList{group(1, "one", {f}), group(2, "two")}));

    MainFormFunctionBar made;
    console::RMainFormHooks hooks;
    // The window wants its hooks when it is constructed, while the bar needs the finished window.
    // The hooks are therefore tied to the still empty made, which is filled before show.
    hookFunctionBar(hooks, made, functions);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, &language, nullptr, hooks});
    hosts.SetMainForm(form.get());
    made = makeMainFormFunctionBar(*form, functions, &language);
    form->show();
    form->TabButtonClick(*form->DeviceManager_Button_tc);

    ASSERT_TRUE(f->Button_t);
    EXPECT_TRUE(form->Multiconsole_GroupBar_BG_Panel_tc->isAncestorOf(f->Button_t));
    EXPECT_TRUE(form->Multiconsole_Functions_Panel_tc->isAncestorOf(&made.bar->GroupName_Edit()));
    EXPECT_EQ(functions.SelectedIndex_n32p(), 0);
    EXPECT_TRUE(f->Button_t->isVisible());

    made.bar->Multiconsole_EditorCover_Image_tcClick();
    testsupport::clickLeft(*f->Button_t, {5, 5});
    auto& frame = *form->SizeFrame_FunctionButton_tc;
    EXPECT_TRUE(frame.Visible_b8p());
    // The frame carries the button it surrounds, which links a grip release to the right function.
    EXPECT_EQ(frame.Data_pc, f->Button_t.data());

    form->SizeFrameGripDown();
    // Dragging the right grip by 40 moves just that edge, from 116 to 156, so the width grows from
    // 100 to 140.
    form->SizeFrameGripDrag(console::EGrip::Right, 40, 0);
    form->SizeFrameGripUp();
    // The file is read and decoded here without the manager, so a change that stayed in memory
    // would not pass.
    const auto read = platform::readFile(functions.FileName(), 1 << 20);
    const auto file = decodeFunctionFile(read.bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[0]->List_Functions_t[0]->Info_r.Head_r.BoundsRect_r, (RRect32{16, 16, 156, 56}));
    EXPECT_EQ(f->Button_t->width(), 140);

    made.bar->Multiconsole_FunctionsPanel_OnClick();
    EXPECT_FALSE(frame.Visible_b8p());

    // The bar and its frame work on the window's panels, so they go before it. The host manager
    // outlives the window and must drop its pointer first.
    made.bar.reset();
    made.frame.reset();
    hosts.SetMainForm(nullptr);
    form.reset();
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace
