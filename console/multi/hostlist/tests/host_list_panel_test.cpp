#include "console/multi/hostlist/host_list_panel.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <vector>

#include "common/base/window_messages.h"
#include "console/multi/config_set.h"
#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/tests/manager_rig.h"
#include "console/multi/zrpw_view_item.h"
#include "platform/files.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

namespace {

using console::PZRPWInfo;
using console::RHostEdits;
using console::THostListPanel;

struct PanelRig {
    PanelRig() {
        testsupport::widgetApp();
        rig.settings.userName = u"operator";
        hosts = &rig.make();
        THostListPanel::Settings s;
        s.list = &list;
        s.hosts = hosts;
        s.userName = u"operator";
        auto note = [this](const char* what) {
            return [this, what](const PZRPWInfo& r) {
                calls.push_back(std::string(what) + " " + QString::fromStdU16String(r->Name_pc16).toStdString());
                return true;
            };
        };
        s.power = {note("wake"), note("off"), note("screens on"), note("screens off")};
        s.Logout = [this, note](const PZRPWInfo& r) { note("logout")(r); };
        s.CurrentHostDropped = [this](const PZRPWInfo& r, bool deleted) {
            calls.push_back(std::string(deleted ? "dropped deleted " : "dropped ") +
                            QString::fromStdU16String(r->Name_pc16).toStdString());
        };
        s.StopSubView = [this, note](const PZRPWInfo& r) { note("sub stop")(r); };
        s.ReleaseMirror = [this] { calls.push_back("mirror released"); };
        panel = std::make_unique<THostListPanel>(std::move(s));
    }
    console_test::ManagerRig rig;
    console::TZRPWManager* hosts = nullptr;
    console::TZRPWListView list;
    std::unique_ptr<THostListPanel> panel;
    std::vector<std::string> calls;
};

const RHostEdits kNorth{"127.0.0.1", "North", "00-11-22-33-44-55", "n0rth-secret"};
const RHostEdits kSouth{"127.0.0.2", QString::fromUtf16(u"\u5357\u5899"), "", "s\u00f6uth-secret"};

TEST(HostListPanel, AddedHostsAreSavedAndReadBackWithoutTheirPasswordsInClear) {
    PanelRig p;
    p.panel->AddHost(kNorth);
    p.panel->AddHost(kSouth);
    ASSERT_EQ(p.list.ItemCount_n32p(), 2);
    const PZRPWInfo first = p.list.Get_ZRPWViewItem(0)->ZRPWInfo_prp();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Head_r.DeviceKind_e16, 30006);
    EXPECT_EQ(first->Head_r.Port_u16, 32123);
    EXPECT_EQ(first->Head_r.ID_u64, 0u);
    EXPECT_FALSE(first->Logined_b8);
    EXPECT_EQ(p.list.Get_ZRPWViewItem(1)->Name_s16p(), kSouth.Name + "   127.0.0.2");

    const auto bytes = platform::readFile(p.rig.file(), 1u << 20);
    ASSERT_EQ(bytes.status, platform::FileRead::Status::Read);
    const QByteArray file(reinterpret_cast<const char*>(bytes.bytes.data()), static_cast<qsizetype>(bytes.bytes.size()));
    for (const RHostEdits& e : {kNorth, kSouth}) {
        const QByteArray utf16(reinterpret_cast<const char*>(e.Password.utf16()), e.Password.size() * 2);
        EXPECT_FALSE(file.contains(utf16)) << "UTF-16 password in the file";
        EXPECT_FALSE(file.contains(e.Password.toUtf8())) << "UTF-8 password in the file";
    }

    console::TZRPWManager again(p.rig.settings);
    const auto list = again.List_ZRPWInfo_tp();
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const RHostEdits& e = i == 0 ? kNorth : kSouth;
        EXPECT_EQ(QString::fromStdU16String(list[i]->Addr_pc16), e.Addr);
        EXPECT_EQ(QString::fromStdU16String(list[i]->Name_pc16), e.Name);
        EXPECT_EQ(QString::fromStdU16String(list[i]->MAC_pc16), e.MAC);
        EXPECT_EQ(QString::fromStdU16String(list[i]->Password_pc16), e.Password);
        EXPECT_EQ(list[i]->UserName_pc16, u"operator");
    }
}

