// The source lists in the main window, as the program wires them: host
// messages posted to the window reach the lists bound to the current host,
// the strips' buttons and the double-clicks reach a fake control server
// through the console's real links, and a logout with no host current lets
// every list go.
#include "console/multi/sources/main_form_sources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include <cstdlib>

#include "common/base/window_messages.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/edit.h"
#include "console/controls/memo.h"
#include "console/controls/number_box.h"
#include "console/controls/png_button.h"
#include "console/multi/hostlist/main_form_host_list.h"
#include "console/multi/tests/manager_rig.h"
#include "testsupport/scratch.h"
#include "common/config/language_manager.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/window/wall_mirror_face.h"
#include "host/panel/lists/app_list_file.h"
#include "host/panel/lists/website_list_view.h"
#include "platform/messages.h"
#include "platform/screens.h"
#include "testsupport/wait.h"
#include "testsupport/bytes_at.h"

namespace {

using Bytes = std::vector<uint8_t>;
using console::PZRPWInfo;
using console::TSourcePanels;

constexpr uint64_t kHostId = 0x5566;

using testsupport::hex;

// One input "1" named "A" (a network share, OS kind 0), the stop-edit time as given.
Bytes inputs204(int16_t stopEditTime) {
    Bytes m = hex(
        "57 4B 20 00 44 00 00 00  00 01 CC 00 01 00 36 75  3E 75 FB FF 01 00 00 00"
        "01 08 0F 16 1D 24 2B 32  00 00 47 4E 55 5C 63 6A  71 78 7F 86 8D 94 9B A2"
        "04 00 31 00 00 00  02 00 00 00  04 00 41 00 00 00  02 00 00 00");
    m[18] = uint8_t(stopEditTime);
    m[19] = uint8_t(uint16_t(stopEditTime) >> 8);
    return m;
}

uint16_t subOf(const Bytes& m) { return RMessageHead_Head::read(m)->SubType_e16; }
int16_t value16Of(const Bytes& m) { return int16_t(m[18] | m[19] << 8); }

const std::vector<panel::RWebsiteSite> kSites = {
    {u"Intranet", u"http://127.0.0.1/a", 1, true, u"user", u"pa\u00dfwort", true, 45, {}},
    {u"\u65b0\u95fb", u"http://127.0.0.1/b", 0, false, u"", u"", false, 30, {}},
};

struct WindowRig {
    WindowRig() {
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
        platform::clearMonitorLayout();
        EXPECT_TRUE(rig.loggedIn());
        rig.host->Head_r.ID_u64 = kHostId;
        console::RMainFormHooks hooks;
        console::hookHostList(hooks, hostList, *rig.links.manager, nullptr);
        console::hookSources(hooks, sources, dispatch);
        hooks.HostMessage = [this](console::TMainForm&, std::span<const uint8_t> m, const PZRPWInfo& from,
                                   int64_t lParam) {
            if (dispatch) dispatch->Dispatch(m, from, lParam);
        };
        form = std::make_unique<console::TMainForm>(
            console::TMainForm::Settings{rig.links.manager.get(), nullptr, nullptr, hooks});
        mirror = std::make_unique<console::TWallMirrorOfFace>(*rig.face);
        form->SetWallMirror(mirror.get());
        hostList = console::makeMainFormHostList(*form, *rig.links.manager, nullptr, nullptr, nullptr);
        TSourcePanels::Links links;
        links.currentHost = [this] { return rig.links.manager->ZRPWInfo_Current_prp(); };
        links.send = [this](const PZRPWInfo& host, std::span<const uint8_t> data) {
            return rig.links.links->SendDataToBXOG(host, data.data(), uint32_t(data.size()), true);
        };
        links.currentViewer = [this] { return rig.face->CurrentWindowViewer_tp(); };
        sources = console::makeMainFormSources(*form, std::move(links), nullptr);
        console::THostMessageDispatch::Targets targets;
        targets.currentHost = [this] { return rig.links.manager->ZRPWInfo_Current_prp(); };
        sources->FillTargets(targets);
        targets.mirror = [this](std::span<const uint8_t> m) { return rig.face->HandleHostMessage(m); };
        dispatch = std::make_unique<console::THostMessageDispatch>(std::move(targets));
        sources->Bind(kHostId, dispatch.get());
        form->show();
        QApplication::processEvents();
        rig.sentSinceLast();
    }
    ~WindowRig() {
        hostList.panel.reset();
        dispatch.reset();
        form->SetWallMirror(nullptr);
        form.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
    }
    void post(const Bytes& message, const PZRPWInfo& host) {
        platform::postMessage(form.get(), kMsgConsoleHostMessage, 0, 0,
                              platform::makePayload(console::RHostMessage{message, host}));
        QCoreApplication::sendPostedEvents();
    }
    void postLogin(const PZRPWInfo& host, int32_t status) {
        platform::postMessage(form.get(), kMsgConsoleLogin, 0, status, platform::makePayload(host));
        QCoreApplication::sendPostedEvents();
    }

