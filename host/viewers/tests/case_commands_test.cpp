// The wall commands for cases, case cycling, cycle teams and split templates,
// as datagrams through the dispatch, against a real wall, case file, team
// folder and template file; the cycler's and the teams' posts are taken on
// the test's thread as the main form takes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "host/core/start/case_pages.h"
#include "host/core/start/host_paths.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/viewers/cases/case_push.h"
#include "host/viewers/cases/case_show_messages.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/tests/case_wall.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/cases/week_plan.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/button.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/panel/pages/cases_page.h"
#include "host/panel/pages/cycle_team_page.h"
#include "host/panel/pages/function_manager_form.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/language_tree.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
// Console datagrams carry this between head and body. If it were not skipped, a case or viewer id
// would be read as this value, which no test uses as an id.
constexpr uint64_t kLoginId = 0x1122334455667788ULL;

// Calls chain and the bytes lie in call order, so Body().u64(viewer).u64(team) gives the viewer id
// first. take() empties the writer, so it ends the chain.
struct Body {
    common::ByteWriter w;
    Body& u64(uint64_t v) { w.u64(v); return *this; }
    Body& text(std::u16string_view t) { writeCountedString(w, t); return *this; }
    Body& bytes(const Bytes& b) { w.bytes(b); return *this; }
    Bytes take() { return w.take(); }
};

// The three head fields that vary between commands, in the order the tests' braces fill them: {3,
// 1, 28800} is kind 3, v16 1, v32 28800. Fields left out stay 0.
struct Head {
    uint8_t kind = 0;
    int16_t v16 = 0;
    int32_t v32 = 0;
};

// Builds a whole datagram to the host. The size in the head has to count the login id that the two
// consoles send ahead of the body: one case id makes 24 + 8 = 32 bytes from the control server and
// 24 + 8 + 8 = 40 from a console.
Bytes command(uint16_t subType, uint16_t sender, Bytes body, Head h = {}) {
    common::ByteWriter w;
    const bool console = sender == kComponentTouchConsole || sender == kComponentMultiConsole;
    RMessageHead_Head head = makeHead(kMainCommand, subType, sender, kComponentHost,
                                      static_cast<uint32_t>(kMessageHeadSize + (console ? 8 : 0) + body.size()));
    head.Head_r.Kind_u8 = h.kind;
    head.Value_n16 = h.v16;
    head.Value_n32 = h.v32;
    head.writeTo(w);
    if (console) w.u64(kLoginId);
    w.bytes(body);
    return w.take();
}

// Takes down a wall as its viewers' ids in wall order. Ids can still be compared after the wall
// has been split again, when the viewer pointers taken earlier may no longer hold.
std::vector<uint64_t> idsOf(const std::vector<TWindowViewer*>& viewers) {
    std::vector<uint64_t> out;
    for (const TWindowViewer* v : viewers) out.push_back(v->ID_u64p());
    return out;
}

// Everything a command touches, built in dependency order and wired by lambdas that capture this.
// The lambdas look at the members when called, not when made, so links can name parts that are
// built later.
struct CaseCommandRig {
    explicit CaseCommandRig(bool withCaseList = false, const TLanguageManager* language = nullptr) {
        ViewerLinks links;
        // Collects what the wall would send to the server and reports the full size as sent. The
        // lock is needed because sends need not come from the test's thread.
        links.sendToBXOG = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            toServer.emplace_back(m.begin(), m.end());
            return int32_t(m.size());
        };
        // The wall is built before the team manager and destroyed after it, so its three team
        // links must cope with a null teams: no viewer counts as cycling then, and adding or
        // removing one does nothing.
        links.teamIsCycling = [this](uint64_t v, uint64_t t) { return teams && teams->IsCycling(v, t); };
        links.teamAddViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->AddViewer(v, t);
        };
        links.teamRemoveViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->RemoveViewer(v, t);
        };
        // Four by two cells give the eight viewers that the tests count in a saved case and
        // compare by id.
        wall = std::make_unique<testing::WallRig>(testing::gridLayout(4, 2), links);
        testing::addRememberedContents(face());
        const auto dir = wall->dir.path();
        cases = std::make_unique<TVideoPreviewCaseSet>(hostpaths::caseFile(dir));
        cases->Refresh();
        // Posts are queued for the receiver and handled when the test's thread delivers events.
        // That is why checks on their effects go through waitDelivering instead of reading the
        // wall at once.
        auto post = [this](int m, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> p) {
            return platform::postMessage(&receiver, m, w, l, std::move(p));
        };
        TThread_PreviewCaseCycler::Links c;
        c.cases = [this] { return cases->CaseInfoList(); };
        // As in the host, the panel takes the cycler's notices once a test puts one there.
        c.post = [this](int m, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> p) {
            // Read anew for each post, so a test can redirect a cycler that already exists. The
            // pointer is atomic because the test's thread sets it while the cycler may be posting.
            QObject* panel = casePanel.load();
            return platform::postMessage(panel ? panel : &receiver, m, w, l, std::move(p));
        };
        CaseCyclerTiming t;
        // Millisecond steps keep a full turn of the cycler well inside the waits of 5 and 10
        // seconds.
        t.quickPass = 1ms;
        t.afterRequested = 10ms;
        t.ackStep = 1ms;
        cycler = std::make_unique<TThread_PreviewCaseCycler>(c, t);
        // The manager reads its seconds from the rig's clock. A team's item therefore runs out
        // when a test moves the clock, not when real time passes.
        teams = std::make_unique<TViewerCycleTeamManager>(
            TViewerCycleTeamManager::Settings{hostpaths::cycleTeamDir(dir), {2ms, 1ms}, [this] { return clock.load(); }},
            TViewerCycleTeamManager::Links{{}, {}, post});
        // The receiver stands in for the main form: these two routes give it the handlers that
        // show a case and that lay a team's next item on the wall.
        routeCaseShow(receiver.table(), face(), *cases);
        routeCycleItems(receiver.table(), face());
        ViewerCommandDispatch::Links d;
        d.cases = cases.get();
        d.caseCycler = cycler.get();
        d.teams = teams.get();
        d.splitTemplateFile = hostpaths::splitTemplateFile(dir);
        // The pages the rows press, wired as the host wires them.
        makeCaseList();
        // The list is built either way, because the page below takes it by reference. The flag
        // decides whether the dispatch gets it too, which lets the week plan be tested both with
        // and without the list.
        if (withCaseList) d.caseList = caseList.get();
        CasePageParts parts;
        parts.engine = wall->engine.get();
        parts.cases = cases.get();
        parts.cycler = cycler.get();
        parts.newCaseId = [this] { return ++lastCaseId; };
        // Takes the place of the question box: it notes which text was asked and answers at once
        // with what the test has set.
        parts.confirm = [this](int32_t textItem, int32_t, QPoint) {
            asked.push_back(textItem);
            return answer;
        };
        // The page keeps to the list made above and becomes its Qt parent, so makeCaseList has to
        // run before this line.
        casesPage = std::make_unique<panel::TCasesPage>(casesPageLinks(std::move(parts)), *caseList, language);
        TeamPageParts team;
        team.engine = wall->engine.get();
        team.teams = teams.get();
        team.createId = [this] { return nextTeamId++; };
        team.ask = [this](int32_t textItem) {
            asked.push_back(textItem);
            return answer;
        };
        // The folder ends in a slash so that a file name can follow directly: type 1 and a.png
        // give Depot/1/a.png under the rig's directory.
        team.depotFolder = [this](int32_t type) {
            return QString::fromStdString((wall->dir.path() / "Depot" / std::to_string(type)).string()) + QLatin1Char('/');
        };
        // Hands out a copy of the sources as they are at the time of the call, so a test may fill
        // them after the page has been built.
        team.sources = [this] { return sources; };
        teamPage = std::make_unique<panel::TViewerCycleTeamPage>(teamPageLinks(std::move(team)));
        d.casesPage = casesPage.get();
        d.teamPage = teamPage.get();
        dispatch = std::make_unique<ViewerCommandDispatch>(*wall->engine, wall->geometry.get(), d);
    }
    // The cycler and the team manager go first, while the cases, the receiver and the wall that
    // their links reach still exist. The wall is reset here and not left to the members' own
    // order: its send link uses mutex and toServer, which are declared after it and would be
    // destroyed before it.
    ~CaseCommandRig() {
        cycler.reset();
        teams.reset();
        dispatch.reset();
        caseList.reset();  // a child of the page, as in the host: it goes first
        casesPage.reset();
        teamPage.reset();
        wall.reset();
    }
    // Wired as the host wires it, with the refusal box counted.
    panel::TPreviewCaseListView* makeCaseList() {
        // The list's links reach the same cases and cycler as the dispatch, so a change made by a
        // datagram and one made on a tile meet in one place.
        panel::TPreviewCaseListView::Links l;
        l.cases = [this] { return cases->CaseInfoList(); };
        l.replaceCase = [this](RPreviewCaseInfo c) { return cases->ReplaceCaseInfo(std::move(c)); };
        l.thumbnailFile = [this](uint64_t id) { return cases->ThumbnailFile(id); };
        l.planConflicts = [this](uint64_t id, size_t day) { return weekPlanConflicts(cases->CaseInfoList(), id, day); };
        // No value means that nothing is cycling. That has to differ from a running plain cycle,
        // which has a kind of its own.
        l.cycleKind = [this]() -> std::optional<uint8_t> {
            if (!cycler->Cycling_b8p()) return std::nullopt;
            return cycler->CycleKind_u8p();
        };
        l.loggedIn = [] { return true; };
        // Goes into the same store as the wall's messages, so sentWith(202) finds the case lists
        // among them.
        l.send = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            toServer.emplace_back(m.begin(), m.end());
        };
        // Notes the box's text number in place of opening a box, which would hold up the test.
        l.refusePlan = [this](QWidget&) { refusals.push_back(1838); };
        caseList = std::make_unique<panel::TPreviewCaseListView>(nullptr, std::move(l));
        // The case set outlives the list, so its event holds a guarded pointer: once the list is
        // gone the pointer reads null and nothing is posted.
        QPointer<panel::TPreviewCaseListView> list(caseList.get());
        // The refresh is queued, not run inside the case set's call. A test must deliver events or
        // call Refresh on the list itself before it looks at the tiles.
        cases->OnPreviewcaseSetRefreshEvent_fm = [list] {
            if (list) QCoreApplication::postEvent(list.data(), new QEvent(static_cast<QEvent::Type>(panel::kMsgCaseListRefresh)));
        };
        return caseList.get();
    }
    TWindowViewerFace& face() { return wall->face(); }
    const std::vector<TWindowViewer*>& viewers() { return wall->viewers(); }
    bool send(const Bytes& m) { return dispatch->dispatch(m); }
    // Picks messages by the sub type in bytes 10 and 11 of the head, low byte first: CA 00 is 202.
    // Shorter messages are skipped before those bytes are read. The copies are in sending order,
    // so back() is the latest.
    std::vector<Bytes> sentWith(uint16_t subType) {
        std::lock_guard lock(mutex);
        std::vector<Bytes> out;
        for (const auto& m : toServer)
            if (m.size() >= kMessageHeadSize && (m[10] | m[11] << 8) == subType) out.push_back(m);
        return out;
    }
    std::filesystem::path teamDir() { return hostpaths::cycleTeamDir(wall->dir.path()); }

    // Declared first and so destroyed last, after the parts that post to it.
    platform::MessageReceiver receiver{"test"};
    std::atomic<QObject*> casePanel{nullptr};
    std::unique_ptr<testing::WallRig> wall;
    std::unique_ptr<TVideoPreviewCaseSet> cases;
    std::unique_ptr<TThread_PreviewCaseCycler> cycler;
    std::unique_ptr<TViewerCycleTeamManager> teams;
    std::unique_ptr<ViewerCommandDispatch> dispatch;
    std::unique_ptr<panel::TPreviewCaseListView> caseList;
    std::unique_ptr<panel::TCasesPage> casesPage;
    std::unique_ptr<panel::TViewerCycleTeamPage> teamPage;
    std::vector<int32_t> refusals;  // message boxes shown, by language item
    std::vector<int32_t> asked;     // questions put, by language item
    // The operator says yes unless a test sets this to false.
    bool answer = true;
    std::atomic<int64_t> clock{0};  // the team manager's running seconds
    panel::RCycleTeamSources sources;
    // Handed out first and raised afterwards, so a test can read the next team's id here before
    // the team is made.
    uint64_t nextTeamId = 7001;
    // Raised before it is handed out: the first case made in a test is 901, the second 902, and
    // the tests name cases by these numbers.
    uint64_t lastCaseId = 900;
    std::mutex mutex;  // guards toServer
    std::vector<Bytes> toServer;
};

