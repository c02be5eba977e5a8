#pragma once
// The console's side of the hosts' cycle teams: the team list the host pushes
// (its teams' stored encodings back to back), the commands that make, change,
// delete and stop teams, and how a stored team item reads in the console's
// lists. Window-free.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/viewers/cases/cycle_team_file.h"

namespace console {

using viewers::RViewerCycleTeam;
using viewers::RViewerCycleTeam_ItemInfo;

constexpr uint16_t kTeamNew = 523;
constexpr uint16_t kTeamChanged = 524;
constexpr uint16_t kTeamDelete = 525;
constexpr uint16_t kTeamStopCycle = 522;
constexpr uint64_t kAllTeams = ~uint64_t(0);

// At most `count` teams, each taken over the size its encoding stores; a
// team that does not decode ends the walk, keeping those before it.
std::vector<RViewerCycleTeam> decodeTeamList(int32_t count, std::span<const uint8_t> data);

// The console's holder of teams: the codec, and lookups that stay empty on
// this console (the main window shows the host's pushed teams instead).
class TViewerCycleTeamManager {
public:
    // 0 for no team or a team id of 0.
    static size_t GetSize_EncodeTeam(const RViewerCycleTeam* team);
    static size_t Encode_Team(const RViewerCycleTeam* team, std::span<uint8_t> buf);
    static std::optional<RViewerCycleTeam> Decode_TeamData(std::span<const uint8_t> data);

    std::optional<RViewerCycleTeam> Get_Team(int32_t index) const;
    std::optional<RViewerCycleTeam> Get_TeamByID(uint64_t teamId) const;
    size_t TeamCount() const;

private:
    mutable std::mutex CS_tm;  // guards List_Teams_tm
    std::vector<RViewerCycleTeam> List_Teams_tm;
};

// 523 (new) or 524 (changed): the team's encoding behind the 32-byte prefix;
// empty when the team does not encode.
std::vector<uint8_t> teamCommand(uint16_t subType, uint64_t loginId, const RViewerCycleTeam& team);
// 525: 40 bytes, the team id (kAllTeams: every team) at 32.
std::vector<uint8_t> deleteTeamCommand(uint64_t loginId, uint64_t teamId);
// 522: 48 bytes, all viewers (all ones) at 32 and the team at 40.
std::vector<uint8_t> stopTeamCycleCommand(uint64_t loginId, uint64_t teamId);

// A team id as a row shows it (unsigned decimal); nullopt for text that is
// no number, 0 or all ones.
std::optional<uint64_t> teamIdOfText(std::u16string_view text);

// A camera channel of the host's camera list, as the team lists bind it.
struct RCameraChannel {
    uint64_t DeviceID_u64 = 0;
    uint16_t DeviceKind_u16 = 0;
    uint16_t Channel_u16 = 0;
    uint8_t CameraKind_u8 = 0;
    std::u16string Address_s16;  // the device's host address
    std::u16string Name_s16;     // the channel's name
    bool operator==(const RCameraChannel&) const = default;
};
// A desktop sharer of the inputs list.
struct RDesktopSharer {
    std::u16string ID_s16;
    std::u16string Alias_s16;
    std::u16string Address_s16;
    bool operator==(const RDesktopSharer&) const = default;
};

// The channel a camera item names: its content is the device id in decimal
// and its Port_u16 the channel; nullptr when none is listed.
const RCameraChannel* cameraOfItem(const RViewerCycleTeam_ItemInfo& item, std::span<const RCameraChannel> cameras);
const RDesktopSharer* sharerOfItem(const RViewerCycleTeam_ItemInfo& item, std::span<const RDesktopSharer> sharers);
// "<channel name>\r\n<address> [<channel>]".
std::u16string cameraText(const RCameraChannel& camera);

// A stored item as the read-only items list shows it.
struct RTeamItemShown {
    uint8_t ItemKind_u8 = 0;
    uint8_t SubKind_u8 = 0;
    bool CanSound_b8 = false;
    bool Sound_b8 = false;
    uint32_t PlayTime_u32 = 0;
    std::u16string Content_s16;
    std::u16string Context_s16;  // the stored host text
    bool operator==(const RTeamItemShown&) const = default;
};
// nullopt for an item of a kind no list shows.
std::optional<RTeamItemShown> shownTeamItem(const RViewerCycleTeam_ItemInfo& item,
                                            std::span<const RDesktopSharer> sharers,
                                            std::span<const RCameraChannel> cameras);

// The text before the first CR LF; empty when there is none.
std::u16string firstLineOf(std::u16string_view text);

}  // namespace console