TEST(HostListPanel, TheEditsShowTheSelectedHostOnly) {
    PanelRig p;
    console::TZRPWViewItem* item = p.panel->AddHost(kNorth);
    EXPECT_EQ(THostListPanel::EditsFor(item, true), kNorth);
    EXPECT_EQ(THostListPanel::EditsFor(item, false), RHostEdits{});
    EXPECT_EQ(THostListPanel::EditsFor(nullptr, true), RHostEdits{});
    console::TZRPWViewItem* bare = p.list.Add_ViewItem();
    EXPECT_EQ(THostListPanel::EditsFor(bare, true), RHostEdits{});
}

struct ModifyCase {
    const char* name;
    RHostEdits edits;
    bool loggedIn, current;
    bool changed;
    std::vector<std::string> calls;
    int selectionAfter;
};

TEST(HostListPanel, TheModifyTable) {
    RHostEdits renamed = kNorth;
    renamed.Name = "Nord";
    RHostEdits newPassword = kNorth;
    newPassword.Password = "other";
    RHostEdits moved = kNorth;
    moved.Addr = "127.0.0.9";
    RHostEdits newMac = kNorth;
    newMac.MAC = "";
    const ModifyCase rows[] = {
        {"nothing differs", kNorth, true, false, false, {}, 0},
        {"only the name keeps the login", renamed, true, true, true, {}, 0},
        {"only the MAC keeps the login", newMac, true, false, true, {}, 0},
        {"a new password logs out", newPassword, true, false, true, {"logout North"}, -1},
        {"a new address of the current host", moved, true, true, true, {"dropped North", "logout North"}, -1},
        {"a new password of a logged-out host", newPassword, false, false, true, {}, -1},
    };
    for (const auto& row : rows) {
        PanelRig p;
        console::TZRPWViewItem* item = p.panel->AddHost(kNorth);
        const PZRPWInfo record = item->ZRPWInfo_prp();
        record->Logined_b8 = row.loggedIn;
        if (row.current) p.hosts->SetZRPWInfo_Current_prp(record);
        p.list.SetItemIndex_n32p(0);
        EXPECT_EQ(p.panel->ModifySelected(row.edits), row.changed) << row.name;
        EXPECT_EQ(p.calls, row.calls) << row.name;
        EXPECT_EQ(p.list.ItemIndex_n32p(), row.selectionAfter) << row.name;
        EXPECT_EQ(THostListPanel::EditsFor(item, true), row.edits) << row.name;
        EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp() == record, row.current && row.calls.empty()) << row.name;
        console::TZRPWManager again(p.rig.settings);
        ASSERT_EQ(again.List_ZRPWInfo_tp().size(), 1u);
        EXPECT_EQ(QString::fromStdU16String(again.List_ZRPWInfo_tp()[0]->Name_pc16), row.edits.Name) << row.name;
    }
}

TEST(HostListPanel, AModifyResetsAnotherUserNameAndLogsOut) {
    PanelRig p;
    console::TZRPWViewItem* item = p.panel->AddHost(kNorth);
    item->ZRPWInfo_prp()->UserName_pc16 = u"admin";
    item->ZRPWInfo_prp()->Logined_b8 = true;
    p.list.SetItemIndex_n32p(0);
    RHostEdits renamed = kNorth;
    renamed.Name = "Nord";
    EXPECT_TRUE(p.panel->ModifySelected(renamed));
    EXPECT_EQ(item->ZRPWInfo_prp()->UserName_pc16, u"operator");
    EXPECT_EQ(p.calls, (std::vector<std::string>{"logout Nord"}));
    EXPECT_FALSE(p.panel->ModifySelected(kNorth)) << "nothing selected any more";
}