TEST(CaseCommands, ACreatedCaseIsShownByIdAndByIndexAndDeleted) {
    CaseCommandRig rig;
    // Taken before the case is made, as the state that showing the case must bring back.
    const auto saved = idsOf(rig.viewers());
    ASSERT_TRUE(rig.send(command(512, kComponentTouchConsole, Body().text(u"Morning").take())));
    ASSERT_EQ(rig.cases->CaseInfoList().size(), 1u);
    const auto created = rig.cases->GetCaseInfo(901);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->CaseName_pc16, u"Morning");
    EXPECT_EQ(created->ViewerList_t.size(), 8u);
    EXPECT_TRUE(std::filesystem::exists(rig.cases->ThumbnailFile(901)));
    const auto added = rig.sentWith(kSubCaseAdded);
    ASSERT_EQ(added.size(), 1u);
    // Before the picture come the 24-byte head, 56 bytes of case head and the name, which takes 2
    // + 14 + 2 = 18 bytes with its length and closing zero. One byte further on stand width and
    // height, two bytes each. The pixels thus start at 24 + 56 + 18 + 5 = 103, which is the 14 +
    // 89 below, and take 4 bytes each.
    const size_t w = added[0][24 + 56 + 18 + 1] | added[0][24 + 56 + 18 + 2] << 8;
    const size_t h = added[0][24 + 56 + 18 + 3] | added[0][24 + 56 + 18 + 4] << 8;
    EXPECT_EQ(added[0].size(), w * h * 4 + 14 + 89);  // "Morning": 14 bytes

    // One single viewer differs from the saved eight. Without this change the wall would match the
    // case already and the show could not be seen to work.
    rig.face().Do_SplitWindow(true, 1, 1);
    ASSERT_EQ(rig.viewers().size(), 1u);
    // Sent by a console on purpose: the case is found if the dispatch takes the id from behind the
    // login id.
    ASSERT_TRUE(rig.send(command(515, kComponentMultiConsole, Body().u64(901).take())));
    ASSERT_TRUE(testing::waitDelivering([&] { return idsOf(rig.viewers()) == saved; }, 5s));

    rig.face().Do_SplitWindow(true, 1, 1);
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.viewers().size() == 1; }, 5s));
    // Kind 100 picks the case by its index. Index 0 is Morning, while no case has the id 0, so
    // reading it as an id would leave the single viewer in place.
    ASSERT_TRUE(rig.send(command(515, kComponentControlServer, Body().u64(0).take(), {100, 0})));
    ASSERT_TRUE(testing::waitDelivering([&] { return idsOf(rig.viewers()) == saved; }, 5s));

    // The delete must reach three places: the case set, the thumbnail on disk and the control
    // server, which gets one message with the case's id.
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(901).take())));
    EXPECT_TRUE(rig.cases->CaseInfoList().empty());
    EXPECT_FALSE(std::filesystem::exists(rig.cases->ThumbnailFile(901)));
    const auto deleted = rig.sentWith(kSubCaseDeleted);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], deleteCaseMessage(901));
}

