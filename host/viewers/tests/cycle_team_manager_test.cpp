// Cycle teams with their real files: the thread moves a viewer through its
// team's items on a clock set by the test, and the team list goes to the
// control server as the teams change.
#include <gtest/gtest.h>

#include <atomic>

#include "common/base/message.h"
#include "host/core/start/host_paths.h"
#include "host/viewers/cases/case_show_messages.h"
#include "host/viewers/tests/case_wall.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "testsupport/file_size_limit.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Runs the team manager on real team files against a two-viewer wall, with the clock and both
// outgoing message channels held by the test. In TeamRig the viewers reach the manager through
// callbacks, and the manager posts items to a receiver whose table hands them to the wall. Items
// therefore change only while the test delivers messages, which is why the tests wait with
// waitShows() after moving the clock.
RViewerCycleTeam_ItemInfo pictureItem(std::u16string file, uint32_t seconds) {
    RViewerCycleTeam_ItemInfo i;
    i.Head_r.PlayKind_r.MainKind_u8 = 1;
    i.Head_r.PlaySeconds_u32 = seconds;
    i.Host_pc16 = std::move(file);
    i.Name_pc16 = u"item";
    return i;
}

struct TeamRig {
    TeamRig() {
        ViewerLinks links;
        // The wall is made before the manager and outlives it, so these callbacks can run while
        // teams is null.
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
        TViewerCycleTeamManager::Settings s;
        s.teamDir = hostpaths::cycleTeamDir(wall->dir.path());
        s.timing = {2ms, 1ms};
        s.runSeconds = [this] { return clock.load(); };
        TViewerCycleTeamManager::Links l;
        // The span is only a view of the sender's bytes, so they are copied, and under the lock
        // because the manager has a thread of its own. The returned size reports the whole message
        // as sent.
        l.sendToBXOG = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            toServer.emplace_back(m.begin(), m.end());
            return int32_t(m.size());
        };
        l.sendToQFW = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            toSubController.emplace_back(m.begin(), m.end());
            return int32_t(m.size());
        };
        l.post = [this](int m, int64_t w, int64_t lp, std::unique_ptr<platform::MessagePayload> p) {
            return platform::postMessage(&receiver, m, w, lp, std::move(p));
        };
        teams = std::make_unique<TViewerCycleTeamManager>(s, l);
    }
    ~TeamRig() {
        teams.reset();  // no item is posted after this
        wall.reset();
    }
    std::u16string shownBy(const TWindowViewer& v) { return v.PlayContext_prp().Host_pc16; }
    bool waitShows(const TWindowViewer& v, const std::u16string& file) {
        return testing::waitDelivering([&] { return shownBy(v) == file; }, 5s);
    }
    // Gives back a copy, so that the caller can read it after the lock is released.
    std::vector<Bytes> sentToServer() {
        std::lock_guard lock(mutex);
        return toServer;
    }

    // The receiver, the clock, the mutex and the lists stand before teams because the manager's
    // callbacks use them; they must outlive it.
    platform::MessageReceiver receiver{"test"};
    std::unique_ptr<testing::WallRig> wall;
    std::atomic<int64_t> clock{100};
    std::mutex mutex;  // guards the two lists
    std::vector<Bytes> toServer, toSubController;
    std::unique_ptr<TViewerCycleTeamManager> teams;
};

// The items last 2, 3 and 1 seconds from a start at 100, so the changes fall at 102, 105 and 106.
TEST(CycleTeams, AViewerPlaysItsTeamsItemsInOrderOnTheClock) {
    TeamRig rig;
    const auto a = testing::scratchFile(rig.wall->dir, "a.png");
    const auto b = testing::scratchFile(rig.wall->dir, "b.png");
    const auto c = testing::scratchFile(rig.wall->dir, "c.png");
    RViewerCycleTeam team{7, 0, u"Lobby", {pictureItem(a, 2), pictureItem(b, 3), pictureItem(c, 1)}};
    ASSERT_TRUE(rig.teams->Add_Team(team));
    TWindowViewer& v = *rig.wall->viewers()[1];
    ASSERT_TRUE(v.StartCycle(7));
    EXPECT_TRUE(v.Cycling_b8p());
    EXPECT_EQ(rig.teams->cyclingViewers(7), (std::vector<uint64_t>{v.ID_u64p()}));

    ASSERT_TRUE(rig.waitShows(v, a));
    rig.clock = 101;  // one second of two: a stays
    // Ten further passes show that the thread looked at the clock at 101 and kept the item.
    // Checking at once could pass merely because the thread had not run yet.
    const uint64_t passes = rig.teams->cyclePasses();
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.teams->cyclePasses() > passes + 10; }, 5s));
    EXPECT_EQ(rig.shownBy(v), a);
    rig.clock = 102;
    ASSERT_TRUE(rig.waitShows(v, b));
    rig.clock = 105;
    ASSERT_TRUE(rig.waitShows(v, c));
    rig.clock = 106;  // past the last item: one tick without, then from the start
    ASSERT_TRUE(rig.waitShows(v, a));
    EXPECT_TRUE(v.Cycling_b8p());

    // Leaving the team happens within the call, so the checks after it need no waiting.
    v.StopPlay(true);
    EXPECT_TRUE(rig.teams->cyclingViewers(7).empty());
    EXPECT_FALSE(v.Cycling_b8p());
}

struct TeamList {
    int32_t count;
    std::vector<RViewerCycleTeam> teams;
};

