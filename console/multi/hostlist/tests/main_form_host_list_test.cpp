// The host list wired into the multi-host console's main window, as the
// program does it: the strip fills the window's place and shows a tile per
// saved host once the window is shown.
#include "console/multi/hostlist/main_form_host_list.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/multi/tests/manager_rig.h"
#include "common/base/window_messages.h"
#include "platform/messages.h"
#include "platform/screens.h"
#include "testsupport/widget_app.h"
#include <QApplication>

namespace {

TEST(HostListInTheMainWindow, ShowsATilePerSavedHostAtShow) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    platform::clearMonitorLayout();
    console_test::ManagerRig rig;
    console::TZRPWManager& hosts = rig.make();
    for (uint64_t id : {11u, 12u, 13u})
        ASSERT_TRUE(hosts.AddZRPW(console_test::host(id, u"127.0.0." + std::u16string(1, char16_t(u'0' + id - 10)))));

    console::MainFormHostList made;
    console::RMainFormHooks hooks;
    console::hookHostList(hooks, made, hosts, nullptr);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, nullptr, nullptr, hooks});
    hosts.SetMainForm(form.get());
    made = console::makeMainFormHostList(*form, hosts, nullptr, nullptr, nullptr);
    EXPECT_EQ(made.list->ItemCount_n32p(), 0) << "the tiles come with the showing";
    form->show();
    form->TabButtonClick(*form->PlayManager_Button_tc);
    QApplication::processEvents();

    ASSERT_EQ(made.list->ItemCount_n32p(), 3);
    EXPECT_TRUE(made.list->isVisible());
    EXPECT_EQ(made.list->geometry(), form->ZRPWListView_tc->rect());
    const int lefts[] = {8, 494, 980};
    for (int i = 0; i < 3; ++i) {
        console::TZRPWViewItem* tile = made.list->Get_ZRPWViewItem(i);
        EXPECT_EQ(tile->ZRPWInfo_prp(), hosts.GetZRPWInfo(i));
        EXPECT_TRUE(tile->isVisible()) << i;
        EXPECT_EQ(tile->mapTo(made.list, QPoint(0, 0)), QPoint(lefts[i], 4)) << i;
        EXPECT_EQ(tile->size(), QSize(478, 240)) << i;
    }
    EXPECT_EQ(made.list->Get_ZRPWViewItem(2)->Name_s16p(), QStringLiteral("wall   127.0.0.3"));

    // A login posted by a link thread reaches the host's tile.
    const console::PZRPWInfo second = hosts.GetZRPWInfo(1);
    second->Head_r.WorkArea_r = {0, 0, 3840, 2160};
    second->Logined_b8 = true;
    second->LogoutTime_u64 = 1;
    platform::postMessage(form.get(), kMsgConsoleLogin, 0, 1, platform::makePayload(second));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(made.list->Get_ZRPWViewItem(1)->Name_s16p(), QStringLiteral("wall   127.0.0.2   3840x2160"));
    EXPECT_EQ(second->LogoutTime_u64.load(), 0u);

    made.panel.reset();
    hosts.SetMainForm(nullptr);
    form.reset();
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace

#include <QLineEdit>

#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "console/controls/png_button.h"

namespace {

TEST(HostListInTheMainWindow, TheEditsAndButtonsBesideTheStrip) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    platform::clearMonitorLayout();
    console_test::ManagerRig rig;
    console::TZRPWManager& hosts = rig.make();
    console::MainFormHostList made;
    console::RMainFormHooks hooks;
    console::hookHostList(hooks, made, hosts, nullptr);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, nullptr, nullptr, hooks});
    hosts.SetMainForm(form.get());
    std::vector<std::string> power;
    console::THostListPanel::Settings actions;
    made = console::makeMainFormHostList(*form, hosts, nullptr, nullptr, nullptr, std::move(actions));
    form->show();
    form->TabButtonClick(*form->PlayManager_Button_tc);
    QApplication::processEvents();
    console::THostListEditor& e = *made.editor;
    for (QWidget* w : std::initializer_list<QWidget*>{e.ZRPW_Addr_Edit_tc, e.ZRPW_Password_Edit_tc, e.ZRPW_Add_Button_tc,
                                                     e.ZRPW_StartupAll_Screen_Button_tc}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_GT(w->width(), 20);
        EXPECT_TRUE(form->ZRPW_Functions_Panel_tc->rect().contains(w->geometry())) << "inside the host editor";
    }
    EXPECT_FALSE(e.ZRPW_StartupAll_Button_tc->isVisible()) << "hidden as designed";
    EXPECT_EQ(e.ZRPW_Password_Edit_tc->echoMode(), QLineEdit::Password);

    // Typed and added: a tile, saved.
    e.ZRPW_Addr_Edit_tc->setText("127.0.0.7");
    e.ZRPW_Name_Edit_tc->setText("East");
    e.ZRPW_Password_Edit_tc->setText("e-secret");
    e.ZRPW_Add_Button_tc->click();
    ASSERT_EQ(made.list->ItemCount_n32p(), 1);
    {
        console::TZRPWManager again(rig.settings);
        ASSERT_EQ(again.List_ZRPWInfo_tp().size(), 1u);
        EXPECT_EQ(again.List_ZRPWInfo_tp()[0]->Addr_pc16, u"127.0.0.7");
        EXPECT_EQ(again.List_ZRPWInfo_tp()[0]->Password_pc16, u"e-secret");
    }
    // Deselected the edits empty; selected they show the host.
    made.list->SetItemIndex_n32p(0);
    made.list->SetItemIndex_n32p(-1);
    EXPECT_TRUE(e.ZRPW_Addr_Edit_tc->text().isEmpty());
    made.list->SetItemIndex_n32p(0);
    EXPECT_EQ(e.ZRPW_Name_Edit_tc->text(), QStringLiteral("East"));
    EXPECT_EQ(e.ZRPW_Password_Edit_tc->text(), QStringLiteral("e-secret"));
    // Modified by the edits, then deleted.
    e.ZRPW_Name_Edit_tc->setText("Ost");
    e.ZRPW_Modify_Button_tc->click();
    EXPECT_EQ(hosts.GetZRPWInfo(0)->Name_pc16, u"Ost");
    made.list->SetItemIndex_n32p(0);
    e.ZRPW_Del_Button_tc->click();
    EXPECT_EQ(made.list->ItemCount_n32p(), 0);
    EXPECT_TRUE(hosts.List_ZRPWInfo_tp().empty());

    made.editor.reset();
    made.panel.reset();
    hosts.SetMainForm(nullptr);
    form.reset();
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace
