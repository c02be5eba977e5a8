// The team rows, their items and the team editor over a console logged in at
// the fake control server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include "console/controls/skin.h"
#include "host/panel/kit/drag_start.h"
#include "console/multi/cases/cycle_team_form.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/cases/tests/cases_rig.h"
#include "host/panel/pages/viewer_cycle_item.h"
#include "host/panel/pages/viewer_cycle_list_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

namespace console {
namespace {

using cases_test::readSent;
using Bytes = std::vector<uint8_t>;

using cases_test::teamListMessage;

// One item of each kind the items list tells apart: main kind 0 is a depot file, 2 a web page, 4 a
// shared desktop and 6 a camera, whose device id is in the host text and whose channel is in the
// port. The 15 seconds differ from the editor's default of 10, so a play time that got lost on the
// way would show.
viewers::RViewerCycleTeam mixedTeam(uint64_t id) {
    auto t = cases_test::team(id, u"Mixed", 0);
    auto add = [&t](uint8_t main, uint16_t sub, std::u16string host, std::u16string name = {}, uint16_t port = 0) {
        viewers::RViewerCycleTeam_ItemInfo i;
        i.Head_r.PlayKind_r.MainKind_u8 = main;
        i.Head_r.PlayKind_r.SubKind_u16 = sub;
        i.Head_r.PlaySeconds_u32 = 15;
        i.Head_r.Port_u16 = port;
        i.Host_pc16 = std::move(host);
        i.Name_pc16 = std::move(name);
        t.Items_t.push_back(std::move(i));
    };
    add(0, 0, u"C:\\Wall\\Depot\\Video\\clip.mp4");
    add(2, 1, u"http://site", u"Site");
    add(4, 30004, u"S-1", u"Desk");
    add(6, 3, u"987654321", {}, 2);
    return t;
}

// The third id is 2^64 - 2. It would read -2 if the row formatted it as a signed number, and it is
// the largest id below the all ones value that the rows refuse to send.
TEST(TeamRows, PushedTeamsBecomeRowsReusedAndTrimmed) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& teams = rig.area->Teams();
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(11, u"A", 1), cases_test::team(22, u"B", 2),
                                          cases_test::team(18446744073709551614ull, u"C", 1)},
                                         3)));
    ASSERT_EQ(teams.TeamCount(), 3);
    QTreeWidgetItem* first = teams.Teams().topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("A"));
    EXPECT_EQ(teams.Teams().topLevelItem(2)->text(1), QStringLiteral("18446744073709551614"));
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(33, u"D", 1)}, 1)));
    ASSERT_EQ(teams.TeamCount(), 1);
    // The same item pointer is expected, not just an equal text: a new list rewrites the rows in
    // place and removes only the surplus ones, here two of three.
    EXPECT_EQ(teams.Teams().topLevelItem(0), first) << "row 0 is reused";
    EXPECT_EQ(first->text(1), QStringLiteral("33"));
    ASSERT_TRUE(rig.push(teamListMessage({}, 0)));
    EXPECT_EQ(teams.TeamCount(), 0);
}

// The text of an item depends on its kind: a depot file shows only its name, a web page its name
// and address on two lines, and desktops and cameras are looked up in the lists the console has
// now.
TEST(TeamRows, ASelectionFillsTheItemsListByKind) {
    cases_test::CasesRig rig;
    rig.sharers = {{u"S-1", u"Front desk", u"10.0.0.5"}};
    rig.cameras = {{987654321, 3, 2, 0, u"10.0.0.9", u"Gate"}};
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(teamListMessage({mixedTeam(5)}, 1)));
    auto& teams = rig.area->Teams();
    teams.SelectRow(0);
    auto& items = teams.Items();
    ASSERT_EQ(items.ItemCount_n32p(), 4);
    EXPECT_EQ(items.Get_ViewItem(0)->ItemKind_u8p(), 0);
    EXPECT_EQ(items.Get_ViewItem(0)->Content_s16p(), QStringLiteral("clip.mp4"));
    EXPECT_FALSE(items.Get_ViewItem(0)->CanModify_b8p());
    EXPECT_EQ(items.Get_ViewItem(1)->Content_s16p(), QStringLiteral("Site\r\nhttp://site"));
    // The name comes from the listed sharer S-1, not from the name Desk stored in the team.
    EXPECT_EQ(items.Get_ViewItem(2)->Content_s16p(), QStringLiteral("Front desk"));
    // The list numbers its kinds differently from the team data: main kind 6 is shown as item kind
    // 7.
    EXPECT_EQ(items.Get_ViewItem(3)->ItemKind_u8p(), 7);
    EXPECT_EQ(items.Get_ViewItem(3)->Content_s16p(), QStringLiteral("Gate\r\n10.0.0.9 [2]"));
    teams.SelectRow(-1);
    EXPECT_EQ(items.ItemCount_n32p(), 0);
}

