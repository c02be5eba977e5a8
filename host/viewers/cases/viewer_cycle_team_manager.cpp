/*
 * Steps cycling viewers through the items of their team on a worker thread, and keeps the teams in
 * memory in step with their files. On each pass the thread collects the due viewers with
 * dueViewers and hands them one by one to advance, which changes the position under CS_tm and
 * posts the item after releasing it. The thread reaches the manager only inside visits of the
 * shared link, which the destructor stops. A new team goes to its file first, then into the list,
 * and then the peers are told.
 */
#include "host/viewers/cases/viewer_cycle_team_manager.h"

#include <algorithm>
#include <exception>

#include "common/base/message.h"
#include "common/base/tthread.h"
#include "common/base/window_messages.h"
#include "host/viewers/cases/case_show_messages.h"
#include "platform/thread.h"

namespace viewers {

namespace {

constexpr uint32_t kStackSize = 0x10000;
using Link = OwnerLink<TViewerCycleTeamManager>;

// Shares ownership of the link instead of holding the manager, so the link stays valid for the
// thread whatever happens to the manager. A false from sleepFor or visit ends Execute.
class CycleTeamThread : public TThread {
public:
    CycleTeamThread(std::shared_ptr<Link> link, CycleTeamTiming timing)
        : TThread(kStackSize, "cycleteams"), link_(std::move(link)), timing_(timing) {
        // Started in the body, when link_ and timing_ are already set, because Execute reads both.
        Resume();
    }

protected:
    void Execute() override {
        while (!platform::applicationTerminating() && link_->sleepFor(timing_.tick)) {
            PassGate();
            try {
                if (!onePass()) return;
            } catch (const std::exception& e) {
                // A throw ends this pass but not the thread; the next tick collects the due
                // viewers afresh. The warning is throttled, since a lasting failure would come
                // back on each tick.
                platform::Log("cycle-teams").warnEvery(std::chrono::seconds(30), "cycle pass failed: %s", e.what());
            }
        }
    }

private:
    // One viewer at a time, so the main thread is never flooded with starts.
    bool onePass() {
        std::vector<TViewerCycleTeamManager::Due> due;
        int64_t now = 0;
        // The time is taken once, together with the due list, and used for the whole pass. With 40
        // viewers and the default 50 ms gap a pass lasts about 2 seconds, yet all of them get the
        // same start second and so stay in step.
        if (!link_->visit([&](TViewerCycleTeamManager& m) {
                now = m.now();
                due = m.dueViewers(now);
            }))
            return false;
        for (const auto& d : due) {
            bool posted = false;
            if (!link_->visit([&](TViewerCycleTeamManager& m) { posted = m.advance(d, now); })) return false;
            // Sleeps between visits, not inside one, and only after an item was really posted.
            // Viewers that merely reach the end of their team cost no gap.
            if (posted && !link_->sleepFor(timing_.betweenViewers)) return false;
        }
        return true;
    }

