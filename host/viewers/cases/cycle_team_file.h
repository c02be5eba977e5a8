#pragma once
// A cycle team as it is stored: a named list of items (a content and how many
// seconds it plays) and the encoding that both its file and the team list sent
// to consoles carry. One team per file, System/VCI/<team ID>.ifm, so a damaged
// file costs one team and never the others.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/viewer/play_context.h"
#include "platform/log.h"

namespace viewers {

constexpr uint32_t kCycleTeamMagic = 0x20050719;
constexpr size_t kCycleTeamHeadSize = 24;       // up to the team name
constexpr size_t kCycleTeamItemHeadSize = 176;
constexpr size_t kUserCheckCharacters = 40;     // each of the two fixed texts: 80 bytes
constexpr size_t kMaxCycleTeamItems = 65535;    // the head's u16 count

// A user for a content that asks for one; fixed 40-character arrays on disk.
struct RUserCheckInfo {
    std::u16string UserName_ac16;
    std::u16string Password_ac16;
    bool operator==(const RUserCheckInfo&) const = default;
};

struct RViewerCycleTeam_ItemHead {
    RPlayKind PlayKind_r;
    uint32_t PlaySeconds_u32 = 0;
    uint16_t Port_u16 = 0;
    uint8_t Volume_u8 = 0;
    bool Sound_b8 = false;
    uint8_t Idle_u8 = 0;
    bool BakBool_b8 = false;
    uint16_t BakValue_u16 = 0;
    RUserCheckInfo User_r;
    bool operator==(const RViewerCycleTeam_ItemHead&) const = default;
};

struct RViewerCycleTeam_ItemInfo {
    RViewerCycleTeam_ItemHead Head_r;
    std::u16string Host_pc16;  // what the item plays: file, URL, input ...
    std::u16string Name_pc16;
    bool operator==(const RViewerCycleTeam_ItemInfo&) const = default;
};

// The stored part of a team; which viewers cycle it is run-time state only.
struct RViewerCycleTeam {
    uint64_t TeamID_u64 = 0;
    uint16_t ViewerCount_u16 = 0;
    std::u16string TeamName_pc16;
    std::vector<RViewerCycleTeam_ItemInfo> Items_t;  // in play order
    bool operator==(const RViewerCycleTeam&) const = default;
};

// Bytes of the team's encoding. More than 65535 items are cut.
size_t GetSize_EncodeTeam(const RViewerCycleTeam& team);
// Writes the encoding into buf; 0 when buf is 24 bytes or smaller or smaller
// than the encoding, else the bytes written.
size_t Encode_Team(const RViewerCycleTeam& team, std::span<uint8_t> buf);
std::vector<uint8_t> encodeTeam(const RViewerCycleTeam& team);
// One team from exactly one encoding. nullopt when the magic is wrong, the
// stored size is not the buffer's, or a text or the item count runs past it.
std::optional<RViewerCycleTeam> Decode_TeamData(std::span<const uint8_t> data);

std::filesystem::path cycleTeamFile(const std::filesystem::path& teamDir, uint64_t teamId);

// Every team file of the folder, by team ID. A file that does not decode is
// dropped with a warning naming it; a missing folder gives no teams.
std::vector<RViewerCycleTeam> loadCycleTeams(const std::filesystem::path& teamDir, const platform::Log& log);
// The one team file of teamId; nullopt (warned unless missing) when it fails.
std::optional<RViewerCycleTeam> loadCycleTeam(const std::filesystem::path& teamDir, uint64_t teamId,
                                              const platform::Log& log);
// Replaces the team's file, creating the folder when needed. On failure the
// file is removed, so no stale copy of the team outlives a failed save.
bool saveCycleTeam(const std::filesystem::path& teamDir, const RViewerCycleTeam& team,
                   const platform::Log& log);
// Removes the team's file; a missing file is no error.
bool deleteCycleTeamFile(const std::filesystem::path& teamDir, uint64_t teamId, const platform::Log& log);

}  // namespace viewers