// The panel takes the cycler's two notices: it lays the case on the wall and
// selects the case's tile on its cases page; -1000 reads the case file again.
TEST(CaseCommands, ThePanelLaysTheCycledCaseAndSelectsItsTile) {
    // The panel is a widget and is made before the rig, and Qt needs its application object before
    // the first widget.
    testing::app();
    panel::TFunctionManagerForm panel(panel::TFunctionManagerForm::Links{});  // outlives the rig's cycler
    CaseCommandRig rig(true);
    routeCaseLaying(panel.messages(), rig.face(), *rig.cases);
    // The rig still owns the page. It deletes the page before the panel goes, and a deleted child
    // leaves its Qt parent, so the panel does not delete it a second time.
    rig.casesPage->setParent(panel.page(panel::EPanelBar::Cases));
    // From here on the cycler's posts go to the panel, whose own table has the laying handlers.
    rig.casePanel = &panel;
    panel::TPreviewCaseListView& tiles = *rig.caseList;

    const auto eight = idsOf(rig.viewers());
    ASSERT_TRUE(rig.send(command(512, kComponentTouchConsole, Body().text(u"Morning").take())));
    // Noon is saved with one viewer and Morning with eight, so the wall alone tells which of the
    // two is showing.
    rig.face().Do_SplitWindow(true, 1, 1);
    ASSERT_TRUE(rig.send(command(512, kComponentTouchConsole, Body().text(u"Noon").take())));
    ASSERT_TRUE(testing::waitDelivering([&] { return tiles.ItemCount_n32p() == 2; }, 5s));
    rig.face().Do_SplitWindow(true, 2, 2);  // neither case's wall
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {1, 0})));
    // The cycler moves on by itself, so either case may be caught. What counts is that tile and
    // wall agree: index 0 with the eight ids, or index 1 with a single viewer.
    auto onItsCase = [&] {
        const int32_t i = tiles.ItemIndex_n32p();
        return (i == 0 && idsOf(rig.viewers()) == eight) || (i == 1 && rig.viewers().size() == 1);
    };
    ASSERT_TRUE(testing::waitDelivering(onItsCase, 10s));
    // The cycle has to stop before the posts made by hand below, or its own notices would go on
    // changing the wall and the tile.
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {0, 0})));
    EXPECT_EQ(rig.receiver.table().unhandled(), 0u);

    // A request without a case lays nothing; the tile notice after it shows it was taken.
    rig.face().Do_SplitWindow(true, 3, 3);
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.viewers().size() == 9; }, 5s));
    ASSERT_TRUE(platform::postMessage(&panel, kMsgShowCase, 0, 0));
    // Set to 1 first, so that the later change to 0 can only come from the notice posted on the
    // next line.
    tiles.SetItemIndex_n32p(1);
    ASSERT_TRUE(platform::postMessage(&panel, kMsgCaseShown, 0, 0));
    ASSERT_TRUE(testing::waitDelivering([&] { return tiles.ItemIndex_n32p() == 0; }, 5s));
    EXPECT_EQ(rig.viewers().size(), 9u);

    {
        // A second case set on the same file removes Morning on disk. The rig's own set still
        // holds two cases, as checked below, until the reload message makes it read the file
        // again.
        TVideoPreviewCaseSet other(hostpaths::caseFile(rig.wall->dir.path()));
        other.Refresh();
        ASSERT_TRUE(other.DeleteCaseInfo(0, true));
    }
    ASSERT_EQ(rig.cases->CaseInfoList().size(), 2u);
    ASSERT_TRUE(platform::postMessage(&panel, kMsgShowCase, 0, kReloadCases));
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.cases->CaseInfoList().size() == 1; }, 5s));
    EXPECT_EQ(rig.cases->CaseInfoList()[0]->CaseName_pc16, u"Noon");
    EXPECT_EQ(panel.messages().unhandled(), 0u);
}

// An id with all bits set stands for every case in 513. The control server is told with a single
// message that carries id 0.
TEST(CaseCommands, DeleteAllEmptiesTheCaseFile) {
    CaseCommandRig rig;
    for (auto name : {u"A", u"B", u"C"}) ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    ASSERT_EQ(rig.cases->CaseInfoList().size(), 3u);
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(~0ULL).take())));
    // Reads the file through a fresh case set, so the check is on what was stored and not on what
    // the rig holds in memory.
    TVideoPreviewCaseSet reloaded{rig.cases->CaseSetFile_s16p()};
    reloaded.Refresh();
    EXPECT_TRUE(reloaded.CaseInfoList().empty());
    EXPECT_EQ(rig.sentWith(kSubCaseDeleted).back(), deleteCaseMessage(0));
}

// One 514 and what must then stand in the case's stored head. holds is a plain function pointer,
// so its lambdas cannot capture anything.
struct PlanChange {
    const char* name;
    Head head;
    bool (*holds)(const RPreviewCaseInfo_Head&);
};
class CasePlan : public ::testing::TestWithParam<PlanChange> {};

TEST_P(CasePlan, IsStoredInTheCaseFile) {
    CaseCommandRig rig;
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"Plan").take())));
    // The case just made is 901. The head says what to change in it, the body carries its id and
    // nothing else.
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(901).take(), GetParam().head)));
    TVideoPreviewCaseSet reloaded{rig.cases->CaseSetFile_s16p()};
    reloaded.Refresh();
    ASSERT_EQ(reloaded.CaseInfoList().size(), 1u);
    EXPECT_TRUE(GetParam().holds(reloaded.CaseInfoList()[0]->Head_r));
}
// The kind decides what the two values mean: 0 takes the check from v16 and 1 the play time from
// v16. Kind 2 has on or off in v16 and the day in v32, while kind 3 has the day in v16 and the
// seconds in v32. Day 7 is outside 0 to 6 and 90000 is past the day's 86400 seconds, so both leave
// the plan as it was. Kind 9 leaves a new case's defaults: checked, with a play time of 10.
INSTANTIATE_TEST_SUITE_P(
    Rows, CasePlan,
    ::testing::Values(
        PlanChange{"Unchecked", {0, 0, 0}, [](const RPreviewCaseInfo_Head& h) { return !h.Checked_b8; }},
        PlanChange{"PlayTime", {1, 42, 0}, [](const RPreviewCaseInfo_Head& h) { return h.CycleTime_u16 == 42; }},
        PlanChange{"DayOn", {2, 1, 3}, [](const RPreviewCaseInfo_Head& h) { return h.PlanEnabled_ab8[3]; }},
        PlanChange{"DayOutOfTheWeek", {2, 1, 7},
                   [](const RPreviewCaseInfo_Head& h) { return h.PlanEnabled_ab8 == std::array<bool, kPlanDays>{}; }},
        PlanChange{"Time", {3, 5, 8 * 3600}, [](const RPreviewCaseInfo_Head& h) { return h.Plans_au32[5] == 8 * 3600; }},
        PlanChange{"TimePastTheDay", {3, 5, 90000}, [](const RPreviewCaseInfo_Head& h) { return h.Plans_au32[5] == 0; }},
        PlanChange{"OtherKindChangesNothing", {9, 1, 1},
                   [](const RPreviewCaseInfo_Head& h) { return h.Checked_b8 && h.CycleTime_u16 == 10; }}),
    testsupport::RowName{});

// Case 902 starts weekday 1 at 08:00:00; case 901 is checked for that day
// at its own time of that day.
struct PlanGap {
    const char* name;
    int32_t seconds;  // of 901's weekday-1 start
    // Whether 901's check for the day holds while 902 is checked for the same day.
    bool taken;
};
class WeekPlanGap : public ::testing::TestWithParam<PlanGap> {};

