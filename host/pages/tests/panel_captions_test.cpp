// Every page of the operator panel and the camera set-up form, in each
// language of the staged library, offscreen: no visible caption is empty and
// none is drawn too close to the colour behind it.
#include <gtest/gtest.h>

#include <memory>

#include "common/config/language_manager.h"
#include "host/contents/video_device_manager.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/pages/camera_setup_form.h"
#include "host/pages/depot_page.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/pages/app_dock_page.h"
#include "host/panel/pages/cases_page.h"
#include "host/panel/pages/clock_weather_page.h"
#include "host/panel/pages/cycle_team_page.h"
#include "host/panel/pages/desktops_page.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/pages/scroll_title_page.h"
#include "host/panel/pages/system_page.h"
#include "host/panel/pages/web_site_page.h"
#include "host/panel/pages/window_page.h"
#include "host/panel/tests/caption_walk.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

constexpr int32_t kPageColor = 0xD6CAB4;  // the panel's page face
constexpr int kPageWidth = 756;

// Starts each entry with a line break, so the list stands below the message it is streamed into;
// no entries give an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

// Runs each page test once per language ID. The members depend on their order: language_ reads
// from tree_, so tree_ comes first, and slot_ comes last so that it is destroyed before both.
class PanelCaptions : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        language_.SetCurrentLanguageID_u32p(GetParam());
        // Reading the ID back stops the case if the staged library did not take the language;
        // otherwise the walk could pass in a different one.
        ASSERT_EQ(language_.GetCurrentLanguageID_u32p(), GetParam()) << "in the staged library";
        slot_.SetColor(kPageColor);
        slot_.resize(kPageWidth, 900);
        slot_.show();
    }
    // The lookup happens when a caption is asked for, in the language current at that time. The
    // function captures the fixture, so it must not be called after the fixture is gone.
    panel::TCaptionTable::Text text() const {
        return [this](int32_t item) { return panel::languageText(&language_, item); };
    }
    // The page in a slot of the panel's colour, as the panel shows it.
    template <class Page>
    Page& mount(std::unique_ptr<Page>& page) {
        // The slot becomes the page's Qt parent while the caller's unique_ptr still owns the page.
        // This works because the pointer is a local of the test body: it deletes the page first,
        // and the page then takes itself off the slot's list of children. The show has to follow,
        // since changing the parent hides a widget.
        page->setParent(&slot_);
        page->setGeometry(0, 0, kPageWidth, 880);
        page->show();
        return *page;
    }
    // least: the captions the page shows at the least, so a walk that finds
    // nothing cannot pass.
    void expectReadable(QWidget& top, size_t least) {
        size_t walked = 0;
        const auto faults = paneltest::unreadableCaptions(top, &walked);
        EXPECT_TRUE(faults.empty()) << faults.size() << " in language " << GetParam() << ":" << joined(faults);
        EXPECT_GE(walked, least);
    }

    testsupport::ScratchTree tree_;
    TLanguageManager language_{tree_.path()};
    panel::TPanel slot_;
};

TEST_P(PanelCaptions, WindowPage) {
    panel::TWindowPage::Links l;
    l.text = text();
    l.hasCurrentViewer = [] { return true; };
    l.activeSound = [] { return panel::TWindowPage::ESound::Playing; };
    auto page = std::make_unique<panel::TWindowPage>(std::move(l));
    // Refreshed after the links report a current viewer with its sound playing, and before the
    // walk, so the captions are judged in that state.
    page->RefreshCurrentWindow();
    expectReadable(mount(page), 30);
}

TEST_P(PanelCaptions, WebSitesPage) {
    panel::TWebsiteListView list(nullptr, {tree_.path() / "System/HS/ti.ifm", nullptr, {}, {}});
    panel::TWebSitePage::Links l;
    l.text = text();
    auto page = std::make_unique<panel::TWebSitePage>(std::move(l), list);
    expectReadable(mount(page), 11);
    // The page was given the list by reference, so it goes while the list is still alive.
    page.reset();
}