    mirror_test::MirrorRig rig;
    console::MainFormHostList hostList;
    std::unique_ptr<TSourcePanels> sources;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
    std::unique_ptr<console::TWallMirrorOfFace> mirror;
    std::unique_ptr<console::TMainForm> form;
};

TEST(SourcesInTheMainWindow, PushesPostedToTheWindowFillTheBoundListsOnTheirPages) {
    WindowRig w;
    console::TMainForm& form = *w.form;
    EXPECT_EQ(form.SourceView(console::ESourcePage::Web), w.sources->Websites());
    EXPECT_EQ(form.SourceView(console::ESourcePage::Input), w.sources->Inputs());
    EXPECT_EQ(form.SourceView(console::ESourcePage::DockSoft), w.sources->Windows());
    EXPECT_EQ(form.SourceView(console::ESourcePage::DockApp), w.sources->Apps());

    w.post(panel::websiteListMessage(kSites), w.rig.host);
    w.post(inputs204(32767), w.rig.host);
    const std::vector<panel::RAppProgram> apps = {{9, u"Notes", u"/usr/bin/notes", u"-x", u""}};
    w.post(panel::appListMessage(apps), w.rig.host);
    ASSERT_EQ(w.sources->Websites()->ItemCount_n32p(), 2);
    EXPECT_EQ(w.sources->Websites()->Get_ViewItem(1)->Site(), kSites[1]);
    ASSERT_EQ(w.sources->Inputs()->ItemCount_n32p(), 1);
    EXPECT_EQ(w.sources->Desktops_StopEditTime_NumberBox_tc->value(), 32767);
    ASSERT_EQ(w.sources->Apps()->ItemCount_n32p(), 1);

    // The web page shows the list over its strip.
    form.SourcePageButtonClick(*form.PageButtons[size_t(console::ESourcePage::Web)]);
    EXPECT_TRUE(w.sources->Websites()->isVisible());
    EXPECT_TRUE(w.sources->Add_WEB_Button_tc->isVisible());
    EXPECT_LE(w.sources->Websites()->geometry().bottom(), form.WEB_Editor_tc->geometry().top());

    // A stop-edit time the signed field cannot hold (40000 as -25536) is not taken.
    w.post(inputs204(-25536), w.rig.host);
    EXPECT_EQ(w.sources->Desktops_StopEditTime_NumberBox_tc->value(), 32767);
    EXPECT_EQ(w.sources->Edits().StopEditTimes_MouseStatic_u32m, 32767u);

    // Unbound (another host made current meanwhile), a push changes nothing.
    w.sources->Bind(0, w.dispatch.get());
    w.post(panel::websiteListMessage({}), w.rig.host);
    EXPECT_EQ(w.sources->Websites()->ItemCount_n32p(), 2);
}

TEST(SourcesInTheMainWindow, TheWebStripFillsFromTheSelectionAndItsButtonsSend) {
    WindowRig w;
    w.post(panel::websiteListMessage(kSites), w.rig.host);
    TSourcePanels& s = *w.sources;
    s.Websites()->SetItemIndex_n32p(0);
    EXPECT_EQ(s.Name_WEB_Edit_tc->text(), QStringLiteral("Intranet"));
    EXPECT_EQ(s.URL_WEB_Memo_tc->toPlainText(), QStringLiteral("http://127.0.0.1/a"));
    EXPECT_EQ(s.Browser_WEB_ComboBox_tc->currentIndex(), 1);
    EXPECT_TRUE(s.TimedUpdate_WEB_CheckBox_tc->isChecked());
    EXPECT_EQ(s.UpdateTime_WEB_NumberBox_tc->value(), 45);

    s.Del_WEB_Button_tc->click();
    s.Add_WEB_Button_tc->click();
    auto sent = w.rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(subOf(sent[0]), 530);
    EXPECT_EQ(value16Of(sent[0]), 0);
    EXPECT_EQ(subOf(sent[1]), 529);
    // The selected site's password travels in the add, as typed.
    const std::u16string password = kSites[0].Password_s16;
    const Bytes bytes(reinterpret_cast<const uint8_t*>(password.data()),
                      reinterpret_cast<const uint8_t*>(password.data()) + 2 * password.size());
    EXPECT_NE(std::search(sent[1].begin(), sent[1].end(), bytes.begin(), bytes.end()), sent[1].end());

    // Deselected: the fields empty, the period back to 30, and an add without an address sends nothing.
    s.Websites()->SetItemIndex_n32p(-1);
    EXPECT_TRUE(s.Name_WEB_Edit_tc->text().isEmpty());
    EXPECT_TRUE(s.URL_WEB_Memo_tc->toPlainText().isEmpty());
    EXPECT_FALSE(s.TimedUpdate_WEB_CheckBox_tc->isChecked());
    EXPECT_EQ(s.UpdateTime_WEB_NumberBox_tc->value(), 30);
    s.Add_WEB_Button_tc->click();
    s.DelAll_WEB_Button_tc->click();
    sent = w.rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 530);
    EXPECT_EQ(value16Of(sent[0]), -1);
}

