/*
 * Decodes the host's pushed team bytes into records, encodes teams into commands, and turns stored
 * items into display text. The encoding itself is left to the viewers codec; the code here adds
 * size checks around it and resets the viewer count after each decode. Items name cameras and
 * sharers by text, so shownTeamItem looks them up in the lists its caller passes in. Bad input
 * gives an empty result or a shorter list.
 */
#include "console/multi/cases/cycle_teams.h"

#include <charconv>

#include "common/base/message.h"
#include "console/multi/host_paths.h"
#include "console/multi/mirror/viewer_commands.h"
#include "host/panel/pages/cycle_team_kinds.h"

namespace console {
namespace {

constexpr size_t kTeamSizeAt = 4;

// One character above 0x7F empties the whole result, so the number parsers below refuse such text
// instead of reading a shortened number.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c > 0x7F) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::u16string widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::vector<RViewerCycleTeam> decodeTeamList(int32_t count, std::span<const uint8_t> data) {
    std::vector<RViewerCycleTeam> teams;
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // at stays within data.size(), so the subtraction cannot wrap, and the size field is read
        // only once a whole head remains. A count larger than the data holds simply ends here.
        if (data.size() - at < viewers::kCycleTeamHeadSize) break;
        common::ByteReader r(data.subspan(at + kTeamSizeAt, 4));
        const uint32_t size = r.u32();
        // A size past the remaining bytes ends the walk: with 100 bytes left, 120 is refused.
        // Requiring more than the head also guarantees that at moves forward.
        if (size <= viewers::kCycleTeamHeadSize || size > data.size() - at) break;
        auto team = viewers::Decode_TeamData(data.subspan(at, size));
        if (!team) break;
        team->ViewerCount_u16 = 0;
        teams.push_back(std::move(*team));
        at += size;
    }
    return teams;
}

size_t TViewerCycleTeamManager::GetSize_EncodeTeam(const RViewerCycleTeam* team) {
    return team && team->TeamID_u64 != 0 ? viewers::GetSize_EncodeTeam(*team) : 0;
}

size_t TViewerCycleTeamManager::Encode_Team(const RViewerCycleTeam* team, std::span<uint8_t> buf) {
    return team ? viewers::Encode_Team(*team, buf) : 0;
}

std::optional<RViewerCycleTeam> TViewerCycleTeamManager::Decode_TeamData(std::span<const uint8_t> data) {
    auto team = viewers::Decode_TeamData(data);
    if (team) team->ViewerCount_u16 = 0;
    return team;
}

// Returns a copy made under the lock, so the caller holds nothing that points into the list.
std::optional<RViewerCycleTeam> TViewerCycleTeamManager::Get_Team(int32_t index) const {
    std::lock_guard lock(CS_tm);
    if (index < 0 || static_cast<size_t>(index) >= List_Teams_tm.size()) return std::nullopt;
    return List_Teams_tm[static_cast<size_t>(index)];
}

std::optional<RViewerCycleTeam> TViewerCycleTeamManager::Get_TeamByID(uint64_t teamId) const {
    std::lock_guard lock(CS_tm);
    for (const auto& t : List_Teams_tm)
        if (t.TeamID_u64 == teamId) return t;
    return std::nullopt;
}

size_t TViewerCycleTeamManager::TeamCount() const {
    std::lock_guard lock(CS_tm);
    return List_Teams_tm.size();
}

std::vector<uint8_t> teamCommand(uint16_t subType, uint64_t loginId, const RViewerCycleTeam& team) {
    const size_t size = TViewerCycleTeamManager::GetSize_EncodeTeam(&team);
    if (size == 0) return {};
    std::vector<uint8_t> encoding(size);
    // The encoder must fill exactly the size computed beforehand; any other result yields no
    // command instead of a partly written one.
    if (TViewerCycleTeamManager::Encode_Team(&team, encoding) != size) return {};
    auto c = TMirrorCommand::withLogin(subType, false, loginId);
    c.w().bytes(encoding);
    return c.take();
}