TEST_P(PanelCaptions, ApplicationsPage) {
    uint64_t id = 1;
    // The list draws its IDs from the local counter, 1 first and then upward. The lambda holds the
    // counter by reference, so the counter is declared ahead of the list.
    panel::TAppListView list(nullptr, {tree_.path() / "System/TVI/Ai.ifm", [&] { return id++; }, {}, {}});
    panel::TAppDockPage::Links l;
    l.text = text();
    auto page = std::make_unique<panel::TAppDockPage>(std::move(l), list);
    expectReadable(mount(page), 8);
    page.reset();
}

TEST_P(PanelCaptions, DesktopsPage) {
    panel::TDesktopsPage::Links l;
    l.text = text();
    auto page = std::make_unique<panel::TDesktopsPage>(std::move(l));
    expectReadable(mount(page), 5);
}

TEST_P(PanelCaptions, SystemPage) {
    panel::TSystemPage::Links l;
    l.text = text();
    auto page = std::make_unique<panel::TSystemPage>(std::move(l));
    expectReadable(mount(page), 17);
}

TEST_P(PanelCaptions, ClockAndWeatherPage) {
    panel::TClockWeatherPage::Links l;
    l.text = text();
    l.cities = {u"深圳"};
    auto page = std::make_unique<panel::TClockWeatherPage>(std::move(l));
    expectReadable(mount(page), 9);
}

TEST_P(PanelCaptions, CameraSetUpForm) {
    contents::TVideoDeviceManager devices(
        {tree_.path(), tree_.path() / "System", tree_.path() / "keys" / "k.key", false}, {});
    // The form is walked as a window of its own and is not mounted in the slot. It takes the
    // language manager itself where the pages above take a text function. The devices are declared
    // before it and so outlive it.
    pages::TVideoDeviceSetForm form(devices, [](int, int64_t, int64_t) {}, nullptr, &language_);
    form.show();
    expectReadable(form, 17);
}

TEST_P(PanelCaptions, TitlesPage) {
    auto page = std::make_unique<panel::TScrollTitlePage>(panel::TScrollTitlePage::Links{}, &language_);
    expectReadable(mount(page), 15);
}

TEST_P(PanelCaptions, CasesPage) {
    auto* list = new panel::TPreviewCaseListView(nullptr, {});  // the page takes it
    auto page = std::make_unique<panel::TCasesPage>(panel::TCasesPage::Links{}, *list, &language_);
    expectReadable(mount(page), 4);
}

TEST_P(PanelCaptions, DepotPage) {
    TMaterialDepotManager depot(TMaterialDepotManager::Settings{tree_.path()});
    auto page = std::make_unique<pages::TMaterialDepotPage>(depot, &language_);
    expectReadable(mount(page), 1);
}

