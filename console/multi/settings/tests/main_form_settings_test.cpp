// The settings and title forms in the main window as the program wires
// them: the window's buttons open them, and what a host pushes on the real
// link reaches them through the window's posted messages.
#include <gtest/gtest.h>

#include <QApplication>

#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/settings/tests/clock_weather_rig.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/titles/main_form_titles.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace settings_test;

namespace {

// A host's message carrying a colour, of the kind the form receives as an echo. Kind 0 is the
// wall's own colour and kind 1 the viewers', as the two fields checked in the first test show.
Bytes wallColour(int32_t colour, uint8_t kind) {
    auto head = makeHead(kMainCommand, 547, kComponentControlServer, kComponentMultiConsole);
    head.Head_r.Kind_u8 = kind;
    head.Value_n32 = colour;
    return head.bytes();
}

// Joins a real window to a fake server. A pushed clock or weather report goes from the link to the
// proxies in settings, which post to the window; other host messages are posted to the window and
// pass through the tap to the dispatcher. The rig is declared first because settings refers to its
// manager and links.
class SettingsInTheWindow : public ::testing::Test {
protected:
    // The application object must exist before any widget is made. The hooks are filled before the
    // window is built, since their structure is moved into it, and the taps need the finished
    // window.
    SettingsInTheWindow() {
        testsupport::guiApp();
        auto& hosts = *rig.rig.manager;
        auto& links = *rig.rig.links;
        feedClockWeather(settings, links);
        console::TMainForm::Settings s;
        s.manager = &hosts;
        hookSettings(s.hooks, settings, hosts, links, nullptr,
                     [](const console::PZRPWInfo&) { return std::u16string(u"C:/Wall/Depot/Image/"); });
        hookTitles(s.hooks, titles, hosts, links, nullptr);
        window = std::make_unique<console::TMainForm>(std::move(s));
        hosts.SetMainForm(window.get());
        tap = std::make_unique<console::MainFormMessageTap>(window.get());
        console::tapSettings(*tap, settings);
        console::tapTitles(*tap, titles);
        console::THostMessageDispatch::Targets targets;
        targets.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
        // Only the current host and the colours are given as targets, as these tests push no other
        // message that needs the dispatcher.
        targets.colours = [this, &hosts](const console::PZRPWInfo& host, uint8_t kind) {
            console::wallColourEchoed(settings, hosts, host, kind);
        };
        dispatch = std::make_unique<console::THostMessageDispatch>(std::move(targets));
        // An event whose payload is not a host message gives a null pointer and is ignored.
        tap->on(kMsgConsoleHostMessage, [this](platform::MessageEvent& e) {
            if (const auto* m = e.payloadAs<console::RHostMessage>()) dispatch->Dispatch(m->Data, m->Host);
        });
    }
    // Members would be destroyed with the window before the rig, leaving links that could still
    // deliver to it. So the reports and links stop first, then the tap goes before the window it
    // was made on, and the manager forgets the window before that is deleted.
    ~SettingsInTheWindow() override {
        rig.rig.links->SetClockWeatherSink({});
        rig.rig.links.reset();
        tap.reset();
        rig.rig.manager->SetMainForm(nullptr);
        window.reset();
    }

    ClockWeatherRig rig;
    console::MainFormSettings settings{*rig.rig.manager, *rig.rig.links};
    console::MainFormTitles titles;
    std::unique_ptr<console::TMainForm> window;
    std::unique_ptr<console::MainFormMessageTap> tap;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
};

}  // namespace

TEST_F(SettingsInTheWindow, TheSettingsFormFollowsTheHostAndItsEchoedWallColourClosesIt) {
    ASSERT_TRUE(rig.loggedIn);
    ASSERT_TRUE(rig.rig.links->LoginerReady_BXOG(rig.host()));
    window->SystemManager_Button_tc->click();
    ASSERT_TRUE(settings.form);
    console::TSystemManagerForm* first = settings.form;
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->Clocker_Use_CheckBox_tc->isChecked());

    ASSERT_TRUE(rig.fake().push(statusMessage(320, true, 0, 5, 6)));
    // The push arrives asynchronously, so the test waits for the effect on the form instead of
    // checking straight after the push.
    ASSERT_TRUE(rig.rig.until([&] { return first->Clocker_Use_CheckBox_tc->isChecked(); }));
    EXPECT_EQ(first->X_Clocker_NumberBox_tc->value(), 5);

    // The viewers' colour leaves it open; the wall's closes it.
    ASSERT_TRUE(rig.fake().push(wallColour(0x00112233, 1)));
    // Waiting for the stored colour proves that the message has been handled. Without that, the
    // form would still be visible simply because nothing had arrived yet.
    ASSERT_TRUE(rig.rig.until([&] { return rig.host()->ViewerColor_n32.load() == 0x00112233; }));
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(rig.fake().push(wallColour(0x00445566, 0)));
    ASSERT_TRUE(rig.rig.until([&] { return !first->isVisible(); }));
    EXPECT_EQ(rig.host()->WallColor_n32.load(), 0x00445566);

    window->SystemManager_Button_tc->click();
    EXPECT_EQ(settings.form.data(), first) << "made once, shown again";
    EXPECT_TRUE(first->isVisible());
    // Opening, closing and updating the form must not send a command back to the host.
    EXPECT_TRUE(rig.drain().empty());
}

