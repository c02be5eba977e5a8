// The panel's cycle-team page over the real team manager, its files and a
// wall whose viewers remember what they were told to show.
#include <gtest/gtest.h>

#include <atomic>

#include "host/core/start/host_paths.h"
#include "host/panel/pages/cycle_team_page.h"
#include "host/viewers/cases/case_show_messages.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/tests/case_wall.h"
#include "platform/text.h"
#include "testsupport/file_size_limit.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using panel::RCycleTeamSources;
using panel::TViewerCycleTeamPage;
using ESource = TViewerCycleTeamPage::ESource;

struct PageRig {
    PageRig() {
        ViewerLinks links;
        links.teamIsCycling = [this](uint64_t v, uint64_t t) { return teams && teams->IsCycling(v, t); };
        links.teamAddViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->AddViewer(v, t);
        };
        links.teamRemoveViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->RemoveViewer(v, t);
        };
        wall = std::make_unique<testing::WallRig>(testing::gridLayout(2, 1), links);
        testing::addRememberedContents(wall->face());
        routeCycleItems(receiver.table(), wall->face());
        depot = QString::fromStdString((wall->dir.path() / "Depot").string()) + QLatin1Char('/');
        std::filesystem::create_directories(wall->dir.path() / "Depot");
        TViewerCycleTeamManager::Settings s;
        s.teamDir = teamDir();
        s.timing = {2ms, 1ms};
        s.runSeconds = [this] { return clock.load(); };
        TViewerCycleTeamManager::Links l;
        l.post = [this](int m, int64_t w, int64_t lp, std::unique_ptr<platform::MessagePayload> p) {
            return platform::postMessage(&receiver, m, w, lp, std::move(p));
        };
        teams = std::make_unique<TViewerCycleTeamManager>(s, l);
        page = std::make_unique<TViewerCycleTeamPage>(pageLinks());
    }
    ~PageRig() {
        page.reset();
        teams.reset();
        wall.reset();
    }
    TViewerCycleTeamPage::Links pageLinks() {
        TViewerCycleTeamPage::Links p;
        p.teams = [this] {
            std::vector<RViewerCycleTeam> out;
            for (size_t k = 0; k < teams->teamCount(); ++k) out.push_back(*teams->Get_Team(static_cast<int32_t>(k)));
            return out;
        };
        p.isCycling = [this](uint64_t id) { return !teams->cyclingViewers(id).empty(); };
        p.addTeam = [this](RViewerCycleTeam t) { return teams->Add_Team(std::move(t)); };
        p.deleteTeam = [this](uint64_t id) { return teams->Delete_Team(id, true); };
        p.stopTeam = [this](uint64_t id) {
            for (TWindowViewer* v : wall->viewers())
                if (v->CycleTeamID_u64p() == id) v->StopPlay(true);
        };
        p.startInActiveViewer = [this](uint64_t id) { active().StartCycle(id); };
        p.createId = [this] { return nextId++; };
        p.ask = [this](int32_t text) {
            asked.push_back(text);
            return answer;
        };
        p.tell = [this](int32_t text) { told.push_back(text); };
        p.depotFolder = [this](int32_t type) { return depot + QString::number(type) + QLatin1Char('/'); };
        p.sources = [this] { return sources; };
        return p;
    }
    std::filesystem::path teamDir() { return hostpaths::cycleTeamDir(wall->dir.path()); }
    TWindowViewer& active() { return *wall->viewers()[1]; }
    std::u16string shown() { return active().PlayContext_prp().Host_pc16; }
    std::u16string depotFile(int type, const QString& name) {
        return (depot + QString::number(type) + QLatin1Char('/') + name).toStdU16String();
    }
    // A new team of the given depot pictures, made in the editor.
    uint64_t buildPictureTeam(const QString& name, const QStringList& files) {
        sources.depotFiles.clear();
        for (const QString& f : files) sources.depotFiles.push_back({1, f});
        page->AddTeam();
        for (int row = 0; row < files.size(); ++row) EXPECT_TRUE(page->DropSource(ESource::Depot, row));
        page->EditorName().setText(name);
        const uint64_t id = nextId;
        EXPECT_TRUE(page->OK());
        return id;
    }

    platform::MessageReceiver receiver{"test"};
    std::unique_ptr<testing::WallRig> wall;
    std::atomic<int64_t> clock{100};
    std::unique_ptr<TViewerCycleTeamManager> teams;
    QString depot;
    RCycleTeamSources sources;
    uint64_t nextId = 1001;
    bool answer = true;
    std::vector<int32_t> asked, told;
    std::unique_ptr<TViewerCycleTeamPage> page;
};