TEST_P(WeekPlanGap, ChecksAreRefusedWithinTenSeconds) {
    CaseCommandRig rig;
    for (auto name : {u"A", u"B"}) ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    // A failed ASSERT inside this lambda leaves the lambda and not the test, which then goes on to
    // its own checks.
    const auto plan = [&](uint64_t id, Head head) {
        ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(id).take(), head)));
    };
    // The time is set before the day is checked, since a check is judged by the times stored at
    // that moment. Weekday 1 stands in v16 here and in v32 on the next line, because kinds 3 and 2
    // place it differently.
    plan(902, {3, 1, 8 * 3600});
    plan(902, {2, 1, 1});
    plan(901, {3, 1, GetParam().seconds});
    // This is the step that can be refused. With 901 at 28810 and 902 at 28800 the gap is 10
    // seconds and the check is dropped; at 28811 it is 11 and the check is taken. The command
    // counts as handled either way.
    plan(901, {2, 1, 1});
    EXPECT_EQ(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1], GetParam().taken);
    EXPECT_TRUE(rig.cases->GetCaseInfo(902)->Head_r.PlanEnabled_ab8[1]);
    // With 902 unchecked the day has no other case, so the same check of 901 must now pass
    // whatever its time is.
    plan(902, {2, 0, 1});
    EXPECT_FALSE(rig.cases->GetCaseInfo(902)->Head_r.PlanEnabled_ab8[1]) << "unchecking is always taken";
    plan(901, {2, 1, 1});
    EXPECT_TRUE(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1]);
    plan(901, {2, 1, 1});
    EXPECT_TRUE(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1]) << "checking again is no conflict with itself";
}
// The same rule through the cases page's list: by row 514 and by a check on
// the tile itself; a refusal shows box 1838 and sends no list, a change sends it.
TEST_P(WeekPlanGap, TheCaseListRefusesWithItsBoxAndSendsTheListWhenTaken) {
    CaseCommandRig rig(true);
    for (auto name : {u"A", u"B"}) ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    // Called directly, so both tiles exist before the first plan command and no queued refresh has
    // to be waited for.
    rig.caseList->Refresh();
    ASSERT_EQ(rig.caseList->ItemCount_n32p(), 2);
    const auto plan = [&](uint64_t id, Head head) {
        ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(id).take(), head)));
    };
    plan(902, {3, 1, 8 * 3600});
    plan(902, {2, 1, 1});
    plan(901, {3, 1, GetParam().seconds});
    // Counted after the times are set, because those changes may send lists of their own. The
    // difference below then belongs to the check alone.
    const size_t listsBefore = rig.sentWith(202).size();
    plan(901, {2, 1, 1});
    EXPECT_EQ(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1], GetParam().taken);
    EXPECT_EQ(rig.refusals.size(), GetParam().taken ? 0u : 1u);
    EXPECT_EQ(rig.sentWith(202).size(), listsBefore + (GetParam().taken ? 1 : 0));
    // Tile 0 is case 901, the first one made, and row 1 of its plan is weekday 1.
    panel::TPreviewCaseViewItem* tile = rig.caseList->Get_ObjectViewItem(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetPlanChecked(1), GetParam().taken);
    // The time shows on the tile even where the check was refused: the refusal concerns the check,
    // not the time stored before it.
    EXPECT_EQ(tile->GetPlanTime(1), static_cast<uint32_t>(GetParam().seconds));

    // The operator's own check on the tile: unchecked first (always taken), then checked.
    tile->PlanTimes_ListView_tm->SetChecked(1, false);
    EXPECT_FALSE(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1]);
    // Drops the box that the datagram may have raised, so that the count below belongs to the
    // check made on the tile.
    rig.refusals.clear();
    // Changes the row in the tile's own list and not the case. The tile has to pass the check on,
    // and take it back when the plan refuses it.
    tile->PlanTimes_ListView_tm->SetChecked(1, true);
    EXPECT_EQ(rig.cases->GetCaseInfo(901)->Head_r.PlanEnabled_ab8[1], GetParam().taken);
    EXPECT_EQ(tile->GetPlanChecked(1), GetParam().taken) << "a refused check leaves the row unchecked";
    EXPECT_EQ(rig.refusals, GetParam().taken ? std::vector<int32_t>{} : std::vector<int32_t>{1838});
    plan(902, {2, 0, 1});
    EXPECT_FALSE(rig.cases->GetCaseInfo(902)->Head_r.PlanEnabled_ab8[1]) << "unchecking is always taken";
    EXPECT_FALSE(rig.caseList->Get_ObjectViewItem(1)->GetPlanChecked(1));
}

// The limit holds in both directions and includes ten seconds itself: 28790 to 28810 conflict with
// 28800, while 28789 and 28811 do not.
INSTANTIATE_TEST_SUITE_P(Gaps, WeekPlanGap,
                         ::testing::Values(PlanGap{"five_after", 8 * 3600 + 5, false},
                                           PlanGap{"ten_after", 8 * 3600 + 10, false},
                                           PlanGap{"eleven_after", 8 * 3600 + 11, true},
                                           PlanGap{"ten_before", 8 * 3600 - 10, false},
                                           PlanGap{"eleven_before", 8 * 3600 - 11, true},
                                           PlanGap{"same_time", 8 * 3600, false}),
                         testsupport::RowName());

// In 511 the kind starts (1) or stops (0) the cycle and v16 picks the plain cycle (0) or the
// weekly plan (1). The second command shows that a running cycle changes its kind without a stop
// in between. The cycle starts even though there are no cases.
TEST(CaseCommands, CaseCycleStartsSwitchesAndStops) {
    CaseCommandRig rig;
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {1, 0})));
    EXPECT_TRUE(rig.cycler->Cycling_b8p());
    EXPECT_EQ(rig.cycler->CycleKind_u8p(), kPlainCycle);
    ASSERT_TRUE(rig.send(command(511, kComponentTouchConsole, {}, {1, 1})));
    EXPECT_TRUE(rig.cycler->Cycling_b8p());
    EXPECT_EQ(rig.cycler->CycleKind_u8p(), kWeeklyPlan);
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {0, 0})));
    EXPECT_FALSE(rig.cycler->Cycling_b8p());
}

// A team with one item that plays the given file for 30 seconds. Teams can be compared whole, so
// the tests use the same value to send a team and to check what was kept.
RViewerCycleTeam pictureTeam(uint64_t id, std::u16string name, std::u16string file) {
    RViewerCycleTeam_ItemInfo item;
    item.Head_r.PlayKind_r.MainKind_u8 = 1;
    item.Head_r.PlaySeconds_u32 = 30;
    item.Host_pc16 = std::move(file);
    return {id, 0, std::move(name), {item}};
}

TEST(CaseCommands, TeamsAreAddedCycledChangedStoppedAndDeleted) {
    CaseCommandRig rig;
    // A real file in the rig's directory, because the viewer is later expected to have this
    // picture as its content.
    const auto picture = testing::scratchFile(rig.wall->dir, "team.png");
    const RViewerCycleTeam team = pictureTeam(5, u"Hall", picture);
    ASSERT_TRUE(rig.send(command(523, kComponentControlServer, encodeTeam(team))));
    ASSERT_EQ(rig.teams->Get_TeamByID(5), team);
    // Adding a team also writes it to a file named by its id, which deleting the team must remove
    // again.
    EXPECT_TRUE(std::filesystem::exists(cycleTeamFile(rig.teamDir(), 5)));

    TWindowViewer* v = rig.viewers()[2];
    // The viewer's id comes first and the team's second. Only the third viewer is named.
    ASSERT_TRUE(rig.send(command(522, kComponentMultiConsole, Body().u64(v->ID_u64p()).u64(5).take())));
    EXPECT_TRUE(v->Cycling_b8p());
    ASSERT_TRUE(testing::waitDelivering([&] { return v->PlayContext_prp().Host_pc16 == picture; }, 5s));

    const RViewerCycleTeam renamed = pictureTeam(5, u"Hall B", picture);
    // The team is replaced under its id while a viewer is still cycling it.
    ASSERT_TRUE(rig.send(command(524, kComponentTouchConsole, encodeTeam(renamed))));
    EXPECT_EQ(rig.teams->Get_TeamByID(5)->TeamName_pc16, u"Hall B");

    // A viewer id of 0 names no single viewer: it takes team 5 off the wall wherever it is
    // cycling.
    ASSERT_TRUE(rig.send(command(522, kComponentControlServer, Body().u64(0).u64(5).take())));
    EXPECT_FALSE(v->Cycling_b8p());
    EXPECT_TRUE(rig.teams->cyclingViewers(5).empty());

    // The sub-controller names a team whose file it wrote itself.
    ASSERT_TRUE(saveCycleTeam(rig.teamDir(), pictureTeam(6, u"Side", picture), platform::Log("test")));
    // From the sub-controller 523 brings an id without a team record, so the file has to be in the
    // folder before the command is sent.
    ASSERT_TRUE(rig.send(command(523, kComponentSubController, Body().u64(6).take())));
    EXPECT_EQ(rig.teams->teamCount(), 2u);

    ASSERT_TRUE(rig.send(command(525, kComponentControlServer, Body().u64(5).take())));
    EXPECT_FALSE(rig.teams->Get_TeamByID(5));
    EXPECT_FALSE(std::filesystem::exists(cycleTeamFile(rig.teamDir(), 5)));
    // As with cases, an id with all bits set means all of them. Team 6 is the one left, and its
    // file goes as well.
    ASSERT_TRUE(rig.send(command(525, kComponentControlServer, Body().u64(~0ULL).take())));
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(cycleTeamFile(rig.teamDir(), 6)));
}