TEST(SourcesInTheMainWindow, WebDoubleClickPlaysTheClickedSiteInTheCurrentViewer) {
    WindowRig w;
    w.post(panel::websiteListMessage(kSites), w.rig.host);
    TSourcePanels& s = *w.sources;
    auto* second = s.Websites()->Get_ViewItem(1);
    EXPECT_FALSE(s.WebDblClick(second)) << "no viewer is current";
    w.rig.face->CreateViewers(mirror_test::grid2x2());
    w.rig.face->ActiveViewer(w.rig.face->WindowViewerList_tp()[0], false, false);
    EXPECT_FALSE(s.WebDblClick(second)) << "no site selected";
    s.Websites()->SetItemIndex_n32p(0);
    EXPECT_TRUE(s.WebDblClick(second));
    const auto sent = w.rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 519);
    EXPECT_EQ(sent[0][3], 2) << "a web page";
    const std::u16string url = kSites[1].Site_s16;
    const Bytes bytes(reinterpret_cast<const uint8_t*>(url.data()),
                      reinterpret_cast<const uint8_t*>(url.data()) + 2 * url.size());
    EXPECT_NE(std::search(sent[0].begin(), sent[0].end(), bytes.begin(), bytes.end()), sent[0].end());
}

TEST(SourcesInTheMainWindow, TheAppAndSharerStripsSend) {
    WindowRig w;
    TSourcePanels& s = *w.sources;
    const std::vector<panel::RAppProgram> apps = {{9, u"Notes", u"/usr/bin/notes", u"-x", u""}};
    w.post(panel::appListMessage(apps), w.rig.host);
    w.post(inputs204(30), w.rig.host);
    s.Apps()->SetItemIndex_n32p(0);
    EXPECT_EQ(s.AppDock_EXEFile_Memo_tc->toPlainText(), QStringLiteral("/usr/bin/notes"));
    s.Del_AppDock_Button_tc->click();
    s.Add_AppDock_Button_tc->click();
    EXPECT_TRUE(s.AppDock_EXEFile_Memo_tc->toPlainText().isEmpty()) << "emptied after the add";
    s.Inputs()->SetItemIndex_n32p(0);
    EXPECT_EQ(s.Name_Desktops_Edit_tc->text(), QStringLiteral("A"));
    EXPECT_EQ(s.Kind_Desktops_ComboBox_tc->currentIndex(), 0);
    s.Modify_Desktops_Button_tc->click();  // unchanged: nothing
    // A new time goes out once; the second press finds nothing changed.
    s.Desktops_StopEditTime_NumberBox_tc->setValue(60);
    s.Modify_Desktops_Button_tc->click();
    s.Modify_Desktops_Button_tc->click();
    const auto sent = w.rig.sentSinceLast();
    std::vector<uint16_t> subs;
    for (const auto& m : sent) subs.push_back(subOf(m));
    ASSERT_EQ(subs, (std::vector<uint16_t>{532, 531, 541}));
    EXPECT_EQ(value16Of(sent[2]), 60);
}