// Eight of the calls below are attempts and only three may send: the delete and the stop of row 1,
// and the delete of all teams. The others have no selected row or an id that is refused.
TEST(TeamRows, DeleteDeleteAllAndStopReadTheIdFromTheRow) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(11, u"A", 1), cases_test::team(22, u"B", 1)}, 2)));
    rig.sent();
    auto& a = *rig.area;
    a.DeleteTeam(false);  // nothing selected
    a.StopTeamCycle();
    a.Teams().SelectRow(1);
    a.DeleteTeam(false);
    a.StopTeamCycle();
    a.DeleteTeam(true);
    // A row whose id text reads 0 or all ones sends nothing.
    a.Teams().Teams().topLevelItem(1)->setText(1, QStringLiteral("0"));
    a.DeleteTeam(false);
    a.StopTeamCycle();
    a.Teams().Teams().topLevelItem(1)->setText(1, QStringLiteral("18446744073709551615"));
    a.DeleteTeam(false);
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 3u);
    // A delete is the 32 byte prefix and the team id. A stop is 8 bytes longer and has the id at
    // 40, which is why it is read apart from readSent().
    EXPECT_EQ(sent[0].size(), 40u);
    EXPECT_EQ(readSent(sent[0]).subType, kTeamDelete);
    EXPECT_EQ(readSent(sent[0]).at32, 22u);
    EXPECT_EQ(sent[1].size(), 48u);
    EXPECT_EQ(readSent(sent[1]).subType, kTeamStopCycle);
    common::ByteReader stop{std::span(sent[1]).subspan(40)};
    EXPECT_EQ(stop.u64(), 22u);
    EXPECT_EQ(readSent(sent[2]).at32, kAllTeams);
}

// Marks come from the teams that the viewers cycle, matched by id. ModifyTeam() checks the
// selected row's team, so the refusal for 22 does not stop 11 from being edited.
TEST(TeamRows, ACyclingTeamIsMarkedAndModifyRefusesIt) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(11, u"A", 1), cases_test::team(22, u"B", 1)}, 2)));
    auto& teams = rig.area->Teams();
    rig.cycling = {22};
    teams.RefreshCycleMarks();
    EXPECT_TRUE(teams.Teams().topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(teams.Teams().topLevelItem(1)->icon(0).isNull());
    teams.SelectRow(1);
    rig.area->ModifyTeam();
    EXPECT_EQ(rig.formsOpened, 0);
    teams.SelectRow(0);
    rig.onForm = [](TViewerCycleTeamForm& f) { EXPECT_EQ(f.NameEdit().text(), QStringLiteral("A")); };
    rig.area->ModifyTeam();
    EXPECT_EQ(rig.formsOpened, 1);
}

TEST(TeamRows, AMarkThatComesOrGoesIsToldOnceAndADeletedTeamsMarkGoes) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(11, u"A", 1), cases_test::team(22, u"B", 1)}, 2)));
    auto& teams = rig.area->Teams();
    std::vector<std::pair<uint64_t, bool>> told;
    teams.OnCycleMarkChanged = [&](uint64_t id, bool cycling) { told.emplace_back(id, cycling); };
    // The callback tells changes, not states: neither the double entry nor the second refresh may
    // add a call, so one entry for 22 is expected.
    rig.cycling = {22, 22};  // two viewers cycle the same team
    teams.RefreshCycleMarks();
    teams.RefreshCycleMarks();
    EXPECT_EQ(told, (std::vector<std::pair<uint64_t, bool>>{{22, true}}));
    told.clear();
    rig.cycling = {11};
    teams.RefreshCycleMarks();
    // Marks that go are told before marks that come, so a listener that follows the calls never
    // has both teams marked in this change.
    EXPECT_EQ(told, (std::vector<std::pair<uint64_t, bool>>{{22, false}, {11, true}}));
    told.clear();
    // No refresh is needed here: team 11 is missing from the pushed list, and that alone drops its
    // mark and tells so, although a viewer is still listed as cycling it.
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(22, u"B", 1)}, 1)));
    EXPECT_EQ(told, (std::vector<std::pair<uint64_t, bool>>{{11, false}}));
}