// A changed team that cannot be stored leaves the old one playing and on disk.
TEST(CaseCommands, AChangedTeamThatCannotBeSavedKeepsTheOldOne) {
    CaseCommandRig rig;
    const RViewerCycleTeam old = pictureTeam(5, u"Hall", u"/p.png");
    ASSERT_TRUE(rig.teams->Add_Team(old));
    // 20000 characters need more than the 8192 bytes allowed below in any encoding, so writing
    // this team must fail, while the old one is already on disk.
    const RViewerCycleTeam bigger = pictureTeam(5, u"Hall B", std::u16string(20000, u'x'));
    {
        // The limit ends with this block, so that it does not touch the reads and the clean-up
        // that follow.
        testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        // The dispatch still accepts the command, since the datagram is well formed. The failed
        // write shows in the team being left as it was.
        ASSERT_TRUE(rig.send(command(524, kComponentControlServer, encodeTeam(bigger))));
    }
    EXPECT_EQ(rig.teams->Get_TeamByID(5), old);
    EXPECT_EQ(loadCycleTeam(rig.teamDir(), 5, platform::Log("test")), old);
}

TEST(CaseCommands, SplitTemplateByIndexLaysItsViewers) {
    CaseCommandRig rig;
    const auto file = hostpaths::splitTemplateFile(rig.wall->dir.path());
    // Places are given as parts of the wall: 21 covers the left half from 0 to 0.5 and 22 the
    // right half from 0.5 to 1.
    RTemplate_SplitsPadInfo halves{1, 2.0, {{0, 21, false, {}, {0, 0, 0.5, 1}}, {0, 22, false, {}, {0.5, 0, 1, 1}}}};
    RTemplate_SplitsPadInfo one{2, 2.0, {{0, 31, false, {}, {0, 0, 1, 1}}}};
    ASSERT_TRUE(AppendSplitsTemplate(file, halves));
    ASSERT_TRUE(AppendSplitsTemplate(file, one));
    const auto before = idsOf(rig.viewers());
    // v16 is the template's index. Two templates are stored, at 0 and 1, so 2 is past the end: the
    // command is accepted and the wall keeps its viewers.
    ASSERT_TRUE(rig.send(command(539, kComponentControlServer, {}, {0, 2})));
    EXPECT_EQ(idsOf(rig.viewers()), before);
    ASSERT_TRUE(rig.send(command(539, kComponentControlServer, {}, {0, 0})));
    EXPECT_EQ(idsOf(rig.viewers()), (std::vector<uint64_t>{21, 22}));
    // Half of the 7680 pixels is 3840. The left half ends there and the right one begins a pixel
    // further, at 3841, so neighbours do not overlap.
    EXPECT_EQ(rig.viewers()[1]->WindowRect_Split_rp(), (TRect{3841, 0, 7680, 2160}));
    ASSERT_TRUE(rig.send(command(539, kComponentTouchConsole, {}, {0, 1})));
    EXPECT_EQ(idsOf(rig.viewers()), (std::vector<uint64_t>{31}));
}

// Shortens a datagram and writes the new length into the head's size field, whose low two bytes
// are 4 and 5. Head and length then agree, and what remains wrong is the missing part of the body.
// The upper two size bytes stay 0, which fits these short messages.
Bytes cut(Bytes m, size_t size) {
    m.resize(size);
    m[4] = static_cast<uint8_t>(size);
    m[5] = static_cast<uint8_t>(size >> 8);
    return m;
}

struct Short {
    const char* name;
    Bytes message;
};
class ShortCommand : public ::testing::TestWithParam<Short> {};

TEST_P(ShortCommand, IsDroppedWhole) {
    CaseCommandRig rig;
    // The case and the team are there for the cut commands to spoil. Each name or id in the rows
    // below would show if a part of the message were carried out.
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"Kept").take())));
    ASSERT_TRUE(rig.teams->Add_Team(pictureTeam(5, u"Kept", u"/p.png")));
    const auto viewers = idsOf(rig.viewers());
    EXPECT_FALSE(rig.send(GetParam().message));
    // Counted once, so the complete 512 above did not add to it.
    EXPECT_EQ(rig.dispatch->stats().Malformed, 1u);
    EXPECT_EQ(rig.cases->CaseInfoList().size(), 1u);
    EXPECT_TRUE(rig.cases->CaseInfoList()[0]->Head_r.Checked_b8);
    EXPECT_EQ(rig.teams->teamCount(), 1u);
    EXPECT_EQ(rig.teams->Get_TeamByID(5)->TeamName_pc16, u"Kept");
    EXPECT_EQ(idsOf(rig.viewers()), viewers);
}
// Each cut falls inside the body that the command needs. 28 leaves 24 bytes of head and half an
// id; 36 from a console leaves head, login id and half an id. For the team on a viewer, 36 leaves
// a whole viewer id and half a team id, which must not pass as a viewer with no team.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShortCommand,
    ::testing::Values(
        Short{"CreateWithItsNameCut", cut(command(512, kComponentControlServer, Body().text(u"Evening").take()), 30)},
        Short{"DeleteWithHalfAnId", cut(command(513, kComponentControlServer, Body().u64(901).take()), 28)},
        Short{"PlanWithHalfAnId", cut(command(514, kComponentControlServer, Body().u64(901).take(), {0, 0, 0}), 28)},
        Short{"ShowWithoutId", cut(command(515, kComponentControlServer, Body().u64(901).take()), 24)},
        Short{"ConsoleShowWithoutItsId", cut(command(515, kComponentTouchConsole, Body().u64(901).take()), 36)},
        Short{"TeamOnViewerWithoutTeam", cut(command(522, kComponentControlServer, Body().u64(0).u64(5).take()), 36)},
        Short{"TeamRecordCut", [] {
                  // The name differs from the kept team's, so a record applied in part would be
                  // seen in the check on the name.
                  RViewerCycleTeam t = pictureTeam(5, u"Changed", u"/p.png");
                  return cut(command(524, kComponentControlServer, encodeTeam(t)), 60);
              }()},
        Short{"TeamIdCut", cut(command(524, kComponentSubController, Body().u64(5).take()), 30)},
        Short{"DeleteTeamWithHalfAnId", cut(command(525, kComponentControlServer, Body().u64(5).take()), 28)}),
    testsupport::RowName{});

}  // namespace
}  // namespace viewers

namespace viewers {
namespace {

// Writes the expected head field by field and not through makeHead, so a mistake there cannot hide
// in both sides of the comparison. The size starts at byte 4, the sub type at 10, v16 at 18 and
// v32 at 20.
void putHead(common::ByteWriter& w, uint16_t size, int16_t v16, int32_t v32) {
    w.u16(0x4B57);
    w.u8(0x20);
    w.u8(0);
    w.u32(size);
    w.u8(0);
    w.u8(1);
    w.u16(202);
    w.u16(1);
    w.u16(30006);
    w.u16(30014);
    w.i16(v16);
    w.i32(v32);
}

// The length counts bytes and includes the closing zero: "B" gives 2 * 1 + 2 = 4, then two bytes
// of text and two of zero.
void putText(common::ByteWriter& w, std::u16string_view t) {
    w.u16(static_cast<uint16_t>(2 * t.size() + 2));
    for (char16_t c : t) w.u16(c);
    w.u16(0);
}

TEST(CaseList, TheListMessageIsByteExactAndEmptyIsTheBareHead) {
    CaseCommandRig rig(true);
    rig.caseList->Refresh();
    Bytes empty;
    {
        common::ByteWriter w(empty);
        // With no cases the message ends with the head: its size is 24 and its count 0.
        putHead(w, 24, -1, 0);
    }
    ASSERT_FALSE(rig.sentWith(202).empty());
    EXPECT_EQ(rig.sentWith(202).back(), empty);

    // Six characters, two of them outside ASCII. They take 12 bytes in the message, so a length
    // counted in any other encoding would not match.
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"Café Ω").take())));
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(901).take(), {1, 75, 0})));
    // 86399 is the last second of a day and 6 the last weekday, the upper ends of both ranges.
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(901).take(), {3, 6, 86399})));
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(901).take(), {2, 1, 6})));
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"B").take())));
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(902).take(), {0, 0, 0})));
    rig.caseList->Refresh();
    // Taken from the case and not written out here. Both cases were made on the same wall, so it
    // serves for the two of them.
    const auto bg = rig.cases->GetCaseInfo(901)->BackgroundImageFile_pc16;
    Bytes expected;
    common::ByteWriter w(expected);
    // 64 is the 56 fixed bytes of an item plus a length and a closing zero, two bytes each, for
    // its two texts. The characters add two bytes each: 12 for the six in this name.
    const size_t itemA = 64 + 2 * 6 + 2 * bg.size();
    const size_t itemB = 64 + 2 * 1 + 2 * bg.size();
    putHead(w, static_cast<uint16_t>(24 + itemA + itemB), -1, 2);
    // The items follow in the order the cases were made. Where the two differ, 901 has the values
    // set above and 902 the defaults, apart from its check, which was taken off.
    for (uint64_t id : {901, 902}) {
        w.u64(id);
        w.u8(id == 901 ? 1 : 0);
        w.u8(0);
        w.u16(8);
        w.u16(id == 901 ? 75 : 10);
        w.zeros(3);
        for (int d = 0; d < 7; ++d) w.u8(id == 901 && d == 6 ? 1 : 0);
        // Seven day flags are followed by eight times. The last has no flag and is 0 for both
        // cases.
        for (int d = 0; d < 8; ++d) w.u32(id == 901 && d == 6 ? 86399 : 0);
        putText(w, id == 901 ? u"Café Ω" : u"B");
        putText(w, bg);
    }
    EXPECT_EQ(rig.sentWith(202).back(), expected);
}