TEST(SourcesInTheMainWindow, ALogoutWithNoHostCurrentLetsTheListsAndTheMirrorGo) {
    WindowRig w;
    console::TZRPWManager& hosts = *w.rig.links.manager;
    w.rig.face->CreateViewers(mirror_test::grid2x2());
    w.rig.face->Show();

    // Another host current: a logout of this one keeps the lists and the viewers.
    auto other = console_test::host(99, u"127.0.0.9", u"other");
    hosts.AddZRPW(other);
    hosts.SetZRPWInfo_Current_prp(other);
    w.postLogin(w.rig.host, console::kLoginDropped);
    EXPECT_EQ(w.sources->Inputs()->ID_ZRPW_u64p(), kHostId);
    EXPECT_EQ(w.rig.face->WindowViewerList_tp().size(), 4u);

    // The current host itself dropped and logged in again keeps the mirror's viewers.
    hosts.SetZRPWInfo_Current_prp(w.rig.host);
    w.postLogin(w.rig.host, console::kLoginDropped);
    w.postLogin(w.rig.host, console::kLoginOk);
    EXPECT_EQ(w.rig.face->WindowViewerList_tp().size(), 4u);
    EXPECT_EQ(w.sources->Websites()->ID_ZRPW_u64p(), kHostId);

    hosts.SetZRPWInfo_Current_prp(nullptr);
    w.postLogin(w.rig.host, console::kLoginDropped);
    for (uint64_t id : {w.sources->Inputs()->ID_ZRPW_u64p(), w.sources->Websites()->ID_ZRPW_u64p(),
                        w.sources->Windows()->ID_ZRPW_u64p(), w.sources->Apps()->ID_ZRPW_u64p()})
        EXPECT_EQ(id, 0u);
    for (auto list : {console::ESourceList::Inputs, console::ESourceList::Websites, console::ESourceList::Windows,
                      console::ESourceList::Apps})
        EXPECT_EQ(w.dispatch->ListHost(list), 0u);
    EXPECT_TRUE(w.rig.face->WindowViewerList_tp().empty());
    const QImage picture = w.form->Play_Image_tc->Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(0, 0, 0));
}

TEST(SourcesInTheMainWindow, ALoginOfTheCurrentHostShowsTheMirrorAndTheCaseManager) {
    WindowRig w;
    console::TZRPWManager& hosts = *w.rig.links.manager;
    w.form->TabButtonClick(*w.form->ViewCycle_Button_tc);
    w.rig.face->CreateViewers(mirror_test::grid2x2());
    w.rig.face->Hide();
    // A login of a host that is not current shows nothing.
    hosts.SetZRPWInfo_Current_prp(nullptr);
    w.postLogin(w.rig.host, console::kLoginOk);
    EXPECT_FALSE(w.form->CaseManager_Button_tc->Selected_b8m);
    EXPECT_FALSE(w.rig.face->WindowViewerList_tp()[0]->isVisible());
    hosts.SetZRPWInfo_Current_prp(w.rig.host);
    w.postLogin(w.rig.host, console::kLoginOk);
    EXPECT_TRUE(w.form->CaseManager_Button_tc->Selected_b8m);
    for (auto* viewer : w.rig.face->WindowViewerList_tp()) EXPECT_TRUE(viewer->isVisible());
}

}  // namespace