// The team the editor sent, decoded from the bytes after the 32-byte prefix.
std::optional<viewers::RViewerCycleTeam> sentTeam(const Bytes& m, uint16_t subType, uint64_t loginId) {
    const auto h = RMessageHead_Head::read(m);
    if (!h || h->SubType_e16 != subType || h->Head_r.Size_u32 != m.size() || m.size() <= 32) return std::nullopt;
    common::ByteReader r{std::span(m).subspan(24, 8)};
    if (r.u64() != loginId) return std::nullopt;
    return viewers::Decode_TeamData(std::span(m).subspan(32));
}

// The form is filled by both ways of adding: AddSelected() takes the current row of the open tab,
// and AddRow() names the tab and the row, so desktops and cameras need no tab change. The items
// must come out in the order they were added.
TEST(TeamEditor, ANewTeamGoesAs523WithANewIdAndTheTablesItems) {
    cases_test::CasesRig rig;
    // The first site leaves its settings at their defaults and the second sets them, so the sent
    // items show both: sub kind 0, no refresh flag and 30 for the first, and 1, true and 45 for
    // the second.
    rig.websites = {{u"Site", u"http://a"}, {u"Other", u"http://b", 1, false, {}, {}, true, 45}};
    rig.sharers = {{u"S-1", u"Front desk", u"10.0.0.5"}};
    rig.cameras = {{123456789012ull, 3, 4, 0, u"10.0.0.9", u"Yard"}};
    ASSERT_TRUE(rig.login());
    rig.sent();
    rig.onForm = [](TViewerCycleTeamForm& f) {
        EXPECT_EQ(f.SelectedTab(), TViewerCycleTeamForm::Depot);
        EXPECT_TRUE(f.SourceList(TViewerCycleTeamForm::Depot).isEnabled());
        // Only the open tab's source list is enabled, so the web tab is selected before its row is
        // added with AddSelected().
        EXPECT_FALSE(f.SourceList(TViewerCycleTeamForm::Web).isEnabled());
        EXPECT_FALSE(skinPicture(QStringLiteral("CycleTeam_FunctionBar_Botton_3")).isNull());
        auto& depot = f.SourceList(TViewerCycleTeamForm::Depot);
        depot.setCurrentItem(depot.topLevelItem(0)->child(0));  // the video
        ASSERT_TRUE(f.AddSelected());
        f.SelectTab(TViewerCycleTeamForm::Web);
        f.SourceList(TViewerCycleTeamForm::Web).setCurrentItem(f.SourceList(TViewerCycleTeamForm::Web).topLevelItem(0));
        ASSERT_TRUE(f.AddSelected());
        ASSERT_TRUE(f.AddRow(TViewerCycleTeamForm::Web, 1));
        ASSERT_TRUE(f.AddRow(TViewerCycleTeamForm::Desktops, 0));
        ASSERT_TRUE(f.AddRow(TViewerCycleTeamForm::Cameras, 0));
        f.NameEdit().setText(QStringLiteral("Night"));
        EXPECT_TRUE(f.Confirm());
    };
    rig.area->AddTeam();
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto team = sentTeam(sent[0], kTeamNew, rig.mirror.host->LoginID_u64);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamID_u64, 0x5001u);
    EXPECT_EQ(team->TeamName_pc16, u"Night");
    ASSERT_EQ(team->Items_t.size(), 5u);
    const auto& v = team->Items_t[0];
    EXPECT_EQ(v.Head_r.PlayKind_r.MainKind_u8, 0);
    EXPECT_EQ(v.Host_pc16, u"C:\\Wall\\Depot\\Video\\file0.dat");
    EXPECT_EQ(v.Head_r.PlaySeconds_u32, 10u);
    EXPECT_TRUE(v.Head_r.Sound_b8);
    const auto& w = team->Items_t[1];
    EXPECT_EQ(w.Head_r.PlayKind_r.MainKind_u8, 2);
    EXPECT_EQ(w.Host_pc16, u"http://a");
    EXPECT_EQ(w.Name_pc16, u"Site");
    EXPECT_EQ(w.Head_r.BakValue_u16, 30);
    EXPECT_EQ(w.Head_r.PlayKind_r.SubKind_u16, 0) << "Edge";
    EXPECT_FALSE(w.Head_r.BakBool_b8);
    const auto& other = team->Items_t[2];
    EXPECT_EQ(other.Head_r.PlayKind_r.SubKind_u16, 1);
    EXPECT_TRUE(other.Head_r.BakBool_b8);
    EXPECT_EQ(other.Head_r.BakValue_u16, 45);
    const auto& d = team->Items_t[3];
    // A desktop goes out as main kind 4 with sub kind 30004, and the sharer's id stands where
    // other kinds have a path or an address.
    EXPECT_EQ(std::tie(d.Head_r.PlayKind_r.MainKind_u8, d.Head_r.PlayKind_r.SubKind_u16),
              std::make_tuple(uint8_t(4), uint16_t(30004)));
    EXPECT_EQ(d.Host_pc16, u"S-1");
    EXPECT_EQ(d.Name_pc16, u"Front desk");
    const auto& c = team->Items_t[4];
    // The sub kind is the camera's second field and the port is its channel, 4 here.
    EXPECT_EQ(std::tie(c.Head_r.PlayKind_r.MainKind_u8, c.Head_r.PlayKind_r.SubKind_u16, c.Head_r.Port_u16),
              std::make_tuple(uint8_t(6), uint16_t(3), uint16_t(4)));
    EXPECT_EQ(c.Host_pc16, u"123456789012");
    // A camera carries no name. It is found again by device and channel when the team is shown, so
    // a renamed camera appears under its new name.
    EXPECT_TRUE(c.Name_pc16.empty());
}

