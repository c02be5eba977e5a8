// The web-site and application pages over their real lists and files: what
// each button stores, mirrors and notices, what the questions guard, and what
// a double-click hands the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "common/base/message.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/app_dock_page.h"
#include "host/panel/pages/web_site_page.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void doubleClick(QWidget& w) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(w.mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// What the page did outside itself.
struct Outside {
    std::vector<Bytes> notices;
    std::vector<int32_t> questions;
    bool answer = true;
    std::function<bool(int32_t, int32_t)> confirm() {
        return [this](int32_t text, int32_t caption) {
            EXPECT_EQ(caption, 119);
            questions.push_back(text);
            return answer;
        };
    }
    SendToQFW send() {
        return [this](std::span<const uint8_t> m) {
            notices.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
    }
};

Bytes notice(uint16_t subType) {
    return {0x57, 0x4B, 0x20, 0, 24, 0, 0, 0, 0, 2, static_cast<uint8_t>(subType), static_cast<uint8_t>(subType >> 8),
            1, 0, 0x36, 0x75, 0x37, 0x75, 0, 0, 0, 0, 0, 0};
}

struct WebPage : ::testing::Test {
    WebPage() { testsupport::widgetApp(); }
    testsupport::ScratchTree tree;
    fs::path file = tree.path() / "System" / "TVI" / "ti.ifm";
    platform::SecretStore store{tree.path() / "key" / "secret.key"};
    Outside outside;
    struct Shown {
        std::u16string text;
        uint8_t browser;
        uint32_t seconds;
        bool timed;
    };
    std::vector<Shown> shown;
    std::unique_ptr<TWebsiteListView> list = makeList(&store);
    int changes = 0;
    std::unique_ptr<TWebSitePage> page = makePage(*list);

    std::unique_ptr<TWebsiteListView> makeList(const platform::SecretStore* secrets) {
        auto l = std::make_unique<TWebsiteListView>(nullptr, TWebsiteListView::Links{file, secrets, {}, {}});
        l->Load();
        l->OnItemChanged = [this](TWebsiteListView&) { ++changes; };
        return l;
    }
    std::unique_ptr<TWebSitePage> makePage(TWebsiteListView& l) {
        TWebSitePage::Links links;
        links.confirm = outside.confirm();
        links.sendToQFW = outside.send();
        links.autoLoginText = [](const std::u16string& address, const std::u16string& user,
                                 const std::u16string& password) {
            return u"\r\nAutoLogon:" + user + u"\r\n" + password + u"\r\n[" + address + u"]\r\n";
        };
        links.showInCurrentViewer = [this](const std::u16string& text, uint8_t browser, uint32_t s, bool timed) {
            shown.push_back({text, browser, s, timed});
            return true;
        };
        auto p = std::make_unique<TWebSitePage>(std::move(links), l);
        p->resize(740, 700);
        return p;
    }
    void type(const char16_t* name, const char16_t* url) {
        page->Name_WEB_Edit().setText(QString::fromStdU16String(name));
        page->URL_WEB_Edit().setText(QString::fromStdU16String(url));
    }
    std::vector<RWebsiteSite> stored() const {
        return decodeWebsiteFile(platform::readFile(file, 1 << 20).bytes, &store).sites;
    }
};

TEST_F(WebPage, AddStoresTheEditorOnceAndNotices) {
    type(u"news", u"a.com");
    page->Kernel_WEB_ComboBox().setCurrentIndex(1);
    page->AutoLogin_WEB_CheckBox().setChecked(true);
    page->UserName_WEB_Edit().setText("ann");
    page->Password_WEB_Edit().setText("s3cret");
    page->TimeUpdate_WEB_CheckBox().setChecked(true);
    page->TimeUpdate_WEB_SpinEdit().SetValue(45);
    ASSERT_TRUE(page->Add_WEB_Button_tcClick());
    EXPECT_EQ(changes, 1) << "one change event for the whole site";
    const auto sites = stored();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].Name_s16, u"news");
    EXPECT_EQ(sites[0].Site_s16, u"https://www.a.com");
    EXPECT_EQ(sites[0].Browser_u8, 1);
    EXPECT_TRUE(sites[0].AutoLogon_b8);
    EXPECT_EQ(sites[0].UserName_s16, u"ann");
    EXPECT_EQ(sites[0].Password_s16, u"s3cret");
    EXPECT_TRUE(sites[0].TimedUpdate_b8);
    EXPECT_EQ(sites[0].UpdateTime_u32, 45u);
    EXPECT_EQ(list->Sites(), sites);
    EXPECT_TRUE(page->Name_WEB_Edit().text().isEmpty());
    EXPECT_TRUE(page->URL_WEB_Edit().text().isEmpty());
    ASSERT_EQ(outside.notices.size(), 1u);
    EXPECT_EQ(outside.notices[0], notice(529));
}

