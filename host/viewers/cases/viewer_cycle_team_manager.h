#pragma once
// The cycle teams of the wall: kept one file per team, told to the consoles
// (the team list, 203) and the sub-controller, and run by a thread that every
// tick moves each cycling viewer on to its next item by posting it (44029) to
// the main thread, which starts it in the viewer.
//
//   TViewerCycleTeamManager teams({teamDir}, links);
//   viewer.StartCycle(teamId);  // through ViewerLinks.teamAddViewer
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "host/viewers/cases/cycle_team_file.h"
#include "host/viewers/face/owner_link.h"
#include "platform/messages.h"

namespace viewers {

constexpr uint16_t kSubTeamList = 203;
constexpr uint16_t kSubTeamAdded = 523;
constexpr uint16_t kSubTeamDeleted = 525;

struct RViewerCycleTeam_CyclingViewerInfo {
    uint64_t ViewerID_u64 = 0;
    int64_t ItemStartCycleSecond_n64 = 0;  // run time when the current item started
    int32_t CurrentCycleItem = -1;         // index into the team's items, -1 none
};

struct CycleTeamTiming {
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds betweenViewers{50};
};

class TViewerCycleTeamManager {
public:
    struct Settings {
        std::filesystem::path teamDir;  // hostpaths::cycleTeamDir
        CycleTeamTiming timing;
        std::function<int64_t()> runSeconds;  // host run time; a steady clock when empty
    };
    struct Links {
        std::function<int32_t(std::span<const uint8_t>)> sendToBXOG, sendToQFW;
        std::function<bool(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload>)> post;
    };

    // Loads the teams, starts the cycle thread and sends the team list.
    TViewerCycleTeamManager(Settings settings, Links links);
    ~TViewerCycleTeamManager();

    void Refresh();
    // Reloads one team from its file; false when it does not load.
    bool Refresh_Team(uint64_t TeamID_u64i);
    // Stores the team in its file, then adds or replaces it in the list.
    bool Add_Team(RViewerCycleTeam Team_ri);
    bool Delete_Team(uint64_t TeamID_u64i, bool ToQfw_b8i);
    void Delete_AllTeam();

    size_t teamCount() const;
    std::optional<RViewerCycleTeam> Get_Team(int32_t Index_n32i) const;
    std::optional<RViewerCycleTeam> Get_TeamByID(uint64_t TeamID_u64i) const;
    std::optional<uint64_t> Get_Team_ByViewer(uint64_t ViewerID_u64i) const;
    std::vector<RViewerCycleTeam_ItemInfo> Get_ItemChain(uint64_t TeamID_u64i) const;

    void AddViewer(uint64_t ViewerID_u64i, uint64_t TeamID_u64i);
    void RemoveViewer(uint64_t ViewerID_u64i, uint64_t TeamID_u64i);
    bool IsCycling(uint64_t ViewerID_u64i, uint64_t TeamID_u64i) const;
    bool Get_CycleState_Viewer(uint64_t ViewerID_u64i) const;
    // The viewers that cycle the team, in the order they joined.
    std::vector<uint64_t> cyclingViewers(uint64_t TeamID_u64i) const;

    std::vector<uint8_t> EncodeTeamList(int32_t& count) const;
    // Head (MainType 1, SubType 203, Value_n32 = teams) and the list.
    std::vector<uint8_t> teamListMessage() const;
    void Do_TeamChange_ToBXOG();

    // The cycle thread's step for one viewer, inside a visit: moves it on when
    // its item has played out; the item to post or nullopt.
    struct Due {
        uint64_t teamId;
        uint64_t viewerId;
    };
    std::vector<Due> dueViewers(int64_t now) const;
    bool advance(const Due& due, int64_t now);
    int64_t now() const;
    const CycleTeamTiming& timing() const { return settings_.timing; }
    // Passes of the cycle thread so far (a test waits for some to go by).
    uint64_t cyclePasses() const { return passes_.load(); }

private:
    struct Team {
        RViewerCycleTeam stored;
        std::vector<RViewerCycleTeam_CyclingViewerInfo> cycling;
    };
    void putTeam(RViewerCycleTeam team);
    void tellSubController(uint16_t subType, uint64_t teamId);
    bool isDue(const Team& t, const RViewerCycleTeam_CyclingViewerInfo& c, int64_t now) const;

    const Settings settings_;
    Links links_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    platform::Log log_{"cycle-teams"};
    std::shared_ptr<OwnerLink<TViewerCycleTeamManager>> link_;
    mutable std::atomic<uint64_t> passes_{0};
    mutable std::mutex CS_tm;  // guards List_Teams_tm
    std::vector<Team> List_Teams_tm;
};

}  // namespace viewers