RViewerCycleTeam_ItemInfo expected(uint8_t main, uint16_t sub, std::u16string host, std::u16string name = {}) {
    RViewerCycleTeam_ItemInfo i;
    i.Head_r.PlayKind_r.MainKind_u8 = main;
    i.Head_r.PlayKind_r.SubKind_u16 = sub;
    i.Head_r.PlaySeconds_u32 = 10;
    i.Head_r.Volume_u8 = 50;
    i.Head_r.Sound_b8 = true;
    i.Host_pc16 = std::move(host);
    i.Name_pc16 = std::move(name);
    return i;
}

TEST(CycleTeamPage, EveryKindOfSourceIsStoredByTheKindTable) {
    PageRig rig;
    rig.sources.depotFiles = {{0, "clip.mp4"}, {1, "hall.png"}, {2, "plan.pptx"}, {3, "memo.docx"}, {4, "sums.xlsx"}};
    rig.sources.webSites = {{"News", "https://www.a.com", "1", "1", "45"}, {"Wiki", "https://b.org", "0", "0", "soon"}};
    rig.sources.desktops = {{"Desk 3", "7011"}};
    rig.sources.cameras = {{"Gate", "192.168.1.9", 2, 0xFFFFFFFFFFFFFFF0ULL, 5}};
    rig.page->AddTeam();
    ASSERT_TRUE(rig.page->EditorOpen());
    EXPECT_TRUE(rig.page->Modified());
    EXPECT_EQ(rig.page->SourceList(ESource::Web).ImageIndex(0), 6);
    EXPECT_EQ(rig.page->SourceList(ESource::Web).ImageIndex(1), 8);
    EXPECT_EQ(rig.page->SourceList(ESource::Camera).SubItems(0), QStringList{"192.168.1.9 [2]"});
    for (int row = 0; row < 5; ++row) ASSERT_TRUE(rig.page->DropSource(ESource::Depot, row));
    ASSERT_TRUE(rig.page->DropSource(ESource::Web, 0));
    ASSERT_TRUE(rig.page->DropSource(ESource::Web, 1));
    ASSERT_TRUE(rig.page->DropSource(ESource::Desktop, 0));
    rig.page->ShowSource(ESource::Camera);
    rig.page->SourceList(ESource::Camera).SetItemIndex(0);
    ASSERT_TRUE(rig.page->DragSignClick());
    EXPECT_FALSE(rig.page->DropSource(ESource::Camera, 1));
    EXPECT_FALSE(rig.page->DropSource(ESource::Depot, -1));
    panel::TViewerCycleListView& entries = rig.page->EditorItems();
    ASSERT_EQ(entries.ItemCount_n32p(), 9);
    EXPECT_EQ(entries.Get_ViewItem(0)->size(), QSize(entries.width() - 20, 158));
    EXPECT_TRUE(entries.Get_ViewItem(0)->CanSound_b8p());
    EXPECT_FALSE(entries.Get_ViewItem(1)->CanSound_b8p());
    rig.page->EditorName().setText("All kinds");
    ASSERT_TRUE(rig.page->OK());
    EXPECT_FALSE(rig.page->EditorOpen());

    const auto team = rig.teams->Get_TeamByID(1001);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamName_pc16, u"All kinds");
    std::vector<RViewerCycleTeam_ItemInfo> want = {
        expected(0, 0, rig.depotFile(0, "clip.mp4")),   expected(1, 0, rig.depotFile(1, "hall.png")),
        expected(3, 0, rig.depotFile(2, "plan.pptx")),  expected(3, 1, rig.depotFile(3, "memo.docx")),
        expected(3, 2, rig.depotFile(4, "sums.xlsx")),  expected(2, 1, u"https://www.a.com", u"News"),
        expected(2, 0, u"https://b.org", u"Wiki"),      expected(4, 30004, u"7011"),
        expected(6, 5, u"18446744073709551600"),
    };
    want[5].Head_r.BakBool_b8 = true;
    want[5].Head_r.BakValue_u16 = 45;
    want[6].Head_r.BakValue_u16 = 30;  // not a number
    want[8].Head_r.Port_u16 = 2;
    ASSERT_EQ(team->Items_t.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(team->Items_t[k], want[k]) << "item " << k;
    EXPECT_EQ(rig.page->Teams().Caption(0), QStringLiteral("All kinds"));
    EXPECT_EQ(rig.page->Teams().SubItems(0), QStringList{"1001"});
    EXPECT_EQ(rig.page->Teams().ItemIndex(), 0);
    EXPECT_EQ(rig.page->Items().ItemCount_n32p(), 9);
    EXPECT_FALSE(rig.page->Items().Get_ViewItem(0)->CanModify_b8p());
}