TEST_F(WebPage, AddWithoutSmartAddressKeepsTheText) {
    page->AudoAddr_WEB_CheckBox().setChecked(false);
    type(u"", u"a.com");
    ASSERT_TRUE(page->Add_WEB_Button_tcClick());
    EXPECT_EQ(stored().at(0).Site_s16, u"a.com");
}

TEST_F(WebPage, AddWithoutAddressDoesNothing) {
    type(u"name only", u"");
    EXPECT_FALSE(page->Add_WEB_Button_tcClick());
    EXPECT_EQ(list->ItemCount_n32p(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(outside.notices.empty());
    EXPECT_EQ(page->Name_WEB_Edit().text(), "name only");
}

// A site the file cannot keep would vanish at the next start after the
// consoles were told of it: the list stays as it was.
TEST_F(WebPage, AddThatCannotBeSavedIsTakenBack) {
    page.reset();
    list = makeList(nullptr);  // no secret store: nothing can be sealed, nothing saved
    page = makePage(*list);
    type(u"x", u"a.com");
    EXPECT_FALSE(page->Add_WEB_Button_tcClick());
    EXPECT_EQ(list->ItemCount_n32p(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(outside.notices.empty());
    EXPECT_EQ(page->URL_WEB_Edit().text(), "a.com") << "the operator's text stays to try again";
}

TEST_F(WebPage, DeleteAsksUnlessTagIsNegative) {
    for (auto url : {u"a.com", u"b.com", u"c.com"}) {
        type(u"", url);
        page->Add_WEB_Button_tcClick();
    }
    outside.notices.clear();
    EXPECT_FALSE(page->Del_WEB_Button_tcClick()) << "nothing selected";
    EXPECT_TRUE(outside.questions.empty());
    list->SetItemIndex_n32p(1);
    outside.answer = false;
    EXPECT_FALSE(page->Del_WEB_Button_tcClick());
    EXPECT_EQ(outside.questions, std::vector<int32_t>{1766});
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_TRUE(outside.notices.empty());

    EXPECT_TRUE(page->Del_WEB_Button_tcClick(-1));
    EXPECT_EQ(outside.questions.size(), 1u) << "Tag -1 asks nothing";
    const auto left = stored();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].Site_s16, u"https://www.a.com");
    EXPECT_EQ(left[1].Site_s16, u"https://www.c.com");
    EXPECT_EQ(outside.notices, std::vector<Bytes>{notice(530)});

    outside.answer = true;
    EXPECT_TRUE(page->DelAll_WEB_Button_tcClick());
    EXPECT_EQ(outside.questions, (std::vector<int32_t>{1766, 1766}));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(outside.notices.size(), 2u);
    EXPECT_FALSE(page->DelAll_WEB_Button_tcClick(-1)) << "an empty list: nothing to delete, no notice";
    EXPECT_EQ(outside.notices.size(), 2u);
}

TEST_F(WebPage, SelectionFillsTheEditorAndDeselectionEmptiesIt) {
    auto* item = list->Add_ViewItem(u"n", u"https://x.org", 2, 730, 140, false);
    RWebsiteSite site = item->Site();
    site.AutoLogon_b8 = true;
    site.UserName_s16 = u"u";
    site.Password_s16 = u"p";
    site.TimedUpdate_b8 = true;
    site.UpdateTime_u32 = 0xFFFFFFFFu;  // beyond what the edit holds
    item->SetSite(site);
    list->SetItemIndex_n32p(0);
    EXPECT_EQ(page->Name_WEB_Edit().text(), "n");
    EXPECT_EQ(page->URL_WEB_Edit().text(), "https://x.org");
    EXPECT_EQ(page->Kernel_WEB_ComboBox().currentIndex(), 1) << "any non-zero kind is the second browser";
    EXPECT_TRUE(page->AutoLogin_WEB_CheckBox().isChecked());
    EXPECT_EQ(page->UserName_WEB_Edit().text(), "u");
    EXPECT_EQ(page->Password_WEB_Edit().text(), "p");
    EXPECT_TRUE(page->TimeUpdate_WEB_CheckBox().isChecked());
    EXPECT_EQ(page->TimeUpdate_WEB_SpinEdit().Value(), TWebSitePage::kMaxUpdateSeconds);
    page->WebsiteListView_OnSelectItem(nullptr, false);
    EXPECT_TRUE(page->Name_WEB_Edit().text().isEmpty());
    EXPECT_TRUE(page->URL_WEB_Edit().text().isEmpty());
    EXPECT_TRUE(page->UserName_WEB_Edit().text().isEmpty());
    EXPECT_TRUE(page->Password_WEB_Edit().text().isEmpty());
    EXPECT_FALSE(page->AutoLogin_WEB_CheckBox().isChecked());
}

TEST_F(WebPage, DoubleClickShowsTheSiteWithItsLogin) {
    auto* plain = list->Add_ViewItem(u"a", u"https://a.org", 0, 730, 140, false);
    auto* login = list->Add_ViewItem(u"b", u"https://b.org/in", 1, 730, 140, false);
    RWebsiteSite site = login->Site();
    site.AutoLogon_b8 = true;
    site.UserName_s16 = u"ann";
    site.Password_s16 = u"pw";
    site.TimedUpdate_b8 = true;
    site.UpdateTime_u32 = 90;
    login->SetSite(site);
    doubleClick(*plain);
    doubleClick(*login);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u"https://a.org");
    EXPECT_EQ(shown[0].browser, 0);
    EXPECT_FALSE(shown[0].timed);
    EXPECT_EQ(shown[0].seconds, kDefaultUpdateTime);
    EXPECT_EQ(shown[1].text, u"https://b.org/in\r\nAutoLogon:ann\r\npw\r\n[https://b.org/in]\r\n");
    EXPECT_EQ(shown[1].browser, 1);
    EXPECT_TRUE(shown[1].timed);
    EXPECT_EQ(shown[1].seconds, 90u);
}

TEST_F(WebPage, FoldKeepsOnlyTheBarThenReachesBelowTheAddButton) {
    auto& bar = page->WEB_SimpleOnOff_Button();
    auto& functions = page->WEB_Functions_Panel();
    const auto& add = page->Add_WEB_Button();
    EXPECT_EQ(functions.height(), add.y() + add.height() + 1);
    bar.click();
    EXPECT_TRUE(bar.Opened_b8p());
    EXPECT_EQ(functions.height(), bar.height() + 1);
    EXPECT_EQ(list->y(), functions.height() + 4) << "the list moves up under the folded editor";
    bar.click();
    EXPECT_FALSE(bar.Opened_b8p());
    EXPECT_EQ(functions.height(), add.y() + add.height() + 1);
}

TEST_F(WebPage, ThePageGivesTheListBackWhenItGoes) {
    page.reset();
    EXPECT_EQ(list->parentWidget(), nullptr);
    list->Add_ViewItem(u"a", u"b", 0, 730, 140, false);  // no page hears of it any more
}

struct AppPage : ::testing::Test {
    AppPage() { testsupport::widgetApp(); }
    testsupport::ScratchTree tree;
    fs::path file = tree.path() / "System" / "TVI" / "Ai.ifm";
    uint64_t nextId = 500;
    Outside outside;
    struct Docked {
        uint64_t id;
        std::u16string program, parameters, alarm;
    };
    std::vector<Docked> docked;
    int changes = 0;
    std::unique_ptr<TAppListView> list = makeList();
    std::unique_ptr<TAppDockPage> page = makePage();

    std::unique_ptr<TAppListView> makeList() {
        auto l = std::make_unique<TAppListView>(nullptr, TAppListView::Links{file, [this] { return nextId++; }, {}, {}});
        l->Load();
        l->OnItemChanged = [this](TAppListView&) { ++changes; };
        return l;
    }
    std::unique_ptr<TAppDockPage> makePage() {
        TAppDockPage::Links links;
        links.confirm = outside.confirm();
        links.sendToQFW = outside.send();
        links.dockInCurrentViewer = [this](uint64_t id, const std::u16string& p, const std::u16string& a,
                                           const std::u16string& alarm) {
            docked.push_back({id, p, a, alarm});
            return true;
        };
        auto p = std::make_unique<TAppDockPage>(std::move(links), *list);
        p->resize(740, 700);
        return p;
    }
    void type(const char16_t* name, const char16_t* exe, const char16_t* param, const char16_t* alarm) {
        page->AppDock_Name_Edit().setText(QString::fromStdU16String(name));
        page->AppDock_EXEFile_Edit().setText(QString::fromStdU16String(exe));
        page->AppDock_StartParam_Edit().setText(QString::fromStdU16String(param));
        page->AppDock_AlarmContent_Edit().setText(QString::fromStdU16String(alarm));
    }
    std::vector<RAppProgram> stored() const {
        return decodeAppFile(platform::readFile(file, 1 << 20).bytes, [] { return uint64_t{1}; });
    }
};

TEST_F(AppPage, AddStoresEmptiesTheEditorAndNotices) {
    type(u"", u"/usr/bin/gimp", u"-n", u"");
    EXPECT_TRUE(page->Add_AppDock_Button_tcClick());
    type(u"paint", u"", u"-x", u"al");
    EXPECT_FALSE(page->Add_AppDock_Button_tcClick()) << "no program: nothing";
    EXPECT_EQ(page->AppDock_Name_Edit().text(), "paint");
    type(u"paint", u"/usr/bin/gimp", u"-x", u"al");
    EXPECT_TRUE(page->Add_AppDock_Button_tcClick());
    const auto programs = stored();
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1], (RAppProgram{501, u"paint", u"/usr/bin/gimp", u"-x", u"al"}));
    for (TEdit* e : {&page->AppDock_Name_Edit(), &page->AppDock_EXEFile_Edit(), &page->AppDock_StartParam_Edit(),
                     &page->AppDock_AlarmContent_Edit()})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(outside.notices, (std::vector<Bytes>{notice(531), notice(531)}));
    EXPECT_EQ(changes, 2);
}