TEST_F(SettingsInTheWindow, TheTitleFormTakesTheHostsPushedTitles) {
    ASSERT_TRUE(rig.loggedIn);
    ASSERT_TRUE(rig.rig.links->LoginerReady_BXOG(rig.host()));
    window->ScrollTitle_Button_tc->click();
    ASSERT_TRUE(titles.form);
    EXPECT_TRUE(titles.form->isVisible());
    common::RScrollTitle_Info title;
    title.Act_r = {4242, 1, 3, 0, 0, {0, 0, 800, 100}};
    title.Font_r.Name_pc16 = u"黑体";
    title.Name_pc16 = u"通知";
    title.Title_pc16 = u"会议";
    const std::vector<common::RScrollTitle_Info> list = {title};
    ASSERT_TRUE(rig.fake().push(common::encodeTitleList(list, true)));
    // The list was empty until now, so a count of 1 means the pushed title has reached the form.
    ASSERT_TRUE(rig.rig.until([&] { return titles.form->ScrollTitle_Titles_ListView_tc->Count() == 1; }));
    EXPECT_EQ(titles.form->ScrollTitle_Titles_ListView_tc->CellText(0, 0), QStringLiteral("通知"));
    EXPECT_TRUE(titles.form->ScrollTitle_Titles_ListView_tc->Checked(0));
    EXPECT_TRUE(rig.drain().empty()) << "a pushed title sends nothing";
    titles.form->close();
    // The form is deleted later, through a posted event. No event loop is running here, so the
    // deletion is delivered by hand, after which the pointer reads null. The settings form, by
    // contrast, is only hidden and used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(titles.form);
}

TEST_F(SettingsInTheWindow, AHostSwitchShowsThatHostsLastReport) {
    ASSERT_TRUE(rig.loggedIn);
    // This host is added but never logged in; its record is enough to keep a report.
    auto other = console_test::host(0x2000, u"127.0.0.2", u"wall B");
    ASSERT_TRUE(rig.rig.manager->AddZRPW(other));
    // Fed in before the form exists and while wall A is current, so neither the form nor the
    // current host can be what keeps it.
    settings.clock.UpdateInfo_ByMsg(other, statusMessage(320, true, 100, 70, 80));
    window->SystemManager_Button_tc->click();
    ASSERT_TRUE(settings.form);
    EXPECT_FALSE(settings.form->Clocker_Use_CheckBox_tc->isChecked()) << "wall B's report is not wall A's";
    rig.rig.manager->SetZRPWInfo_Current_prp(other);
    // No further report is sent: the change of current host alone must make the form read wall B's
    // stored state.
    ASSERT_TRUE(rig.rig.until([&] { return settings.form->Clocker_Use_CheckBox_tc->isChecked(); }));
    EXPECT_EQ(settings.form->X_Clocker_NumberBox_tc->value(), 70);
    EXPECT_TRUE(rig.drain().empty());
}

// Choosing a language in the settings form must change the captions of that form and of the
// window, and also run the caption hook that other forms depend on.
TEST(SettingsLanguage, AnotherLanguageRecaptionsTheFormTheWindowAndTheOtherForms) {
    testsupport::guiApp();
    testsupport::ScratchTree tree;
    TLanguageManager language(tree.path());
    // Starts in Chinese, so that choosing English is a real change.
    language.SetCurrentLanguageID_u32p(TLanguageManager::GetChineseID_GB_u32p());
    console_test::ManagerRig hostsRig;
    auto& hosts = hostsRig.make();
    auto links = std::make_unique<console::TQDMX_MessageManager>(hosts, console::TQDMX_MessageManager::Settings{false});
    console::MainFormSettings settings(hosts, *links);
    console::MainFormTitles titles;
    console::TMainForm::Settings s;
    s.manager = &hosts;
    s.language = &language;
    int otherAreas = 0;
    // Set before hookSettings and hookTitles add theirs, so the count at the end also shows that
    // this hook still runs after them.
    s.hooks.LanguageCaptions = [&otherAreas](console::TMainForm&) { ++otherAreas; };
    console::hookSettings(s.hooks, settings, hosts, *links, &language, {});
    console::hookTitles(s.hooks, titles, hosts, *links, &language);
    auto window = std::make_unique<console::TMainForm>(std::move(s));
    window->ShowObjectCaption();
    // Taken after the first captioning, which may itself have run the hook; only calls made after
    // this point count.
    const int before = otherAreas;
    window->SystemManager_Button_tc->click();
    ASSERT_TRUE(settings.form);
    auto& box = *settings.form->Language_ComboBox_tc;
    const int english = box.findData(TLanguageManager::GetEnglishID_u32p());
    ASSERT_GE(english, 0) << "the library offers English";
    // Setting a combo box to the index it already has emits no change signal, so the rest would
    // test nothing.
    ASSERT_NE(box.currentIndex(), english);
    const QString chinese = window->SystemManager_Button_tc->text();
    box.setCurrentIndex(english);
    EXPECT_EQ(language.GetCurrentLanguageID_u32p(), TLanguageManager::GetEnglishID_u32p());
    const QString want = QString::fromStdU16String(language.GetItemName(1691));
    // Guards the comparison below, which two empty strings would also pass.
    EXPECT_FALSE(want.isEmpty());
    EXPECT_EQ(window->SystemManager_Button_tc->text(), want);
    EXPECT_NE(window->SystemManager_Button_tc->text(), chinese);
    EXPECT_EQ(settings.form->SetBackground_Button_tc->text(), QString::fromStdU16String(language.GetItemName(1767)));
    EXPECT_GT(otherAreas, before) << "the split form's captions go through the window's caption step";
    // Clearing drops the pointer without deleting the form. The window then goes while the
    // settings, titles, links and hosts its hooks refer to still exist.
    settings.form.clear();
    window.reset();
}