TEST(TeamEditor, AnEditedTeamGoesAs524WithItsOwnIdAndRebindsItsCamera) {
    cases_test::CasesRig rig;
    // Both cameras share device and address and differ only in the channel. A lookup by device
    // alone would take the first and show Other instead of Gate.
    rig.cameras = {{987654321, 3, 1, 0, u"10.0.0.9", u"Other"}, {987654321, 3, 2, 0, u"10.0.0.9", u"Gate"}};
    ASSERT_TRUE(rig.login());
    auto team77 = mixedTeam(0x77);
    auto unlisted = team77.Items_t[3];
    unlisted.Head_r.Port_u16 = 9;  // the device has no channel 9
    team77.Items_t.push_back(unlisted);
    ASSERT_TRUE(rig.push(teamListMessage({team77}, 1)));
    rig.area->Teams().SelectRow(0);
    // Drops what was sent so far, so that the edited team is the only message counted below.
    rig.sent();
    rig.onForm = [](TViewerCycleTeamForm& f) {
        ASSERT_EQ(f.EntryCount(), 5);
        EXPECT_FALSE(f.Entry(4).Camera);
        EXPECT_TRUE(f.Entry(4).Content_s16.empty()) << "shown without content";
        ASSERT_TRUE(f.Entry(3).Camera);
        EXPECT_EQ(f.Entry(3).Camera->Name_s16, u"Gate") << "bound by device and channel";
        EXPECT_EQ(f.Entry(3).Content_s16, u"Gate\r\n10.0.0.9 [2]");
        EXPECT_FALSE(f.Entry(2).Sharer) << "no sharer S-1 is listed";
        EXPECT_TRUE(f.Entry(2).Content_s16.empty());
        EXPECT_TRUE(f.Confirm());
    };
    rig.area->ModifyTeam();
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto team = sentTeam(sent[0], kTeamChanged, rig.mirror.host->LoginID_u64);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamID_u64, 0x77u);
    // The entries whose sources are not listed now go back as the host keeps them.
    EXPECT_EQ(*team, team77);
}

// An entry's content holds the name and the address with a line break between them, and
// teamItemOfEntry() splits it there. Without a break the whole text is the address.
TEST(TeamEditor, AWebEntryWithoutALineBreakHasNoName) {
    REditorEntry e = webEntry(u"Site", u"http://a", 0, false, u"x");
    EXPECT_EQ(e.UpdateTime_u32, 30u) << "not a number";
    e.Content_s16 = u"http://a";
    const auto item = teamItemOfEntry(e, {});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Name_pc16.empty());
    EXPECT_EQ(item->Host_pc16, u"http://a");
    EXPECT_EQ(webEntry(u"S", u"u", 1, true, u"45").UpdateTime_u32, 45u);
    // 4294967296 is 2^32, one more than a u32 can hold. It falls back to 30 like a text that is no
    // number, rather than wrapping round to 0.
    EXPECT_EQ(webEntry(u"S", u"u", 1, true, u"4294967296").UpdateTime_u32, 30u) << "past a u32";
}