// Takes the list message apart: a head whose value is the team count, then the encoded teams back
// to back, each found by the size in its own bytes 4 to 7.
TeamList readTeamList(const Bytes& m) {
    const auto head = RMessageHead_Head::read(m);
    EXPECT_TRUE(head);
    EXPECT_EQ(head->MainType_e8, kMainQuery);
    EXPECT_EQ(head->SubType_e16, kSubTeamList);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    EXPECT_EQ(head->Head_r.Size_u32, m.size());
    TeamList out{head->Value_n32, {}};
    size_t at = kMessageHeadSize;
    while (at + 8 <= m.size()) {
        // The top byte is made unsigned before the shift, since a value of 128 or more would
        // otherwise reach the sign bit of an int.
        const uint32_t size = m[at + 4] | m[at + 5] << 8 | m[at + 6] << 16 | uint32_t(m[at + 7]) << 24;
        // A size of zero would keep the loop on the same spot for ever. Leaving early makes the
        // check after the loop fail, because bytes are left over.
        if (size == 0 || at + size > m.size()) break;
        auto t = Decode_TeamData(std::span(m).subspan(at, size));
        EXPECT_TRUE(t);
        if (t) out.teams.push_back(*t);
        at += size;
    }
    EXPECT_EQ(at, m.size());
    return out;
}

TEST(CycleTeams, TheTeamListGoesToTheControlServerOnEveryChange) {
    TeamRig rig;
    ASSERT_EQ(rig.sentToServer().size(), 1u);  // at start, no teams yet
    EXPECT_EQ(rig.sentToServer()[0].size(), 24u);
    EXPECT_EQ(readTeamList(rig.sentToServer()[0]).count, 0);

    const RViewerCycleTeam one{1, 0, u"One", {pictureItem(u"/x.png", 5)}};
    const RViewerCycleTeam two{2, 0, u"Two", {pictureItem(u"/y.png", 5), pictureItem(u"/z.png", 9)}};
    ASSERT_TRUE(rig.teams->Add_Team(one));
    ASSERT_TRUE(rig.teams->Add_Team(two));
    auto list = readTeamList(rig.sentToServer().back());
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.teams, (std::vector<RViewerCycleTeam>{one, two}));
    // One message for each added team and none at start, unlike the list to the control server.
    ASSERT_EQ(rig.toSubController.size(), 2u);
    // The 24-byte head is followed by eight bytes that begin with 2, the ID of the team just
    // added.
    EXPECT_EQ(rig.toSubController[1].size(), 32u);
    EXPECT_EQ(rig.toSubController[1][10], kSubTeamAdded & 0xFF);
    EXPECT_EQ(rig.toSubController[1][24], 2);

    // Another program wrote team 1 anew: reloading it sends the list again.
    RViewerCycleTeam changed = one;
    changed.TeamName_pc16 = u"Renamed";
    // Saved past the manager, whose list still holds the old name until Refresh_Team reads the
    // file.
    ASSERT_TRUE(saveCycleTeam(hostpaths::cycleTeamDir(rig.wall->dir.path()), changed, platform::Log("test")));
    ASSERT_TRUE(rig.teams->Refresh_Team(1));
    EXPECT_EQ(readTeamList(rig.sentToServer().back()).teams, (std::vector<RViewerCycleTeam>{changed, two}));

    rig.teams->Delete_AllTeam();
    EXPECT_EQ(rig.sentToServer().back().size(), 24u);
    EXPECT_EQ(readTeamList(rig.sentToServer().back()).count, 0);
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    EXPECT_TRUE(loadCycleTeams(hostpaths::cycleTeamDir(rig.wall->dir.path()), platform::Log("test")).empty());
}

TEST(CycleTeams, TeamsComeBackFromTheirFilesAndADeletedOneDoesNot) {
    testsupport::ScratchDir dir;
    const auto teamDir = hostpaths::cycleTeamDir(dir.path());
    {
        // No links are set here, so the manager has to work on its files alone, without anyone to
        // send to.
        TViewerCycleTeamManager teams({teamDir, {}, {}}, {});
        ASSERT_TRUE(teams.Add_Team({3, 0, u"Three", {pictureItem(u"/p.png", 1)}}));
        // A team without items is accepted and stored at this level; it is the page's editor that
        // refuses one.
        ASSERT_TRUE(teams.Add_Team({4, 0, u"Four", {}}));
        ASSERT_TRUE(teams.Delete_Team(3, true));
        EXPECT_FALSE(teams.Delete_Team(3, true));
    }
    // The first manager is gone by now, so whatever this one knows came from the folder.
    TViewerCycleTeamManager again({teamDir, {}, {}}, {});
    ASSERT_EQ(again.teamCount(), 1u);
    EXPECT_EQ(again.Get_Team(0)->TeamName_pc16, u"Four");
    EXPECT_FALSE(again.Get_TeamByID(3));
    EXPECT_FALSE(again.Get_Team(1));
}

// A save that the disk stops part-way must leave the team as it was, in the
// list and in its file, so that the next start still finds it.
TEST(CycleTeams, AFailedSaveKeepsTheOldTeamInFileAndList) {
    testsupport::ScratchDir dir;
    const auto teamDir = hostpaths::cycleTeamDir(dir.path());
    const RViewerCycleTeam old{8, 0, u"Old", {pictureItem(u"/p.png", 1)}};
    TViewerCycleTeamManager teams({teamDir, {}, {}}, {});
    ASSERT_TRUE(teams.Add_Team(old));
    RViewerCycleTeam bigger = old;
    bigger.TeamName_pc16 = u"New";
    // 20000 characters take 40000 bytes, far over the 8192 allowed below, yet their length still
    // fits the 16-bit field. The save thus fails at the disk and not in the encoding.
    bigger.Items_t.push_back(pictureItem(std::u16string(20000, u'x'), 2));
    {
        testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(teams.Add_Team(bigger));
    }
    EXPECT_EQ(teams.Get_TeamByID(8), old);
    EXPECT_EQ(loadCycleTeam(teamDir, 8, platform::Log("test")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(teamDir), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace viewers