namespace {

TEST(SourcesInTheMainWindow, FoldBarsFoldTheStripsAndTheListsTakeTheRoom) {
    WindowRig w;
    TSourcePanels& s = *w.sources;
    console::TMainForm& form = *w.form;
    struct Row {
        TSourcePanels::EStrip strip;
        QWidget* page;
        QWidget* editor;
        QWidget* list;
        QWidget* nameRow;
        int openHeight;
    };
    const Row rows[] = {
        {TSourcePanels::EStrip::Web, form.WEB_Panel_tc, form.WEB_Editor_tc, s.Websites(), s.Name_WEB_Edit_tc, 182},
        {TSourcePanels::EStrip::Apps, form.AppDock_Panel_tc, form.AppDock_Editor_tc, s.Apps(), s.AppDock_Name_Edit_tc,
         156},
        {TSourcePanels::EStrip::Desktops, form.Desktops_Panel_tc, form.Desktops_Functions_Panel_tc, s.Inputs(),
         s.Name_Desktops_Edit_tc, 96},
    };
    for (const Row& r : rows) {
        const int pageHeight = r.page->height();
        const auto laidOut = [&](int stripHeight) {
            EXPECT_EQ(r.editor->geometry(), QRect(0, pageHeight - stripHeight, r.page->width(), stripHeight));
            EXPECT_EQ(r.list->geometry(), QRect(0, 0, r.page->width() + 20, pageHeight - stripHeight));
        };
        SCOPED_TRACE(r.openHeight);
        EXPECT_FALSE(s.Folded(r.strip));
        laidOut(r.openHeight);
        s.FoldBarClick(r.strip);
        EXPECT_TRUE(s.Folded(r.strip));
        laidOut(2 * s.FoldBar(r.strip)->height());
        EXPECT_TRUE(r.nameRow->isHidden());
        s.FoldBarClick(r.strip);
        EXPECT_FALSE(s.Folded(r.strip));
        laidOut(r.openHeight);
        EXPECT_FALSE(r.nameRow->isHidden());
    }
    EXPECT_TRUE(s.Modify_Desktops_Button_tc->isVisibleTo(form.Desktops_Functions_Panel_tc));
}

TEST(SourcesInTheMainWindow, AnInputWithoutAStopEditTimeShortensTheOpenStrip) {
    WindowRig w;
    TSourcePanels& s = *w.sources;
    Bytes local = inputs204(30);
    local[24 + 8] = 100;  // the host's own capture input
    w.post(local, w.rig.host);
    auto* editor = w.form->Desktops_Functions_Panel_tc;
    s.Inputs()->SetItemIndex_n32p(0);
    EXPECT_FALSE(s.Desktops_StopEditTime_NumberBox_tc->Visible());
    EXPECT_EQ(editor->height(), 24 + 26 + 16) << "the name row's bottom + 16";
    EXPECT_EQ(s.Inputs()->height(), w.form->Desktops_Panel_tc->height() - editor->height());
    w.post(inputs204(30), w.rig.host);
    s.Inputs()->SetItemIndex_n32p(0);
    EXPECT_TRUE(s.Desktops_StopEditTime_NumberBox_tc->Visible());
    EXPECT_EQ(editor->height(), 96);
    // Folded, a selection leaves the strip as it is.
    s.FoldBarClick(TSourcePanels::EStrip::Desktops);
    s.Inputs()->SetItemIndex_n32p(-1);
    EXPECT_EQ(editor->height(), 40);
}

}  // namespace

namespace {

TEST(SourcesInTheMainWindow, TilesDroppedOnAViewerPlayThereAndAHostTileMakesItsHostCurrent) {
    WindowRig w;
    w.sources->RegisterDragSources(*w.rig.face);
    console::hookHostListDrops(*w.rig.face, w.hostList);
    w.rig.face->CreateViewers(mirror_test::grid2x2());
    w.rig.face->Show();
    console::TWindowViewer* target = w.rig.face->WindowViewerList_tp()[2];
    const QPoint onTarget = target->mapToGlobal(target->rect().center());
    w.post(panel::websiteListMessage(kSites), w.rig.host);
    const std::vector<panel::RAppProgram> apps = {{9, u"Notes", u"/usr/bin/notes", u"-x", u""}};
    w.post(panel::appListMessage(apps), w.rig.host);
    w.post(inputs204(30), w.rig.host);

    w.rig.face->WindowViewerOnDragDrop(target, w.sources->Websites()->Get_ViewItem(1), onTarget);
    w.rig.face->WindowViewerOnDragDrop(target, w.sources->Apps()->Get_ViewItem(0), onTarget);
    w.rig.face->WindowViewerOnDragDrop(target, w.sources->Inputs()->Get_ViewItem(0), onTarget);
    w.rig.face->WindowViewerOnDragDrop(nullptr, w.sources->Inputs()->Get_ViewItem(0), onTarget);  // no viewer
    const auto sent = w.rig.sentSinceLast();
    std::vector<std::pair<uint16_t, uint8_t>> got;
    for (const auto& m : sent) got.push_back({subOf(m), m[3]});
    EXPECT_EQ(got, (std::vector<std::pair<uint16_t, uint8_t>>{{519, 2}, {534, 0}, {519, 4}}));
    for (const auto& m : sent) {
        const auto viewer = console::HostMessageReader::open(m)->u64At(32);
        EXPECT_EQ(viewer, target->ID_u64p()) << "played in the viewer it was dropped on";
    }

    // Another logged-in host's tile dropped on the mirror is made current as
    // by its double click: the current host is let go at once.
    ASSERT_EQ(w.hostList.list->ItemCount_n32p(), 1);
    w.hostList.panel->AddHost({"127.0.0.9", "other", "", ""});
    const PZRPWInfo added = w.hostList.list->Get_ZRPWViewItem(1)->ZRPWInfo_prp();
    added->Logined_b8 = true;
    w.rig.face->WindowViewerOnDragDrop(target, w.hostList.list->Get_ZRPWViewItem(1), onTarget);
    EXPECT_TRUE(w.hostList.panel->Changing());
    EXPECT_EQ(w.rig.links.manager->ZRPWInfo_Current_prp(), nullptr);
}

}  // namespace