TEST(CycleTeamPage, OKWithoutNameOrItemsChangesNothingAndCancelKeepsNothing) {
    PageRig rig;
    rig.sources.depotFiles = {{1, "a.png"}};
    rig.page->AddTeam();
    EXPECT_FALSE(rig.page->OK()) << "no name, no items";
    rig.page->EditorName().setText("Named");
    EXPECT_FALSE(rig.page->OK()) << "no items";
    rig.page->EditorName().clear();
    ASSERT_TRUE(rig.page->DropSource(ESource::Depot, 0));
    EXPECT_FALSE(rig.page->OK()) << "no name";
    EXPECT_TRUE(rig.page->EditorOpen());
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    rig.page->EditorName().setText("Named");
    rig.page->Cancel();
    EXPECT_FALSE(rig.page->EditorOpen());
    EXPECT_EQ(rig.page->EditorItems().ItemCount_n32p(), 0);
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    EXPECT_EQ(rig.page->Teams().Count(), 0);
}

TEST(CycleTeamPage, EditingKeepsTheIdAndTheRowsPlace) {
    PageRig rig;
    const uint64_t first = rig.buildPictureTeam("First", {"a.png"});
    rig.buildPictureTeam("Second", {"b.png"});
    rig.page->SelectTeam(0);
    ASSERT_TRUE(rig.page->ModifyTeam());
    ASSERT_EQ(rig.page->EditorItems().ItemCount_n32p(), 1);
    EXPECT_TRUE(rig.page->EditorItems().Get_ViewItem(0)->CanModify_b8p());
    EXPECT_EQ(rig.page->EditorName().text(), QStringLiteral("First"));
    rig.page->EditorItems().Get_ViewItem(0)->SetPlayTime_u32p(25);
    rig.page->EditorName().setText("First B");
    ASSERT_TRUE(rig.page->OK());
    EXPECT_EQ(rig.teams->teamCount(), 2u);
    const auto team = rig.teams->Get_TeamByID(first);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamName_pc16, u"First B");
    ASSERT_EQ(team->Items_t.size(), 1u);
    EXPECT_EQ(team->Items_t[0].Host_pc16, rig.depotFile(1, "a.png"));
    EXPECT_EQ(team->Items_t[0].Head_r.PlaySeconds_u32, 25u);
    EXPECT_EQ(loadCycleTeam(rig.teamDir(), first, platform::Log("test")), team);
    EXPECT_EQ(rig.page->Teams().Caption(0), QStringLiteral("First B"));
    EXPECT_EQ(rig.page->Teams().SubItems(0), QStringList{QString::number(first)});
}