TEST(CaseList, ACaseSetShrinkingFromFiveToThreeLeavesThreeTiles) {
    CaseCommandRig rig(true);
    for (auto name : {u"A", u"B", u"C", u"D", u"E"})
        ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    // The case set's refresh event puts the tiles' update in the queue, and the wait below
    // delivers it.
    rig.cases->Refresh();
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.caseList->ItemCount_n32p() == 5; }, 5s));
    EXPECT_TRUE(rig.caseList->Get_ObjectViewItem(4)->HasImage());
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(902).take())));
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(904).take())));
    // Removed before the refresh, so E has no picture when its tile is filled. The third tile held
    // C with a picture until now, and that picture must not stay.
    std::filesystem::remove(rig.cases->ThumbnailFile(905));
    rig.cases->Refresh();
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.caseList->ItemCount_n32p() == 3; }, 5s));
    std::vector<QString> names;
    for (int i = 0; i < 3; ++i) names.push_back(rig.caseList->Get_ObjectViewItem(i)->Name_s16p());
    EXPECT_EQ(names, (std::vector<QString>{"A", "C", "E"}));
    EXPECT_TRUE(rig.caseList->Get_ObjectViewItem(0)->HasImage());
    EXPECT_FALSE(rig.caseList->Get_ObjectViewItem(2)->HasImage()) << "no .bmp: no picture";
    EXPECT_EQ(rig.caseList->Get_ObjectViewItem(2)->ID_u64p, 905u);
    // Byte 20 is the low byte of the head's v32, which holds the number of cases.
    EXPECT_EQ(rig.sentWith(202).back()[20], 3);
}

// Notes which widget a drag would carry and returns at once, so no real drag takes over the test.
// Both ways of starting one are noted alike.
struct CaseDragStarter : panel::DragStarter {
    std::vector<QWidget*> started;
    int finished = 0;
    void StartDrag(QWidget* source, bool) override { started.push_back(source); }
    void StartDrag(QWidget* source, const QRect&) override { started.push_back(source); }
    void Finished() override { ++finished; }
};

// Delivers the event directly, so its effects can be checked on the next line. As Qt has it,
// button is the one that changed and held the ones down afterwards: a press has left in both, a
// release has left and none, a move has none and left.
void sendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(to.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&to, &e);
}

// A press anywhere on a tile but its controls selects it; a drag beyond 10
// pixels carries the tile itself, so a drop on the wall knows its case.
TEST(CaseList, APressSelectsATileAndOnlyAMoveBeyondTenPixelsDragsIt) {
    CaseCommandRig rig(true);
    auto& list = *rig.caseList;
    list.SetItemColor_n32p(0x111111);
    list.SetItemSelectedColor_n32p(0x00CCFF);
    for (auto name : {u"A", u"B", u"C"})
        ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    rig.caseList->Refresh();
    std::vector<std::pair<QWidget*, bool>> selections;
    list.OnSelectItemEvent = [&](panel::TTileBox&, panel::TViewTile* t, bool on) { selections.emplace_back(t, on); };
    std::vector<QWidget*> clicks, doubles;
    list.OnItemClick = [&](panel::TViewTile& t) { clicks.push_back(&t); };
    list.OnItemDblClick = [&](panel::TViewTile& t) { doubles.push_back(&t); };
    panel::TPreviewCaseViewItem* b = list.Get_ObjectViewItem(1);
    ASSERT_NE(b, nullptr);
    const QPoint onPicture = b->Image_tm->geometry().center();
    // The events below are sent straight to the tile and pass by Qt's search for the widget under
    // the mouse. This makes sure that a real press at this point would reach the tile too.
    ASSERT_EQ(b->childAt(onPicture), nullptr) << "the picture takes the press from its tile";

    sendMouse(*b, QEvent::MouseButtonPress, onPicture, Qt::LeftButton, Qt::LeftButton);
    sendMouse(*b, QEvent::MouseButtonRelease, onPicture, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list.ItemIndex_n32p(), 1);
    EXPECT_EQ(list.Selected(), b);
    EXPECT_EQ(b->Color(), 0x00CCFF);
    EXPECT_EQ(list.Get_ObjectViewItem(0)->Color(), 0x111111);
    // One entry: nothing was selected before, so there is no tile to report as deselected.
    EXPECT_EQ(selections, (std::vector<std::pair<QWidget*, bool>>{{b, true}}));
    EXPECT_EQ(clicks, std::vector<QWidget*>{b});
    sendMouse(*b, QEvent::MouseButtonDblClick, onPicture, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubles, std::vector<QWidget*>{b});

    CaseDragStarter starter;
    // The starter is set for the whole program while this one lives on the test's stack, so it has
    // to be taken out again before the test returns.
    panel::setDragStarter(&starter);
    struct Move {
        QPoint by;
        bool drags;
    };
    // The distance is measured on each axis by itself: {10, 10} lies about 14 pixels away and
    // still starts no drag, while 11 on one axis does.
    for (const Move m : {Move{{10, 0}, false}, Move{{0, -10}, false}, Move{{10, 10}, false}, Move{{11, 0}, true},
                         Move{{0, 11}, true}}) {
        starter.started.clear();
        sendMouse(*b, QEvent::MouseButtonPress, onPicture, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*b, QEvent::MouseMove, onPicture + m.by, Qt::NoButton, Qt::LeftButton);
        sendMouse(*b, QEvent::MouseButtonRelease, onPicture + m.by, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(starter.started, m.drags ? std::vector<QWidget*>{b} : std::vector<QWidget*>{})
            << m.by.x() << "," << m.by.y();
    }
    // Two of the five moves became drags, and each was reported as finished once.
    EXPECT_EQ(starter.finished, 2);
    list.SetCanDragItem_b8p(false);
    starter.started.clear();
    // 40 pixels are far beyond the limit, so the list's setting is the reason that nothing starts.
    sendMouse(*b, QEvent::MouseButtonPress, onPicture, Qt::LeftButton, Qt::LeftButton);
    sendMouse(*b, QEvent::MouseMove, onPicture + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(*b, QEvent::MouseButtonRelease, onPicture + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(starter.started.empty()) << "the list forbids drags";
    panel::setDragStarter(nullptr);
}

// Turning the wheel over a play-time box nobody edits scrolls the list; the
// box would otherwise change the case's play time at its next focus loss.
TEST(CaseList, TheWheelOverAPlayTimeScrollsTheListAndChangesNoValue) {
    CaseCommandRig rig(true);
    for (auto name : {u"A", u"B", u"C"})
        ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    rig.caseList->Refresh();
    auto& list = *rig.caseList;
    // The rig keeps ownership, and with no Qt parent the list is simply a window of its own.
    list.setParent(nullptr);  // shown alone: its page stays hidden
    // The height is small enough for three tiles to need scrolling. Events are then processed so
    // that the scroll bar has its range before it is checked.
    list.resize(760, 300);
    list.show();
    QApplication::processEvents();
    // The bar must have more than one wheel step left, or the 25 expected below would be cut short
    // by the end of the range.
    ASSERT_GT(list.verticalScrollBar()->maximum(), 25);
    auto* box = list.Get_ObjectViewItem(0)->PlayTime_NumberBox_tm;
    const int before = box->value();
    // An angle of -120 is one notch of a usual wheel, turned down. The list moves 25 for it.
    QWheelEvent wheel(QPointF(5, 5), QPointF(box->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->value(), before);
    EXPECT_EQ(list.verticalScrollBar()->value(), 25);
}

// The box takes the value when it loses the focus; below 10 becomes 10.
struct PlayTimeCase {
    const char* name;
    int typed;
    int stored;
};
class CaseListPlayTime : public ::testing::TestWithParam<PlayTimeCase> {};

TEST_P(CaseListPlayTime, IsTakenOnFocusLoss) {
    CaseCommandRig rig(true);
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"A").take())));
    // The stored time is moved to 30, away from a new case's 10. The rows that expect 10 can then
    // only pass if the box's value was really written.
    ASSERT_TRUE(rig.send(command(514, kComponentControlServer, Body().u64(901).take(), {1, 30, 0})));
    rig.caseList->Refresh();
    auto* box = rig.caseList->Get_ObjectViewItem(0)->PlayTime_NumberBox_tm;
    // Setting the value is not enough to store it. The box passes it on when editing ends, so the
    // signal sent on the next line plays the part of the lost focus.
    box->setValue(GetParam().typed);
    emit box->editingFinished();
    EXPECT_EQ(box->value(), GetParam().stored);
    TVideoPreviewCaseSet reloaded{rig.cases->CaseSetFile_s16p()};
    reloaded.Refresh();
    EXPECT_EQ(reloaded.CaseInfoList().at(0)->Head_r.CycleTime_u16, GetParam().stored);
}
// Values below 10 are raised to it, both in the box and in the file. 65535 is the most that the
// 16-bit play time can hold.
INSTANTIATE_TEST_SUITE_P(Values, CaseListPlayTime,
                         ::testing::Values(PlayTimeCase{"zero", 0, 10}, PlayTimeCase{"nine", 9, 10},
                                           PlayTimeCase{"ten", 10, 10}, PlayTimeCase{"eleven", 11, 11},
                                           PlayTimeCase{"largest", 65535, 65535}),
                         testsupport::RowName());

