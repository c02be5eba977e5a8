// The right bar's camera and keyboard buttons: the camera settings only with
// a current host, the on-screen keyboard's launcher from the program's folder
// with or without a host, never waited for.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>

#include "console/multi/tests/manager_rig.h"
#include "console/multi/window/main_form.h"
#include "host/panel/kit/button.h"
#include "platform/files.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One window over a manager without a current host, with a scratch folder in the place of the
// program's folder. Opening the camera settings only raises a counter.
struct ButtonsRig {
    ButtonsRig() {
        testsupport::widgetApp();
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
        platform::clearMonitorLayout();
        hosts = &rig.make();
    }
    ~ButtonsRig() {
        // The window goes while the manager it points to is alive and the monitor variable is
        // still set.
        form.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
    }
    // Builds and shows a window for the given program folder and keeps it in the rig. The
    // reference is good until the next make or a reset of form.
    console::TMainForm& make(fs::path programDir) {
        console::TMainForm::Settings s;
        s.manager = hosts;
        s.hooks.OpenVideoDeviceSettings = [this](console::TMainForm&) { ++cameraForms; };
        s.programDir = std::move(programDir);
        form = std::make_unique<console::TMainForm>(std::move(s));
        form->show();
        return *form;
    }
    // A stand-in launcher that leaves a mark with its arguments and folder.
    void stubLauncher() {
        const fs::path launcher = tree.path() / "Bin" / "HApp" / "keyboardlauncher";
        fs::create_directories(launcher.parent_path());
        // The script writes its mark under a temporary name and renames it when complete, so a
        // test that sees the file can read it at once without meeting half a line. The unnamed
        // stream closes at the end of this statement, before the file can be run.
        std::ofstream(launcher) << "#!/bin/sh\necho \"args:$# dir:$(pwd)\" > \"$(dirname \"$0\")/started.tmp\"\n"
                                   "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n";
        // Without the execute permission the script could not be started as a program.
        fs::permissions(launcher, fs::perms::owner_all);
    }
    fs::path mark() const { return tree.path() / "Bin" / "HApp" / "started"; }

    console_test::ManagerRig rig;
    console::TZRPWManager* hosts = nullptr;
    testsupport::ScratchDir tree;
    std::unique_ptr<console::TMainForm> form;
    int cameraForms = 0;
};

TEST(MainFormButtons, TheKeyboardButtonStartsTheLauncherWithoutAHost) {
    ButtonsRig r;
    r.stubLauncher();
    console::TMainForm& form = r.make(r.tree.path());
    ASSERT_EQ(r.hosts->ZRPWInfo_Current_prp(), nullptr);
    form.Keyboard_Button_tc->click();
    // The click returns without waiting for the launcher, so the mark is polled for.
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(r.mark()); }, 30s));
    std::ifstream in(r.mark());
    std::string line;
    std::getline(in, line);
    // No arguments are passed, and the launcher runs in its own folder, not in the test's.
    EXPECT_EQ(line, "args:0 dir:" + (r.tree.path() / "Bin" / "HApp").string());
}

TEST(MainFormButtons, AMissingLauncherOrProgramFolderStartsNothing) {
    ButtonsRig r;
    console::TMainForm& form = r.make(r.tree.path());
    // The program folder exists here, but no launcher has been written into it yet.
    EXPECT_FALSE(form.StartKeyboardLauncher());
    form.Keyboard_Button_tc->click();  // nothing to start, nothing shown
    // make builds the new window before its assignment drops the old one; the reset keeps the two
    // from existing side by side.
    r.form.reset();
    console::TMainForm& bare = r.make({});
    // The launcher exists from here on, so the refusal below can only come from the empty program
    // folder.
    r.stubLauncher();
    EXPECT_FALSE(bare.StartKeyboardLauncher());
}

TEST(MainFormButtons, TheCameraButtonOpensTheSettingsOnlyWithACurrentHost) {
    ButtonsRig r;
    console::TMainForm& form = r.make(r.tree.path());
    form.VideoDeviceManager_Button_tc->click();
    EXPECT_EQ(r.cameraForms, 0);
    auto host = console_test::host(5, u"127.0.0.1");
    r.hosts->AddZRPW(host);
    // The host never logged in, which shows that being current is enough for the button.
    r.hosts->SetZRPWInfo_Current_prp(host);  // logged in or not
    form.VideoDeviceManager_Button_tc->click();
    EXPECT_EQ(r.cameraForms, 1);
}

}  // namespace

#include "console/multi/config_set.h"
#include "host/panel/kit/radio_button.h"

namespace {

TEST(MainFormButtons, TheViewerModeRadiosStoreTheSwapMode) {
    ButtonsRig r;
    // The rig's make passes no config, so this test fills the settings itself and keeps the window
    // in the rig.
    console::TConfigSet config(r.tree.path());
    console::TMainForm::Settings s;
    s.manager = r.hosts;
    s.config = &config;
    r.form = std::make_unique<console::TMainForm>(std::move(s));
    r.form->show();
    EXPECT_TRUE(r.form->DragViewerMode_RadioButton_tc->isChecked()) << "drag by default";
    r.form->SwitchViewerMode_RadioButton_tc->click();
    // A fresh config set over the same folder reads what was stored, so a click that changed only
    // the first object's memory would fail here.
    EXPECT_TRUE(console::TConfigSet(r.tree.path()).ViewerSwitchMode_b8p());
    r.form->DragViewerMode_RadioButton_tc->click();
    EXPECT_FALSE(console::TConfigSet(r.tree.path()).ViewerSwitchMode_b8p());
    // Leaves the mode that is not the default, so the second window can start in it only by
    // reading the stored value.
    r.form->SwitchViewerMode_RadioButton_tc->click();
    r.form.reset();
    // A new window starts in the stored mode.
    console::TConfigSet again(r.tree.path());
    console::TMainForm::Settings t;
    t.manager = r.hosts;
    t.config = &again;
    r.form = std::make_unique<console::TMainForm>(std::move(t));
    EXPECT_TRUE(r.form->SwitchViewerMode_RadioButton_tc->isChecked());
}

TEST(MainFormButtonsDeathTest, TheHardExitEndsWithCodeZero) {
    // The threadsafe style runs the test binary anew for the child instead of going on from a bare
    // fork, which matters once earlier tests have brought up Qt and threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(console::TMainForm::TerminateApplication(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
