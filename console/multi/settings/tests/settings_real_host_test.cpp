// The clock, work-area and title settings against the real host and the
// real control server it starts, run headless from a scratch copy of the
// staged tree in a private network: the console's own links, proxies and
// forms, the host's players and pushes.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>

#include "common/config/host_names.h"
#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/multi/settings/led_clocker.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "console/multi/titles/scroll_title_form.h"
#include "host/panel/kit/check_box.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a real host process from a scratch tree and logs a console link rig in to it. The tests
// then drive the settings proxies and forms against that live host, so they wait on conditions
// with long time limits instead of expecting an immediate answer.
class SettingsRealHost : public ::testing::Test {
protected:
    // Without a private network the test is skipped; every later failure is a real one. The final
    // wait is for LoginReady_b8, because adding the record only begins a login that completes
    // while the rig is polled.
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::guiApp();
        const auto started = console_test::startStagedHost(tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<console_test::LinkRig>(true);
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        rig_->manager->SetZRPWInfo_Current_prp(record_);
        settings_ = std::make_unique<console::MainFormSettings>(*rig_->manager, *rig_->links);
        // Connected before the wait for the login, so clock and weather reports that arrive during
        // it already reach the proxies.
        console::feedClockWeather(*settings_, *rig_->links);
        ASSERT_TRUE(rig_->until([&] { return record_->LoginReady_b8.load(); }, 90s));
    }
    // GoogleTest runs this even after SetUp skipped or failed, so rig_ may be null and host_ may
    // still be 0. The sink is emptied first because it feeds settings_, which must get no report
    // while the fixture is being taken down.
    void TearDown() override {
        if (rig_) rig_->links->SetClockWeatherSink({});
        rig_.reset();
        settings_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        // Ending the host does not by itself end what it started, so whatever still runs from the
        // scratch tree is stopped as well, before the tree goes.
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    // Looks only at processes started from this fixture's tree, so a clock running from elsewhere
    // on the machine is not counted. A process whose path cannot be read is passed over.
    bool clockRunning() const {
        for (int pid : testsupport::processesRunningFrom(tree_.path()))
            if (const auto exe = platform::processExecutablePath(pid); exe && exe->filename() == "digitalclock")
                return true;
        return false;
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    std::unique_ptr<console::MainFormSettings> settings_;
    console::PZRPWInfo record_;
};

}  // namespace

TEST_F(SettingsRealHost, TheClocksOwnReportsCheckAndUncheckTheFormsBox) {
    console::TSystemManagerForm::Settings s;
    s.hosts = rig_->manager.get();
    s.links = rig_->links.get();
    s.clock = &settings_->clock;
    s.weather = &settings_->weather;
    console::TSystemManagerForm form(s);
    form.ShowForm();
    ASSERT_FALSE(form.Clocker_Use_CheckBox_tc->isChecked());

    // The proxy's own success does not touch the box: only the host's report does.
    ASSERT_TRUE(settings_->clock.OpenLEDClocker());
    // Both halves are needed: the box shows that the report arrived, the process shows that the
    // clock was really started.
    ASSERT_TRUE(rig_->until([&] { return form.Clocker_Use_CheckBox_tc->isChecked() && clockRunning(); }, 60s))
        << "clock running: " << clockRunning();
    const auto position = settings_->clock.Position_rp();
    EXPECT_NE(position.X, console::kNoPosition) << "the report carries the clock's place";
    EXPECT_EQ(form.X_Clocker_NumberBox_tc->value(), position.X);

    ASSERT_TRUE(settings_->clock.CloseLEDClocker());
    ASSERT_TRUE(rig_->until([&] { return !form.Clocker_Use_CheckBox_tc->isChecked(); }, 60s));
}

TEST_F(SettingsRealHost, ATitleAddedHereIsInTheHostsNextList) {
    // The form makes the title and sends it to the host. Deleting the local copy and then polling
    // the manager's list proves the round trip, since the title can only return from the host.
    console::TScrollTitleForm::Settings s;
    s.hosts = rig_->manager.get();
    s.links = rig_->links.get();
    auto* form = new console::TScrollTitleForm(s);
    form->Add_Button_tcClick();
    const auto added = form->Selected();
    ASSERT_TRUE(added);
    // Forgotten here, so only the host's list can bring it back.
    ASSERT_TRUE(rig_->manager->DelTitle(*record_, added->Act_r.ID_u32));
    ASSERT_TRUE(rig_->until(
        [&] {
            // Titles are matched by id, and the name is compared only on that entry. While the id
            // is absent the answer is false and the wait goes on.
            for (const auto& t : rig_->manager->ScrollTitles(*record_))
                if (t.Act_r.ID_u32 == added->Act_r.ID_u32) return t.Name_pc16 == u"Title_1";
            return false;
        },
        60s));
    delete form;
}

TEST_F(SettingsRealHost, ALimitedWorkAreaRestartsTheServerAndTheNextLoginReportsIt) {
    console::TSystemManagerForm::Settings s;
    s.hosts = rig_->manager.get();
    s.links = rig_->links.get();
    s.clock = &settings_->clock;
    s.weather = &settings_->weather;
    console::TSystemManagerForm form(s);
    // The form refuses a work area while the host cycles its cases, so cycling is switched off
    // before the button is used.
    record_->CaseCycling_b8 = false;
    form.ShowForm();
    // A copy, because the record's head is filled in again by the next login while this value must
    // stay as the starting point.
    const common::TRect desktop = record_->Head_r.DesktopRect_r;
    ASSERT_GT(desktop.Width(), 400);
    ASSERT_GT(desktop.Height(), 300);
    // Offsets from the desktop's corner, giving a width of 300 and a height of 250. For a desktop
    // at 0, 0 the rectangle is 100, 50, 400, 300, and the form's boxes get 100, 50, 300 and 250.
    // The size checks above keep it inside the desktop.
    const common::TRect wanted{desktop.Left + 100, desktop.Top + 50, desktop.Left + 400, desktop.Top + 300};
    const uint64_t firstLogin = record_->LoginID_u64;
    form.LimitWorkArea_CheckBox_tc->setChecked(true);
    form.X_WorkArea_NumberBox_tc->setValue(wanted.Left);
    form.Y_WorkArea_NumberBox_tc->setValue(wanted.Top);
    form.W_WorkArea_NumberBox_tc->setValue(wanted.Width());
    form.H_WorkArea_NumberBox_tc->setValue(wanted.Height());
    form.ApplyWorkArea_Button_tcClick();

    // Waiting for the dropped login first separates the restart from the old session, whose record
    // could still look ready.
    ASSERT_TRUE(rig_->until([&] { return rig_->count(console::kLoginDropped) >= 1; }, 60s))
        << "the server did not restart";
    ASSERT_TRUE(rig_->until(
        [&] {
            // The head is read under the record lock. The changed login id shows that the area
            // comes from a new login and not from the one the test began with.
            auto lock = rig_->manager->LockRecords();
            return record_->LoginReady_b8.load() && record_->LoginID_u64 != firstLogin &&
                   record_->Head_r.WorkArea_r == wanted && record_->Head_r.LimitShow_b8 == 1;
        },
        90s))
        << record_->Head_r.WorkArea_r.Left << "," << record_->Head_r.WorkArea_r.Top << ","
        << record_->Head_r.WorkArea_r.Right << "," << record_->Head_r.WorkArea_r.Bottom;
}

TEST_F(SettingsRealHost, TheHostEchoesTheWallColourAndTheEchoClosesTheForm) {
    console::TSystemManagerForm::Settings s;
    s.hosts = rig_->manager.get();
    s.links = rig_->links.get();
    s.clock = &settings_->clock;
    s.weather = &settings_->weather;
    auto* form = new console::TSystemManagerForm(s);
    console::MainFormSettings& made = *settings_;
    made.form = form;
    form->ShowForm();
    auto& box = *form->WallColor_ColorBox_tc;
    // Picks an entry that is not the current one, since setting a combo box to its present index
    // gives no change and would send nothing.
    const int32_t wanted = box.itemData(box.currentIndex() == 3 ? 4 : 3).toInt();
    box.setCurrentIndex(box.findData(wanted));

    // Only the colour target is set; other messages from the host reach handlers that find no
    // target and do nothing.
    console::THostMessageDispatch::Targets targets;
    targets.currentHost = [this] { return rig_->manager->ZRPWInfo_Current_prp(); };
    targets.colours = [this, &made](const console::PZRPWInfo& host, uint8_t kind) {
        console::wallColourEchoed(made, *rig_->manager, host, kind);
    };
    console::THostMessageDispatch dispatch(std::move(targets));
    size_t seen = 0;
    ASSERT_TRUE(rig_->until(
        [&] {
            // The index lives outside the lambda, so each captured message is dispatched once
            // however often the condition is polled.
            for (; seen < rig_->hostMessages.size(); ++seen)
                dispatch.Dispatch(rig_->hostMessages[seen].Data, rig_->hostMessages[seen].Host);
            return !form->isVisible();
        },
        60s));
    EXPECT_EQ(record_->WallColor_n32.load(), wanted);
    delete form;
}