    std::shared_ptr<Link> link_;
    const CycleTeamTiming timing_;
};

}  // namespace

TViewerCycleTeamManager::TViewerCycleTeamManager(Settings settings, Links links)
    : settings_(std::move(settings)), links_(std::move(links)), link_(std::make_shared<Link>(this)) {
    // The teams are loaded before the thread starts, so its first pass finds them. All members,
    // the mutex included, are built by the time the body runs, which the thread relies on.
    Refresh();
    new CycleTeamThread(link_, settings_.timing);
    Do_TeamChange_ToBXOG();
}

// The link has to stop before the members go, as the thread uses them during its visits.
TViewerCycleTeamManager::~TViewerCycleTeamManager() { link_->stop(); }

int64_t TViewerCycleTeamManager::now() const {
    if (settings_.runSeconds) return settings_.runSeconds();
    // Whole seconds, rounded down: 1.9 seconds after the start still counts as 1.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count();
}

void TViewerCycleTeamManager::Refresh() {
    auto loaded = loadCycleTeams(settings_.teamDir, log_);
    // Taken after the files are read, so slow disk access does not hold up the cycle thread or the
    // queries.
    std::lock_guard lock(CS_tm);
    std::vector<Team> teams;
    for (RViewerCycleTeam& t : loaded) {
        Team team{std::move(t), {}};
        // Viewers that cycle a team which is still there go on cycling it.
        for (const Team& old : List_Teams_tm)
            if (old.stored.TeamID_u64 == team.stored.TeamID_u64) team.cycling = old.cycling;
        teams.push_back(std::move(team));
    }
    // Teams without a file vanish here along with their cycling viewers. A position carried over
    // may lie past the end of a team that became shorter; isDue reports such a viewer as due and
    // advance resets it to -1.
    List_Teams_tm = std::move(teams);
}

// Replaces a known team in place, so its viewers keep cycling, or appends a new one with no
// viewers. CS_tm is taken here, so the caller must not hold it.
void TViewerCycleTeamManager::putTeam(RViewerCycleTeam team) {
    std::lock_guard lock(CS_tm);
    for (Team& t : List_Teams_tm) {
        if (t.stored.TeamID_u64 != team.TeamID_u64) continue;
        t.stored = std::move(team);
        // A position that no longer exists is dropped: at index 4 of a team that now has 3 items,
        // the viewer goes to -1 and starts at item 0 on the next pass. A position still in range
        // is kept, even if another item now stands there.
        for (auto& c : t.cycling)
            if (c.CurrentCycleItem >= static_cast<int32_t>(t.stored.Items_t.size())) c.CurrentCycleItem = -1;
        return;
    }
    List_Teams_tm.push_back({std::move(team), {}});
}

bool TViewerCycleTeamManager::Refresh_Team(uint64_t id) {
    auto team = loadCycleTeam(settings_.teamDir, id, log_);
    // A team that does not load leaves the list as it was, and nobody is told.
    if (!team) return false;
    putTeam(std::move(*team));
    Do_TeamChange_ToBXOG();
    tellSubController(kSubTeamAdded, id);
    return true;
}

bool TViewerCycleTeamManager::Add_Team(RViewerCycleTeam team) {
    // Read before the team is moved into the list, as it is needed again for the message.
    const uint64_t id = team.TeamID_u64;
    if (!saveCycleTeam(settings_.teamDir, team, log_)) return false;
    putTeam(std::move(team));
    Do_TeamChange_ToBXOG();
    tellSubController(kSubTeamAdded, id);
    return true;
}

// Tries both the file and the list, whatever the other gives, and returns true only if both had
// the team. The viewers' cycling entries go with the team, so a pending advance for them finds
// nothing.
bool TViewerCycleTeamManager::Delete_Team(uint64_t id, bool toQfw) {
    const bool removedFile = deleteCycleTeamFile(settings_.teamDir, id, log_);
    bool found = false;
    {
        std::lock_guard lock(CS_tm);
        found = std::erase_if(List_Teams_tm, [&](const Team& t) { return t.stored.TeamID_u64 == id; }) > 0;
    }
    if (toQfw) tellSubController(kSubTeamDeleted, id);
    return removedFile && found;
}

void TViewerCycleTeamManager::Delete_AllTeam() {
    std::vector<uint64_t> ids;
    {
        // The IDs are noted and the list is cleared under one lock, so no team can slip in between
        // and be lost without its file being deleted.
        std::lock_guard lock(CS_tm);
        for (const Team& t : List_Teams_tm) ids.push_back(t.stored.TeamID_u64);
        List_Teams_tm.clear();
    }
    // Files of teams that never loaded go too.
    for (const RViewerCycleTeam& t : loadCycleTeams(settings_.teamDir, log_)) ids.push_back(t.TeamID_u64);
    // An ID may be here twice, from memory and from disk; the result is ignored, so the second
    // attempt does no harm.
    for (uint64_t id : ids) deleteCycleTeamFile(settings_.teamDir, id, log_);
    Do_TeamChange_ToBXOG();
    tellSubController(kSubTeamDeleted, ~0ULL);
}

void TViewerCycleTeamManager::tellSubController(uint16_t subType, uint64_t teamId) {
    if (!links_.sendToQFW) return;
    common::ByteWriter w;
    makeHead(kMainCommand, subType, kComponentHost, kComponentSubController, 32).writeTo(w);
    w.u64(teamId);
    links_.sendToQFW(w.take());
}

size_t TViewerCycleTeamManager::teamCount() const {
    std::lock_guard lock(CS_tm);
    return List_Teams_tm.size();
}

// Returns a copy, which stays usable after the lock is gone. The index itself holds only until the
// list next changes.
std::optional<RViewerCycleTeam> TViewerCycleTeamManager::Get_Team(int32_t index) const {
    std::lock_guard lock(CS_tm);
    if (index < 0 || static_cast<size_t>(index) >= List_Teams_tm.size()) return std::nullopt;
    return List_Teams_tm[static_cast<size_t>(index)].stored;
}

std::optional<RViewerCycleTeam> TViewerCycleTeamManager::Get_TeamByID(uint64_t id) const {
    std::lock_guard lock(CS_tm);
    for (const Team& t : List_Teams_tm)
        if (t.stored.TeamID_u64 == id) return t.stored;
    return std::nullopt;
}

// AddViewer checks for duplicates within one team only, so a viewer may be in several; the first
// team in list order wins.
std::optional<uint64_t> TViewerCycleTeamManager::Get_Team_ByViewer(uint64_t viewerId) const {
    std::lock_guard lock(CS_tm);
    for (const Team& t : List_Teams_tm)
        for (const auto& c : t.cycling)
            if (c.ViewerID_u64 == viewerId) return t.stored.TeamID_u64;
    return std::nullopt;
}

std::vector<RViewerCycleTeam_ItemInfo> TViewerCycleTeamManager::Get_ItemChain(uint64_t id) const {
    const auto team = Get_TeamByID(id);
    return team ? team->Items_t : std::vector<RViewerCycleTeam_ItemInfo>{};
}

void TViewerCycleTeamManager::AddViewer(uint64_t viewerId, uint64_t teamId) {
    std::lock_guard lock(CS_tm);
    for (Team& t : List_Teams_tm) {
        if (t.stored.TeamID_u64 != teamId) continue;
        // Joining again changes nothing: the viewer keeps its current item instead of starting
        // over. An unknown team ID is ignored.
        const bool there = std::any_of(t.cycling.begin(), t.cycling.end(),
                                       [&](const auto& c) { return c.ViewerID_u64 == viewerId; });
        // No current item: the first one starts at the next tick.
        if (!there) t.cycling.push_back({viewerId, 0, -1});
        return;
    }
}

void TViewerCycleTeamManager::RemoveViewer(uint64_t viewerId, uint64_t teamId) {
    std::lock_guard lock(CS_tm);
    for (Team& t : List_Teams_tm)
        if (t.stored.TeamID_u64 == teamId)
            std::erase_if(t.cycling, [&](const auto& c) { return c.ViewerID_u64 == viewerId; });
}

bool TViewerCycleTeamManager::IsCycling(uint64_t viewerId, uint64_t teamId) const {
    std::lock_guard lock(CS_tm);
    for (const Team& t : List_Teams_tm)
        if (t.stored.TeamID_u64 == teamId)
            return std::any_of(t.cycling.begin(), t.cycling.end(), [&](const auto& c) { return c.ViewerID_u64 == viewerId; });
    return false;
}

bool TViewerCycleTeamManager::Get_CycleState_Viewer(uint64_t viewerId) const {
    return Get_Team_ByViewer(viewerId).has_value();
}

std::vector<uint64_t> TViewerCycleTeamManager::cyclingViewers(uint64_t teamId) const {
    std::lock_guard lock(CS_tm);
    std::vector<uint64_t> out;
    for (const Team& t : List_Teams_tm)
        if (t.stored.TeamID_u64 == teamId)
            for (const auto& c : t.cycling) out.push_back(c.ViewerID_u64);
    return out;
}

std::vector<uint8_t> TViewerCycleTeamManager::EncodeTeamList(int32_t& count) const {
    std::lock_guard lock(CS_tm);
    std::vector<uint8_t> out;
    for (const Team& t : List_Teams_tm) {
        const auto e = encodeTeam(t.stored);
        out.insert(out.end(), e.begin(), e.end());
    }
    // Set under the same lock as the bytes, so the count and the list describe the same teams.
    count = static_cast<int32_t>(List_Teams_tm.size());
    return out;
}

std::vector<uint8_t> TViewerCycleTeamManager::teamListMessage() const {
    int32_t count = 0;
    const auto list = EncodeTeamList(count);
    // The head carries the total length, which is why the list is encoded before it.
    RMessageHead_Head head = makeHead(kMainQuery, kSubTeamList, kComponentHost, kComponentControlServer,
                                      static_cast<uint32_t>(kMessageHeadSize + list.size()));
    head.Value_n32 = count;
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(list);
    return w.take();
}

// Call it without CS_tm held, because EncodeTeamList locks it.
void TViewerCycleTeamManager::Do_TeamChange_ToBXOG() {
    if (links_.sendToBXOG) links_.sendToBXOG(teamListMessage());
}

// The caller holds CS_tm. A viewer without a valid current item is due at once; otherwise its item
// must have run its full time. An item of 10 seconds started at second 100 is due at 110, not at
// 109.
bool TViewerCycleTeamManager::isDue(const Team& t, const RViewerCycleTeam_CyclingViewerInfo& c, int64_t now) const {
    if (c.CurrentCycleItem < 0) return true;
    const int64_t elapsed = now - c.ItemStartCycleSecond_n64;
    const auto& items = t.stored.Items_t;
    if (static_cast<size_t>(c.CurrentCycleItem) >= items.size()) return true;
    return elapsed >= 0 && elapsed >= static_cast<int64_t>(items[static_cast<size_t>(c.CurrentCycleItem)].Head_r.PlaySeconds_u32);
}

// Returns IDs, not pointers or positions, because the lock is released before advance runs and the
// list may change in between. Teams without items are passed over, as there is nothing to move on
// to.
std::vector<TViewerCycleTeamManager::Due> TViewerCycleTeamManager::dueViewers(int64_t now) const {
    ++passes_;
    std::lock_guard lock(CS_tm);
    std::vector<Due> out;
    for (const Team& t : List_Teams_tm) {
        if (t.stored.Items_t.empty()) continue;
        for (const auto& c : t.cycling)
            if (c.ViewerID_u64 != 0 && c.ViewerID_u64 != ~0ULL && isDue(t, c, now)) out.push_back({t.stored.TeamID_u64, c.ViewerID_u64});
    }
    return out;
}

// After the last item the viewer has none for one tick, then starts over.
bool TViewerCycleTeamManager::advance(const Due& due, int64_t now) {
    RCycleItemPlay play;
    {
        std::lock_guard lock(CS_tm);
        const auto t = std::find_if(List_Teams_tm.begin(), List_Teams_tm.end(),
                                    [&](const Team& x) { return x.stored.TeamID_u64 == due.teamId; });
        // Everything is looked up and checked again: since dueViewers the team may have been
        // deleted or emptied, or the viewer may have left.
        if (t == List_Teams_tm.end() || t->stored.Items_t.empty()) return false;
        const auto c = std::find_if(t->cycling.begin(), t->cycling.end(),
                                    [&](const auto& x) { return x.ViewerID_u64 == due.viewerId; });
        if (c == t->cycling.end() || !isDue(*t, *c, now)) return false;
        const auto items = static_cast<int32_t>(t->stored.Items_t.size());
        // With three items the position runs 0, 1, 2, then 3, which is past the end and becomes
        // -1. That pass posts nothing, and the next one starts again at 0.
        c->CurrentCycleItem = c->CurrentCycleItem < 0 ? 0 : c->CurrentCycleItem + 1;
        if (c->CurrentCycleItem >= items) c->CurrentCycleItem = -1;
        c->ItemStartCycleSecond_n64 = now;
        if (c->CurrentCycleItem < 0) return false;
        // The item is copied out under the lock, since the post below happens without it.
        play = {due.viewerId, t->stored.Items_t[static_cast<size_t>(c->CurrentCycleItem)]};
    }
    // The position has already moved on, so an item whose post fails is not tried again; the
    // viewer waits out its time. False also tells the thread to skip the gap.
    return links_.post && links_.post(kMsgCycleItem, 0, 0, platform::makePayload(std::move(play)));
}

}  // namespace viewers