TEST(TeamEditor, ARowDroppedOnTheItemsListIsAdded) {
    cases_test::CasesRig rig;
    rig.cameras = {{42, 3, 7, 0, u"10.0.0.9", u"Door"}};
    ASSERT_TRUE(rig.login());
    rig.onForm = [](TViewerCycleTeamForm& f) {
        auto& cameras = f.SourceList(TViewerCycleTeamForm::Cameras);
        f.SelectTab(TViewerCycleTeamForm::Cameras);
        // The drag data holds only the name of the source list, so what gets added is that list's
        // current row. It has to be set before the drop.
        cameras.setCurrentItem(cameras.topLevelItem(0));
        QMimeData data;
        data.setData(panel::kDragControlMimeType, cameras.objectName().toUtf8());
        // Qt delivers drag events of a scrolling list to its viewport, so the events are sent
        // there and not to the list itself. sendEvent() returns after they are handled, so the
        // entry can be checked at once.
        QWidget* target = f.Items().viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the list takes the drag";
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ASSERT_EQ(f.EntryCount(), 1);
        ASSERT_TRUE(f.Entry(0).Camera);
        EXPECT_EQ(f.Entry(0).Camera->Channel_u16, 7);
        EXPECT_EQ(f.Entry(0).PlayTime_u32, 10u);
    };
    rig.area->AddTeam();
    EXPECT_EQ(rig.formsOpened, 1);
}

TEST(TeamEditor, OkWithoutNameItemsOrLoginSendsNothing) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    rig.sent();
    const auto fill = [](TViewerCycleTeamForm& f, bool name, bool item) {
        if (name) f.NameEdit().setText(QStringLiteral("T"));
        if (item) {
            auto& depot = f.SourceList(TViewerCycleTeamForm::Depot);
            depot.setCurrentItem(depot.topLevelItem(1)->child(0));
            EXPECT_TRUE(f.AddSelected());
        }
    };
    // Each round lacks exactly one thing: the name, the items, or the login. A refusal therefore
    // has just one possible cause.
    for (auto [name, item, offline] : {std::tuple{false, true, false}, std::tuple{true, false, false},
                                       std::tuple{true, true, true}}) {
        rig.onForm = [&, name = name, item = item, offline = offline](TViewerCycleTeamForm& f) {
            fill(f, name, item);
            // Set after the form is filled, so it is Confirm() that must notice the lost login. It
            // is set back at once for the next round to start logged in.
            rig.offline = offline;  // the host went while the form was open
            EXPECT_FALSE(f.Confirm());
            rig.offline = false;
        };
        rig.area->AddTeam();
    }
    EXPECT_TRUE(rig.sent().empty());
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// The dragged control decides what a drop means: the items list stands for the team selected in
// the rows, not for one of its items, and a tile stands for its case.
TEST(MirrorDrops, ATeamsItemsCycleTheTeamOnTheViewerAndATileShowsItsCase) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    rig.mirror.face->CreateViewers(mirror_test::grid2x2());
    ASSERT_EQ(rig.mirror.face->WindowViewerList_tp().size(), 4u);
    TWindowViewer* viewer = rig.mirror.face->WindowViewerList_tp()[2];
    ASSERT_TRUE(rig.push(teamListMessage({cases_test::team(11, u"A", 1), cases_test::team(22, u"B", 1)}, 2)));
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{31, u"c"}}, 1)));
    rig.sent();
    auto& items = rig.area->Teams().Items();
    rig.mirror.face->WindowViewerOnDragDrop(viewer, &items, QPoint(10, 10));  // no team selected: nothing
    rig.area->Teams().SelectRow(1);
    rig.mirror.face->WindowViewerOnDragDrop(viewer, &items, QPoint(10, 10));
    TCaseViewItem* tile = rig.area->Cases().Get_CaseViewItem(0);
    rig.mirror.face->WindowViewerOnDragDrop(viewer, tile, QPoint(10, 10));
    const auto sent = rig.sent();
    // Three drops but two messages, as the first had no team selected.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(readSent(sent[0]).subType, 522);
    // The team id is the last 8 bytes of the 522, so it is read from the end. The case id of the
    // 515 is at 32, where readSent() finds it.
    common::ByteReader r{std::span(sent[0]).subspan(sent[0].size() - 8)};
    EXPECT_EQ(r.u64(), 22u);
    EXPECT_EQ(readSent(sent[1]).subType, 515);
    EXPECT_EQ(readSent(sent[1]).at32, 31u);
}