std::vector<uint8_t> deleteTeamCommand(uint64_t loginId, uint64_t teamId) {
    auto c = TMirrorCommand::withLogin(kTeamDelete, false, loginId);
    c.w().u64(teamId);
    return c.take();
}

std::vector<uint8_t> stopTeamCycleCommand(uint64_t loginId, uint64_t teamId) {
    auto c = TMirrorCommand::withLogin(kTeamStopCycle, false, loginId);
    c.w().u64(~uint64_t(0));
    c.w().u64(teamId);
    return c.take();
}

// from_chars takes no plus sign or blanks and reports overflow, and end must reach the end of the
// text, so 12a fails. The all-ones value parses but is refused, because deleteTeamCommand would
// take it as every team.
std::optional<uint64_t> teamIdOfText(std::u16string_view text) {
    const std::string digits = narrow(text);
    uint64_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (id == 0 || id == kAllTeams) return std::nullopt;
    return id;
}

// Both parts must match: text 42 with port 3 finds channel 3 of device 42. The pointer leads into
// the caller's span and lives no longer than its elements.
const RCameraChannel* cameraOfItem(const RViewerCycleTeam_ItemInfo& item, std::span<const RCameraChannel> cameras) {
    const std::string digits = narrow(item.Host_pc16);
    uint64_t device = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), device);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return nullptr;
    for (const auto& c : cameras)
        if (c.DeviceID_u64 == device && c.Channel_u16 == item.Head_r.Port_u16) return &c;
    return nullptr;
}

const RDesktopSharer* sharerOfItem(const RViewerCycleTeam_ItemInfo& item, std::span<const RDesktopSharer> sharers) {
    for (const auto& s : sharers)
        if (s.ID_s16 == item.Host_pc16) return &s;
    return nullptr;
}

std::u16string cameraText(const RCameraChannel& camera) {
    return camera.Name_s16 + u"\r\n" + camera.Address_s16 + u" [" + widen(std::to_string(camera.Channel_u16)) + u"]";
}

std::optional<RTeamItemShown> shownTeamItem(const RViewerCycleTeam_ItemInfo& item,
                                            std::span<const RDesktopSharer> sharers,
                                            std::span<const RCameraChannel> cameras) {
    const auto kind = panel::entryKindOf(item);
    if (!kind) return std::nullopt;
    RTeamItemShown shown;
    shown.ItemKind_u8 = *kind;
    shown.PlayTime_u32 = item.Head_r.PlaySeconds_u32;
    shown.Context_s16 = item.Host_pc16;
    // A default for kinds the switch leaves alone; media entries keep the bare file name, while
    // web, desktop and camera entries replace it.
    shown.Content_s16 = bareFileName(item.Host_pc16);
    switch (*kind) {
        case panel::kMediaItemKind:
            shown.CanSound_b8 = true;
            shown.Sound_b8 = item.Head_r.Volume_u8 != 0;
            break;
        case panel::kWebItemKind:
            // Only the low byte survives: 0x0102 becomes 2.
            shown.SubKind_u8 = static_cast<uint8_t>(item.Head_r.PlayKind_r.SubKind_u16 & 0xFF);
            shown.Content_s16 = item.Name_pc16 + u"\r\n" + item.Host_pc16;
            break;
        case panel::kDesktopItemKind: {
            const auto* sharer = sharerOfItem(item, sharers);
            // An unlisted sharer leaves the content empty; Context_s16 still holds the stored id.
            shown.Content_s16 = sharer ? sharer->Alias_s16 : std::u16string();
            break;
        }
        case panel::kCameraItemKind: {
            const auto* camera = cameraOfItem(item, cameras);
            shown.Content_s16 = camera ? cameraText(*camera) : std::u16string();
            break;
        }
        default: break;
    }
    return shown;
}

std::u16string firstLineOf(std::u16string_view text) {
    const auto at = text.find(u"\r\n");
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, at));
}

}  // namespace console