// The cases page's buttons and the console rows that press them.
TEST(CasesPage, ACaseMadeOnThePageMatchesOneMadeBy512) {
    CaseCommandRig rig;
    rig.casesPage->NewCase_Edit()->setText(QStringLiteral("Noon"));
    ASSERT_TRUE(rig.casesPage->CreateCase_Button_tcClick());
    EXPECT_TRUE(rig.casesPage->NewCase_Edit()->text().isEmpty());
    // Left in the edit to show that the row uses the name from its datagram and not what the
    // operator has typed.
    rig.casesPage->NewCase_Edit()->setText(QStringLiteral("typed by the operator"));
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"Noon").take())));
    EXPECT_TRUE(rig.casesPage->NewCase_Edit()->text().isEmpty()) << "the row clears the edit";

    const auto list = rig.cases->CaseInfoList();
    ASSERT_EQ(list.size(), 2u);
    // The second case is copied and given the first one's id, so the whole records can be
    // compared. Anything the button and the row did differently would show.
    RPreviewCaseInfo byRow = *list[1];
    ASSERT_NE(byRow.Head_r.ID_u64, list[0]->Head_r.ID_u64);
    byRow.Head_r.ID_u64 = list[0]->Head_r.ID_u64;
    EXPECT_EQ(byRow, *list[0]);
    EXPECT_EQ(list[0]->ViewerList_t.size(), 8u);
    EXPECT_EQ(rig.caseList->ItemCount_n32p(), 2) << "the tiles follow at once";
    const auto lists = rig.sentWith(panel::kCaseListSubType);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back()[20], 2) << "the control server's list too";
    for (const auto& c : list) EXPECT_TRUE(std::filesystem::exists(rig.cases->ThumbnailFile(c->Head_r.ID_u64)));

    // Announced alike to the control server, but for the id.
    auto added = rig.sentWith(kSubCaseAdded);
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(added[0].size(), added[1].size());
    const size_t idAt = kMessageHeadSize;
    // The id is the first thing behind the head. With its eight bytes cleared in both, the rest,
    // the picture included, must match byte for byte.
    for (auto& m : added) {
        ASSERT_GT(m.size(), idAt + 8);
        std::fill_n(m.begin() + static_cast<std::ptrdiff_t>(idAt), 8, uint8_t{0});
    }
    EXPECT_EQ(added[0], added[1]);
}

TEST(CasesPage, AnEmptyNameMakesNoCase) {
    CaseCommandRig rig;
    // Blanks alone count as no name, so the button reports that it made nothing. The row with an
    // empty text is still accepted as a command, yet makes no case either.
    rig.casesPage->NewCase_Edit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(rig.casesPage->CreateCase_Button_tcClick());
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"").take())));
    EXPECT_TRUE(rig.cases->CaseInfoList().empty());
    EXPECT_TRUE(rig.sentWith(kSubCaseAdded).empty());
}

enum class EPress { Button, Row };
// One way of deleting among the cases 901 and 902, with what must be left and how often the
// operator is asked.
struct CaseDelete {
    const char* name;
    EPress press;
    bool all;
    int32_t tag;   // the button's Tag; rows press with -1
    bool answer;   // what the operator says when asked
    size_t left;   // cases after the press
    size_t asked;  // questions put
};
class CaseDeleting : public ::testing::TestWithParam<CaseDelete> {};

TEST_P(CaseDeleting, AsksOnlyAnUntaggedButton) {
    const CaseDelete& p = GetParam();
    CaseCommandRig rig;
    for (auto name : {u"A", u"B"}) ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(name).take())));
    rig.answer = p.answer;
    if (p.press == EPress::Row) {
        ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(p.all ? ~0ULL : 901).take())));
    } else if (p.all) {
        rig.casesPage->DeleteAllCase_Button_tcClick(p.tag);
    } else {
        // The button deletes what is selected, so 901 is selected first. The row names its case by
        // id instead.
        ASSERT_TRUE(rig.casesPage->SelectCase(901));
        rig.casesPage->DeleteCase_Button_tcClick(p.tag);
    }
    EXPECT_EQ(rig.asked.size(), p.asked);
    const auto list = rig.cases->CaseInfoList();
    ASSERT_EQ(list.size(), p.left);
    EXPECT_EQ(rig.caseList->ItemCount_n32p(), static_cast<int>(p.left));
    if (p.left == 1) {
        EXPECT_EQ(list[0]->Head_r.ID_u64, 902u) << "the selected case goes, no other";
    }
    TVideoPreviewCaseSet reloaded{rig.cases->CaseSetFile_s16p()};
    reloaded.Refresh();
    EXPECT_EQ(reloaded.CaseInfoList().size(), p.left);
    // One message is sent whether one case goes or all of them, and none when the operator says
    // no.
    EXPECT_EQ(rig.sentWith(kSubCaseDeleted).size(), p.left == 2 ? 0u : 1u);
}
// Tag 0 asks and -1 does not. The tagged buttons and the rows have the answer set to no and still
// delete, which shows that the answer is not consulted.
INSTANTIATE_TEST_SUITE_P(
    Presses, CaseDeleting,
    ::testing::Values(CaseDelete{"one_cancelled", EPress::Button, false, 0, false, 2, 1},
                      CaseDelete{"one_confirmed", EPress::Button, false, 0, true, 1, 1},
                      CaseDelete{"one_tagged", EPress::Button, false, -1, false, 1, 0},
                      CaseDelete{"all_cancelled", EPress::Button, true, 0, false, 2, 1},
                      CaseDelete{"all_confirmed", EPress::Button, true, 0, true, 0, 1},
                      CaseDelete{"all_tagged", EPress::Button, true, -1, false, 0, 0},
                      CaseDelete{"row_one", EPress::Row, false, -1, false, 1, 0},
                      CaseDelete{"row_all", EPress::Row, true, -1, false, 0, 0}),
    testsupport::RowName());

TEST(CasesPage, DeleteWithoutASelectionOrAnUnknownIdDeletesNothing) {
    CaseCommandRig rig;
    ASSERT_TRUE(rig.send(command(512, kComponentControlServer, Body().text(u"A").take())));
    // Nothing is selected, so the button reports that it deleted nothing, even with the tag that
    // skips the question.
    EXPECT_FALSE(rig.casesPage->DeleteCase_Button_tcClick(-1));
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(12345).take())));
    // In this command 0 is just an unknown id. Deleting all takes the id with every bit set.
    ASSERT_TRUE(rig.send(command(513, kComponentControlServer, Body().u64(0).take())));
    EXPECT_EQ(rig.cases->CaseInfoList().size(), 1u);
    EXPECT_TRUE(rig.asked.empty());
}