// The targets are filled while cases.area is still null and look at it anew for each message, so
// the dispatch need not be rebuilt when the area appears. The results in order are false with no
// host bound, true with a host but no area, and true with the lists filled once both are there.
TEST(CaseTargets, ADispatchMadeBeforeTheAreaReachesItOnceItExists) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    MainFormCases cases;
    THostMessageDispatch::Targets t;
    t.currentHost = [&rig] { return rig.mirror.link->CurrentHost(); };
    fillCaseTargets(t, cases);
    THostMessageDispatch dispatch(std::move(t));
    const uint64_t hostId = rig.mirror.host->Head_r.ID_u64;
    const auto list = cases_test::caseListMessage({{1, u"a"}, {2, u"b"}}, 2);
    EXPECT_FALSE(dispatch.Dispatch(list, rig.mirror.host)) << "the strip shows no host yet";
    bindCaseLists(cases, &dispatch, *rig.mirror.links.manager, hostId);
    EXPECT_TRUE(dispatch.Dispatch(list, rig.mirror.host)) << "no area yet: nothing happens";
    cases.area = std::move(rig.area);
    // A host id of 0 clears the strip's host, so the next call has to set it anew and cannot pass
    // on a value left from before.
    bindCaseLists(cases, &dispatch, *rig.mirror.links.manager, 0);
    EXPECT_EQ(cases.area->Cases().ID_ZRPW_u64p(), 0u);
    bindCaseLists(cases, &dispatch, *rig.mirror.links.manager, hostId);
    EXPECT_EQ(cases.area->Cases().ID_ZRPW_u64p(), hostId);
    EXPECT_TRUE(dispatch.Dispatch(list, rig.mirror.host));
    EXPECT_EQ(cases.area->Cases().ItemCount_n32p(), 2);
    EXPECT_TRUE(dispatch.Dispatch(teamListMessage({cases_test::team(11, u"A", 1)}, 1), rig.mirror.host));
    EXPECT_EQ(cases.area->Teams().TeamCount(), 1);
    // Given back so that the rig's destructor ends the area in its usual order.
    rig.area = std::move(cases.area);
}

TEST(CaseClick, FocusesTheNewCaseName) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{31, u"c"}}, 1)));
    // A widget has the focus only in an active window and under visible parents, so both are
    // arranged before the click. The window system may take a moment to answer, hence the wait
    // below.
    rig.mirror.window.activateWindow();
    rig.casesPanel->show();
    auto& strip = rig.area->Cases();
    ASSERT_TRUE(strip.OnItemClick);
    strip.OnItemClick(*strip.Get_CaseViewItem(0));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return rig.area->NewCaseName_Edit_tc->hasFocus(); },
                                            std::chrono::seconds(10)));
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// The camera page's channels, as the host's 252 fills them, bind a team's
// camera entries by device and channel.
TEST(CameraChannels, ThePagesChannelsBindTheTeamsCameras) {
    testsupport::widgetApp();
    TVideoDeviceListView page;
    // The tile and the channel order their fields differently: the tile has the name before the
    // address and one number more. Its fourth field, 2 and 5 here, is the channel.
    panel::RCameraTile a{987654321, 3, 1, 2, 0, u"Gate", u"10.0.0.9"}, b{987654321, 3, 1, 5, 0, u"Yard", u"10.0.0.9"};
    page.Show({a, b});
    const auto channels = cameraChannelsOf(page);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[1], (RCameraChannel{987654321, 3, 5, 0, u"10.0.0.9", u"Yard"}));
    // The item has just the device id as text and the channel in its port. Both tiles share the
    // device, so channel 5 alone has to lead to Yard.
    viewers::RViewerCycleTeam_ItemInfo item;
    item.Head_r.PlayKind_r.MainKind_u8 = 6;
    item.Head_r.Port_u16 = 5;
    item.Host_pc16 = u"987654321";
    const auto shown = shownTeamItem(item, {}, channels);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Content_s16, u"Yard\r\n10.0.0.9 [5]");
}

}  // namespace
}  // namespace console