// The cycle-team page with a team selected, then its editor opened on that
// team with a source of every kind.
std::unique_ptr<panel::TViewerCycleTeamPage> cycleTeamPage(const TLanguageManager& language) {
    viewers::RViewerCycleTeam team;
    team.TeamID_u64 = 5;
    team.TeamName_pc16 = u"Lobby";
    viewers::RViewerCycleTeam_ItemInfo item;
    item.Head_r.PlayKind_r.MainKind_u8 = 1;
    item.Head_r.PlaySeconds_u32 = 10;
    item.Host_pc16 = u"/depot/Picture/slide.png";
    item.Name_pc16 = u"slide.png";
    // The same picture item twice, so the team has more than one entry to cycle through.
    team.Items_t = {item, item};
    panel::TViewerCycleTeamPage::Links l;
    // Captures the team by value: the page keeps being used after this function has returned and
    // its locals are gone.
    l.teams = [team] { return std::vector<viewers::RViewerCycleTeam>{team}; };
    l.isCycling = [](uint64_t) { return false; };
    // Differs from the existing team's ID, 5, so a newly created team would not collide with it.
    l.createId = [] { return uint64_t{6}; };
    l.depotFolder = [](int32_t) { return QStringLiteral("/depot/Picture/"); };
    // One entry for each of the four source tabs that CycleTeamEditor opens, so that none of them
    // is walked with an empty list.
    l.sources = [] {
        panel::RCycleTeamSources s;
        s.depotFiles = {{1, QStringLiteral("slide.png")}};
        s.desktops = {{QStringLiteral("Desk"), QStringLiteral("1")}};
        s.webSites = {{QStringLiteral("Site"), QStringLiteral("http://127.0.0.1/"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0")}};
        s.cameras = {{QStringLiteral("Cam"), QStringLiteral("127.0.0.1"), 1, 9, 0}};
        return s;
    };
    auto p = std::make_unique<panel::TViewerCycleTeamPage>(std::move(l), nullptr, &language);
    // The refresh comes before the selection, because row 0 exists only once the teams have been
    // read.
    p->RefreshTeams();
    p->SelectTeam(0);
    return p;
}

TEST_P(PanelCaptions, CycleTeamPage) {
    auto p = cycleTeamPage(language_);
    expectReadable(mount(p), 8);
}

TEST_P(PanelCaptions, CycleTeamEditor) {
    auto p = cycleTeamPage(language_);
    mount(p);
    p->ModifyButton().click();
    // Stops here if the click did not open the editor, since the loop below would then be walking
    // something that is not on show.
    ASSERT_TRUE(p->EditorOpen());
    for (auto source : {panel::TViewerCycleTeamPage::ESource::Depot, panel::TViewerCycleTeamPage::ESource::Desktop,
                        panel::TViewerCycleTeamPage::ESource::Web, panel::TViewerCycleTeamPage::ESource::Camera}) {
        p->SourceTab(source).click();
        // Adds the tab's number to a failure message, which otherwise names just the language.
        SCOPED_TRACE(static_cast<int>(source));
        expectReadable(p->Editor(), 13);  // it covers the page
    }
}

// The frame: bars, page title and the shown page.
TEST_P(PanelCaptions, PanelFrame) {
    panel::TFunctionManagerForm::Links l;
    l.language = &language_;
    l.maxBounds = [] { return common::TRect{0, 0, 1920, 1080}; };
    l.clockWeather = panel::TClockWeatherPage::Links{};
    l.system = panel::TSystemPage::Links{};
    panel::TFunctionManagerForm form(std::move(l));
    form.show();
    expectReadable(form, 10);
    form.ClickBar(panel::EPanelBar::SystemManager);
    // The minimum rises from 10 to 30 because the captions of the page now shown count together
    // with those of the frame.
    expectReadable(form, 30);
}

// The name function calls every ID other than 1033 "Chinese". A third language needs a name of its
// own here, as test names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Languages, PanelCaptions, ::testing::Values(1033u, 2052u),
                         [](const auto& info) { return info.param == 1033u ? "English" : "Chinese"; });

// The walk itself: it finds an empty caption and white on white.
TEST(CaptionWalk, FindsAnEmptyCaptionAndTextTheColourOfItsFace) {
    testsupport::widgetApp();
    panel::TPanel top;
    top.SetColor(kPageColor);
    top.resize(400, 200);
    // Left without a text: this is the first expected fault. The buttons are children of the
    // panel, which deletes them.
    auto* empty = new panel::TButton(&top);
    empty->setGeometry(0, 0, 120, 32);
    auto* blank = new panel::TButton(&top);
    blank->setGeometry(0, 40, 120, 32);
    blank->setText("white");
    // With owner drawing on, the button's face is painted in the colour set on the next line. The
    // text colour is left as the button has it, and the walk must report it as too close to white.
    blank->SetOwnerDraw_b8p(true);
    blank->Color_Normal_n32p = 0xFFFFFF;
    // The control case: a button with a text and its usual colours must add no fault, so the count
    // stays at two.
    auto* fine = new panel::TButton(&top);
    fine->setGeometry(0, 80, 120, 32);
    fine->setText("fine");
    top.show();
    const auto faults = paneltest::unreadableCaptions(top);
    // The count has to be asserted before the two entries are indexed. They are expected in the
    // order in which the buttons were made.
    ASSERT_EQ(faults.size(), 2u) << joined(faults);
    EXPECT_NE(faults[0].find("no caption"), std::string::npos);
    EXPECT_NE(faults[1].find("unreadable"), std::string::npos);
}

}  // namespace