TEST(HostListPanel, DeletingTheCurrentHost) {
    PanelRig p;
    p.panel->AddHost(kNorth);
    p.panel->AddHost(RHostEdits{"127.0.0.3", "East", "", ""});
    const PZRPWInfo north = p.list.Get_ZRPWViewItem(0)->ZRPWInfo_prp();
    p.hosts->SetZRPWInfo_Current_prp(north);
    p.panel->DeleteSelected();
    EXPECT_TRUE(p.calls.empty()) << "nothing selected";
    p.list.SetItemIndex_n32p(0);
    p.panel->DeleteSelected();
    EXPECT_EQ(p.calls, (std::vector<std::string>{"dropped deleted North", "sub stop North", "mirror released"}));
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), nullptr);
    ASSERT_EQ(p.list.ItemCount_n32p(), 1);
    EXPECT_EQ(p.list.ItemIndex_n32p(), -1);
    console::TZRPWManager again(p.rig.settings);
    ASSERT_EQ(again.List_ZRPWInfo_tp().size(), 1u);
    EXPECT_EQ(again.List_ZRPWInfo_tp()[0]->Name_pc16, u"East");
    p.calls.clear();
    p.list.SetItemIndex_n32p(0);
    p.panel->DeleteSelected();
    EXPECT_EQ(p.calls, (std::vector<std::string>{"sub stop East", "mirror released"}));
    EXPECT_TRUE(p.hosts->List_ZRPWInfo_tp().empty());
}

TEST(HostListPanel, PowerGoesToLoggedInHostsAndWakingToAll) {
    PanelRig p;
    p.panel->AddHost(RHostEdits{"127.0.0.1", "A", "", ""});
    p.panel->AddHost(RHostEdits{"127.0.0.2", "B", "", ""});
    p.panel->AddHost(RHostEdits{"127.0.0.3", "C", "", ""});
    p.list.Add_ViewItem();  // a tile without a host
    p.list.Get_ZRPWViewItem(0)->ZRPWInfo_prp()->Logined_b8 = true;
    p.list.Get_ZRPWViewItem(2)->ZRPWInfo_prp()->Logined_b8 = true;
    p.panel->StartupAll();
    p.panel->ShutdownAll();
    p.panel->StartupAllScreens();
    p.panel->ShutdownAllScreens();
    EXPECT_EQ(p.calls, (std::vector<std::string>{"wake A", "wake B", "wake C", "off A", "off C", "screens on A",
                                                 "screens on C", "screens off A", "screens off C"}));
    p.calls.clear();
    using Item = console::TZRPWViewItem;
    const int32_t tags[] = {Item::kStartupPC, Item::kShutdownPC, Item::kStartupScreens, Item::kShutdownScreens, 9};
    for (int32_t tag : tags)
        p.panel->ItemButtonClick(tag, *p.list.Get_ZRPWViewItem(1));
    p.panel->ItemButtonClick(Item::kShutdownPC, *p.list.Get_ZRPWViewItem(3));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"wake B", "off B", "screens on B", "screens off B"}));
}

TEST(HostListPanel, TheSavedHostsFillTheStrip) {
    PanelRig p;
    p.panel->AddHost(kNorth);
    p.panel->AddHost(kSouth);
    console::TZRPWListView shown;
    THostListPanel::Settings s;
    s.list = &shown;
    s.hosts = p.hosts;
    THostListPanel(s).FillFromHosts();
    ASSERT_EQ(shown.ItemCount_n32p(), 2);
    EXPECT_EQ(shown.Get_ZRPWViewItem(1)->ZRPWInfo_prp(), p.hosts->GetZRPWInfo(1));
}

TEST(ConsoleConfig, TheLoginNameIsASettingWithAdminByDefault) {
    testsupport::ScratchDir dir;
    EXPECT_EQ(console::TConfigSet(dir.path()).UserName_s16p(), u"admin");
    platform::makeFolders(dir.path() / "Config");
    platform::IniFile ini(dir.path() / "Config" / "Config.ini");
    ini.WriteString("CONTROLVALUE", "USER", "wall\xe7\xae\xa1");
    EXPECT_EQ(console::TConfigSet(dir.path()).UserName_s16p(), u"wall\u7ba1");
    ini.WriteString("CONTROLVALUE", "USER", "");
    EXPECT_EQ(console::TConfigSet(dir.path()).UserName_s16p(), u"admin");
}

}  // namespace