TEST_F(AppPage, ModifyStoresSilently) {
    list->Add_ViewItem(u"a", u"/bin/a", u"", u"", 730, 200, true);
    list->Add_ViewItem(u"b", u"/bin/b", u"", u"", 730, 200, true);
    changes = 0;
    type(u"B", u"/bin/bb", u"-q", u"hot");
    EXPECT_FALSE(page->Modify_AppDock_Button_tcClick()) << "nothing selected";
    list->SetItemIndex_n32p(1);
    EXPECT_EQ(page->AppDock_EXEFile_Edit().text(), "/bin/b") << "selection fills the editor";
    page->AppDock_EXEFile_Edit().clear();
    EXPECT_FALSE(page->Modify_AppDock_Button_tcClick()) << "no program: nothing";
    type(u"B", u"/bin/bb", u"-q", u"hot");
    EXPECT_TRUE(page->Modify_AppDock_Button_tcClick());
    EXPECT_EQ(stored().at(1), (RAppProgram{501, u"B", u"/bin/bb", u"-q", u"hot"})) << "the id stays";
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(outside.notices.empty());
}

TEST_F(AppPage, DeselectionLeavesTheEditor) {
    list->Add_ViewItem(u"a", u"/bin/a", u"p", u"al", 730, 200, false);
    list->SetItemIndex_n32p(0);
    page->App_OnSelectItem(nullptr, false);
    EXPECT_EQ(page->AppDock_Name_Edit().text(), "a");
    EXPECT_EQ(page->AppDock_AlarmContent_Edit().text(), "al");
}

TEST_F(AppPage, DeleteAsksUnlessTagIsNegativeAndDoubleClickDocks) {
    auto* a = list->Add_ViewItem(u"a", u"/bin/a", u"-1", u"x", 730, 200, true);
    list->Add_ViewItem(u"b", u"/bin/b", u"", u"", 730, 200, true);
    doubleClick(*a);
    ASSERT_EQ(docked.size(), 1u);
    EXPECT_EQ(docked[0].id, 500u);
    EXPECT_EQ(docked[0].program, u"/bin/a");
    EXPECT_EQ(docked[0].parameters, u"-1");
    EXPECT_EQ(docked[0].alarm, u"x");
    list->SetItemIndex_n32p(0);
    outside.answer = false;
    EXPECT_FALSE(page->Del_AppDock_Button_tcClick());
    EXPECT_FALSE(page->DelAll_AppDock_Button_tcClick());
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_TRUE(page->Del_AppDock_Button_tcClick(-1));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_TRUE(page->DelAll_AppDock_Button_tcClick(-1));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(outside.questions, (std::vector<int32_t>{1766, 1766}));
    EXPECT_EQ(outside.notices, (std::vector<Bytes>{notice(532), notice(532)}));
}

}  // namespace