TEST(CycleTeamPage, AFailedSaveKeepsTheOldTeamInFileAndRow) {
    PageRig rig;
    const uint64_t id = rig.buildPictureTeam("Old", {"a.png"});
    const auto old = rig.teams->Get_TeamByID(id);
    ASSERT_TRUE(old);
    rig.page->SelectTeam(0);
    ASSERT_TRUE(rig.page->ModifyTeam());
    rig.page->EditorName().setText(QString(20000, QLatin1Char('n')));
    {
        testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(rig.page->OK());
    }
    EXPECT_EQ(rig.teams->Get_TeamByID(id), old);
    EXPECT_EQ(loadCycleTeam(rig.teamDir(), id, platform::Log("test")), old);
    ASSERT_EQ(rig.page->Teams().Count(), 1);
    EXPECT_EQ(rig.page->Teams().Caption(0), QStringLiteral("Old"));
}

TEST(CycleTeamPage, ACyclingTeamResistsModifyAndDeleteAndStopsOnStop) {
    PageRig rig;
    const uint64_t id = rig.buildPictureTeam("Hall", {"a.png"});
    rig.page->SelectTeam(0);
    ASSERT_TRUE(rig.page->TeamDoubleClick());
    EXPECT_TRUE(rig.active().Cycling_b8p());
    EXPECT_EQ(rig.page->Teams().ImageIndex(0), TViewerCycleTeamPage::kCyclingImage);
    EXPECT_FALSE(rig.page->ModifyTeam());
    EXPECT_FALSE(rig.page->EditorOpen());
    EXPECT_FALSE(rig.page->DeleteTeam());
    EXPECT_EQ(rig.told, (std::vector<int32_t>{1761, 1759}));
    EXPECT_TRUE(rig.asked.empty());
    EXPECT_TRUE(rig.teams->Get_TeamByID(id));

    ASSERT_TRUE(rig.page->StopTeam());
    EXPECT_FALSE(rig.active().Cycling_b8p());
    EXPECT_EQ(rig.page->Teams().ImageIndex(0), -1);
    rig.answer = false;
    EXPECT_FALSE(rig.page->DeleteTeam());
    EXPECT_TRUE(rig.teams->Get_TeamByID(id));
    rig.answer = true;
    EXPECT_TRUE(rig.page->DeleteTeam());
    EXPECT_EQ(rig.asked, (std::vector<int32_t>{1760, 1760}));
    EXPECT_FALSE(rig.teams->Get_TeamByID(id));
    EXPECT_FALSE(std::filesystem::exists(cycleTeamFile(rig.teamDir(), id)));
    EXPECT_EQ(rig.page->Teams().Count(), 0);
}

TEST(CycleTeamPage, IdsZeroAndAllOnesAreLeftAlone) {
    PageRig rig;
    ASSERT_TRUE(rig.teams->Add_Team({0, 0, u"Zero", {expected(1, 0, u"/z.png")}}));
    ASSERT_TRUE(rig.teams->Add_Team({~0ULL, 0, u"All", {expected(1, 0, u"/o.png")}}));
    rig.page->RefreshTeams();
    EXPECT_EQ(rig.page->Teams().Count(), 0);
    rig.nextId = 0;
    rig.sources.depotFiles = {{1, "a.png"}};
    rig.page->AddTeam();
    ASSERT_TRUE(rig.page->DropSource(ESource::Depot, 0));
    rig.page->EditorName().setText("New");
    EXPECT_FALSE(rig.page->OK());
    EXPECT_EQ(rig.teams->teamCount(), 2u);
}

TEST(CycleTeamPage, ABuiltTeamDoubleClickedPlaysItsItemsInOrder) {
    PageRig rig;
    std::filesystem::create_directories(rig.wall->dir.path() / "Depot" / "1");
    for (const char* f : {"a.png", "b.png", "c.png"}) testing::scratchFile(rig.wall->dir, std::string("Depot/1/") + f);
    const uint64_t id = rig.buildPictureTeam("Lobby", {"a.png", "b.png", "c.png"});
    rig.page->SelectTeam(rig.page->Teams().FindBySubItem(0, QString::number(id)));
    ASSERT_TRUE(rig.page->TeamDoubleClick());
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "a.png"); }, 5s));
    rig.clock = 110;
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "b.png"); }, 5s));
    rig.clock = 120;
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "c.png"); }, 5s));
}

}  // namespace
}  // namespace viewers