namespace {

TEST(ConsoleConfig, ASavedHostOfAnotherUserIsReadWithTheConsolesName) {
    PanelRig p;
    p.panel->AddHost(kNorth);
    console_test::ManagerRig other;
    other.settings = p.rig.settings;
    other.settings.userName = u"admin";
    console::TZRPWManager again(other.settings);
    ASSERT_EQ(again.List_ZRPWInfo_tp().size(), 1u);
    EXPECT_EQ(again.List_ZRPWInfo_tp()[0]->UserName_pc16, u"admin");
}

}  // namespace

namespace {

struct CurrentRig : PanelRig {
    CurrentRig() {
        rig.receiver.table().route(kMsgConsoleSplitLines, [this](platform::MessageEvent& e) {
            calls.push_back("split lines " + std::to_string(e.lParam()));
        });
        THostListPanel::Settings s;
        s.list = &list;
        s.hosts = hosts;
        s.BindSourceLists = [this](uint64_t id) { calls.push_back("bind " + std::to_string(id)); };
        s.StopMainView = [this] { calls.push_back("main stop"); };
        s.ShowMirror = [this] { calls.push_back("mirror shown"); };
        s.ReplayCaches = [this](const PZRPWInfo& r) {
            calls.push_back("replay " + QString::fromStdU16String(r->Name_pc16).toStdString());
        };
        s.BlackenPicture = [this] { calls.push_back("black"); };
        s.settleTime = std::chrono::milliseconds(50);
        panel = std::make_unique<THostListPanel>(std::move(s));
        for (const char* name : {"A", "B", "C"}) {
            console::TZRPWViewItem* item = panel->AddHost(RHostEdits{"127.0.0.1", name, "", ""});
            item->ZRPWInfo_prp()->Head_r.ID_u64 = 40 + static_cast<uint64_t>(name[0] - 'A');
        }
        list.Get_ZRPWViewItem(0)->ZRPWInfo_prp()->Logined_b8 = true;
        list.Get_ZRPWViewItem(1)->ZRPWInfo_prp()->Logined_b8 = true;
    }
    PZRPWInfo at(int i) { return list.Get_ZRPWViewItem(i)->ZRPWInfo_prp(); }
    bool settle() {
        return testsupport::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return !panel->Changing();
            },
            std::chrono::seconds(20));
    }
};

TEST(HostListCurrent, ALoggedInHostBecomesCurrent) {
    CurrentRig p;
    EXPECT_TRUE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(0)));
    EXPECT_FALSE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(1))) << "none while a change settles";
    ASSERT_TRUE(p.settle());
    p.rig.deliver();
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), p.at(0));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"mirror shown", "bind 40", "replay A", "black", "split lines -100"}));
}

TEST(HostListCurrent, ALoggedOutOrTheCurrentHostChangesNothing) {
    CurrentRig p;
    EXPECT_FALSE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(2)));
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), nullptr);
    p.hosts->SetZRPWInfo_Current_prp(p.at(1));
    EXPECT_FALSE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(1)));
    EXPECT_FALSE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(2)));
    console::TZRPWViewItem* bare = p.list.Add_ViewItem();
    EXPECT_FALSE(p.panel->MakeCurrent(*bare));
    p.rig.deliver();
    EXPECT_TRUE(p.calls.empty());
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), p.at(1));
}

TEST(HostListCurrent, AnotherCurrentHostIsLetGoFirst) {
    CurrentRig p;
    p.hosts->SetZRPWInfo_Current_prp(p.at(1));
    EXPECT_TRUE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(0)));
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), nullptr) << "during the pause no host is current";
    EXPECT_EQ(p.calls, (std::vector<std::string>{"bind 0", "main stop"}));
    ASSERT_TRUE(p.settle());
    p.rig.deliver();
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), p.at(0));
    EXPECT_EQ(p.calls, (std::vector<std::string>{"bind 0", "main stop", "mirror shown", "bind 40", "replay A",
                                                 "black", "split lines -100"}));
}

TEST(HostListCurrent, AHostLoggedOutDuringThePauseIsNotTaken) {
    CurrentRig p;
    p.hosts->SetZRPWInfo_Current_prp(p.at(1));
    ASSERT_TRUE(p.panel->MakeCurrent(*p.list.Get_ZRPWViewItem(0)));
    p.at(0)->Logined_b8 = false;
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.hosts->ZRPWInfo_Current_prp(), nullptr);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"bind 0", "main stop"}));
}

}  // namespace