namespace {

TEST(SourcesInTheMainWindow, CaptionsFollowTheWindowsLanguage) {
    testsupport::widgetApp();
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    platform::clearMonitorLayout();
    testsupport::ScratchTree tree;
    TLanguageManager language(tree.path());
    console_test::ManagerRig rig;
    console::TZRPWManager& hosts = rig.make();
    console::MainFormHostList hostList;
    std::unique_ptr<TSourcePanels> sources;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
    console::RMainFormHooks hooks;
    console::hookHostList(hooks, hostList, hosts, &language);
    console::hookSources(hooks, sources, dispatch);
    auto form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{&hosts, &language, nullptr, hooks});
    hostList = console::makeMainFormHostList(*form, hosts, nullptr, nullptr, &language);
    sources = console::makeMainFormSources(*form, {}, &language);
    form->show();
    for (uint32_t id : {TLanguageManager::GetChineseID_GB_u32p(), TLanguageManager::GetEnglishID_u32p()}) {
        language.SetCurrentLanguageID_u32p(id);
        form->ShowObjectCaption();
        const QString add = QString::fromStdU16String(language.GetItemName(321));
        ASSERT_FALSE(add.isEmpty()) << id;
        EXPECT_EQ(sources->Add_WEB_Button_tc->text(), add) << id;
        EXPECT_EQ(hostList.editor->ZRPW_Add_Button_tc->text(), add) << id;
        EXPECT_EQ(hostList.editor->ZRPW_StartupAll_Screen_Button_tc->text(),
                  QString::fromStdU16String(language.GetItemName(1857)))
            << id;
    }
    EXPECT_NE(QString::fromStdU16String(language.GetItemName(321)), QStringLiteral("添加")) << "English differs";
    hostList.editor.reset();
    hostList.panel.reset();
    form.reset();
    sources.reset();
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace

namespace {

// The camera page names what plays by its selection: the clicked tile is not
// asked, and nothing goes without a selected tile or a current viewer.
TEST(SourcesInTheMainWindow, CameraDoubleClickPlaysTheSelectedChannel) {
    WindowRig w;
    TSourcePanels& s = *w.sources;
    panel::TVideoDeviceListView cameras;
    for (uint16_t channel : {2, 5}) {
        auto* tile = cameras.Add_ViewItem(160, 152);
        panel::RCameraTile c;
        c.DeviceID_u64 = 0x77;
        c.Channel_u16 = channel;
        tile->Camera_r = c;
    }
    EXPECT_FALSE(s.CameraDblClick(cameras.Get_ViewItem(1))) << "no viewer is current";
    w.rig.face->CreateViewers(mirror_test::grid2x2());
    w.rig.face->ActiveViewer(w.rig.face->WindowViewerList_tp()[0], false, false);
    w.rig.sentSinceLast();
    EXPECT_FALSE(s.CameraDblClick(nullptr)) << "no tile selected";
    cameras.SetItemIndex_n32p(1);
    EXPECT_TRUE(s.CameraDblClick(cameras.Selected()));
    const auto sent = w.rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 519);
    EXPECT_EQ(sent[0][3], 6) << "a camera";
    EXPECT_EQ(value16Of(sent[0]), 5) << "the selected tile's channel";
}

}  // namespace