TEST(CasesPage, CycleAndPlanButtonsFollowTheCycler) {
    testsupport::LanguageTree tree;
    // With the language fixed at 1033 the test tree gives each text as language and item number,
    // so "1033:11" names exactly which text a button has taken.
    TLanguageManager language(tree.path(), [] { return 1033u; });
    CaseCommandRig rig(false, &language);
    panel::TCasesPage& page = *rig.casesPage;
    struct Buttons {
        std::string cycle;
        bool cycleEnabled;
        std::string plan;
        bool planEnabled;
    };
    auto buttons = [&] {
        return Buttons{page.CycleCase_Button()->text().toStdString(), page.CycleCase_Button()->isEnabled(),
                       page.PlanCase_Button()->text().toStdString(), page.PlanCase_Button()->isEnabled()};
    };
    // Each step compares both buttons, since starting one kind of cycle also changes the other's.
    auto expect = [&](const char* step, Buttons want) {
        const Buttons got = buttons();
        EXPECT_EQ(got.cycle, want.cycle) << step;
        EXPECT_EQ(got.cycleEnabled, want.cycleEnabled) << step;
        EXPECT_EQ(got.plan, want.plan) << step;
        EXPECT_EQ(got.planEnabled, want.planEnabled) << step;
    };
    // The running kind's button changes its text and stays enabled, so that it can stop the cycle.
    // The other one is disabled until then.
    const Buttons idle{"1033:11", true, "1033:1836", true};
    const Buttons plain{"1033:185", true, "1033:1836", false};
    const Buttons plan{"1033:11", false, "1033:1837", true};
    expect("at the start", idle);

    page.PlanCase_Button_tcClick();
    ASSERT_TRUE(rig.cycler->Cycling_b8p());
    EXPECT_EQ(rig.cycler->CycleKind_u8p(), kWeeklyPlan);
    expect("plan pressed", plan);
    // The command may change the kind even though the cycle button is disabled at this point.
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {1, 0})));
    EXPECT_EQ(rig.cycler->CycleKind_u8p(), kPlainCycle);
    expect("511 plain over the plan", plain);
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {1, 1})));
    EXPECT_EQ(rig.cycler->CycleKind_u8p(), kWeeklyPlan);
    expect("511 plan", plan);
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {1, 1})));
    EXPECT_TRUE(rig.cycler->Cycling_b8p()) << "a second 511 of the running kind leaves it running";
    ASSERT_TRUE(rig.send(command(511, kComponentControlServer, {}, {0, 1})));
    EXPECT_FALSE(rig.cycler->Cycling_b8p());
    expect("511 stop", idle);

    page.CycleCase_Button_tcClick();
    EXPECT_TRUE(rig.cycler->Cycling_b8p());
    expect("cycle pressed", plain);
    page.CycleCase_Button_tcClick();
    EXPECT_FALSE(rig.cycler->Cycling_b8p());
    expect("cycle pressed again", idle);

    // Started elsewhere (work-state restore): the panel's timer step catches up.
    rig.cycler->StartCycle_PreviewCase(kWeeklyPlan);
    page.FollowCycler();
    expect("the timer's step", plan);
}

TEST(CasesPage, TheTeamRowsKeepThePagesTeamList) {
    CaseCommandRig rig;
    const auto picture = testing::scratchFile(rig.wall->dir, "team.png");
    ASSERT_TRUE(rig.send(command(523, kComponentControlServer, encodeTeam(pictureTeam(5, u"Hall", picture)))));
    panel::TListView& rows = rig.teamPage->Teams();
    // The first sub item holds the team's id as text, so a row is found by id and not by its name,
    // which changes below.
    const int row = rows.FindBySubItem(0, QStringLiteral("5"));
    ASSERT_GE(row, 0);
    EXPECT_FALSE(rig.teamPage->SelectTeamByID(0));
    EXPECT_FALSE(rig.teamPage->SelectTeamByID(99));
    EXPECT_EQ(rows.ItemIndex(), -1);
    ASSERT_TRUE(rig.teamPage->SelectTeamByID(5)) << "a clicked viewer's team";
    EXPECT_EQ(rows.ItemIndex(), row);
    ASSERT_TRUE(rig.send(command(524, kComponentTouchConsole, encodeTeam(pictureTeam(5, u"Hall B", picture)))));
    // Looked up again, because the reload may have put the team in another row.
    const int renamed = rows.FindBySubItem(0, QStringLiteral("5"));
    ASSERT_GE(renamed, 0);
    EXPECT_EQ(rows.Caption(renamed), QStringLiteral("Hall B"));
    EXPECT_EQ(rows.ItemIndex(), renamed) << "a selected team stays selected, reloaded";
    EXPECT_EQ(rig.teamPage->Items().ItemCount_n32p(), 1);

    TWindowViewer* v = rig.viewers()[2];
    ASSERT_TRUE(rig.send(command(522, kComponentControlServer, Body().u64(v->ID_u64p()).u64(5).take())));
    ASSERT_TRUE(v->Cycling_b8p());
    // The mark for a cycling team is brought up to date by this call. After the stop below it has
    // to go without one.
    rig.teamPage->RefreshCycleImages();
    EXPECT_EQ(rows.ImageIndex(renamed), panel::TViewerCycleTeamPage::kCyclingImage);
    // Here too the id names no single viewer, and the team stops in the viewer that was cycling
    // it.
    ASSERT_TRUE(rig.send(command(522, kComponentControlServer, Body().u64(~0ULL).u64(5).take())));
    EXPECT_FALSE(v->Cycling_b8p());
    EXPECT_EQ(rows.ImageIndex(renamed), -1);

    ASSERT_TRUE(rig.send(command(525, kComponentControlServer, Body().u64(5).take())));
    EXPECT_EQ(rows.FindBySubItem(0, QStringLiteral("5")), -1);
    EXPECT_EQ(rows.ItemIndex(), -1);
}

// The host's own wiring of the team page: the team starts in the active viewer.
TEST(CasesPage, ABuiltTeamDoubleClickedPlaysItsItemsInOrder) {
    CaseCommandRig rig;
    std::vector<std::u16string> files;
    // The files are put where the rig's depot folder for type 1 points. The page is given only
    // type and name and has to build the same full path.
    for (const char* f : {"a.png", "b.png", "c.png"}) {
        testing::scratchFile(rig.wall->dir, std::string("Depot/1/") + f);
        files.push_back((rig.wall->dir.path() / "Depot" / "1" / f).u16string());
        rig.sources.depotFiles.push_back({1, QString::fromUtf8(f)});
    }
    panel::TViewerCycleTeamPage& page = *rig.teamPage;
    page.AddTeam();
    // The rows are dropped in the order a, b, c, which is the order they must play in.
    for (int row = 0; row < 3; ++row) ASSERT_TRUE(page.DropSource(panel::TViewerCycleTeamPage::ESource::Depot, row));
    page.EditorName().setText(QStringLiteral("Lobby"));
    // The id is read before OK hands it out and raises the counter. Afterwards this member would
    // name the next team.
    const uint64_t id = rig.nextTeamId;
    ASSERT_TRUE(page.OK());
    page.SelectTeam(page.Teams().FindBySubItem(0, QString::number(id)));

    TWindowViewer* active = rig.viewers()[3];
    // The double click names no viewer: the team goes to the active one, so the fourth viewer is
    // made active first.
    rig.face().ActiveViewer(active, false, 0);
    ASSERT_TRUE(page.TeamDoubleClick());
    auto shown = [&] { return active->PlayContext_prp().Host_pc16; };
    ASSERT_TRUE(testing::waitDelivering([&] { return shown() == files[0]; }, 5s));
    for (size_t k = 1; k < files.size(); ++k) {
        // The clock is moved by hand to 10 and then 20 seconds, when the second and third items
        // are due. Each is waited for before the next step, so a skipped item would be noticed.
        rig.clock = static_cast<int64_t>(10 * k);
        ASSERT_TRUE(testing::waitDelivering([&] { return shown() == files[k]; }, 5s)) << "item " << k;
    }
    // The other seven viewers must be left alone.
    for (TWindowViewer* v : rig.viewers()) {
        if (v != active) {
            EXPECT_FALSE(v->Cycling_b8p());
        }
    }
}

}  // namespace
}  // namespace viewers
