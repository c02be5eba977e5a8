#pragma once
// What the team editor holds per entry, and how an entry becomes a stored
// team item and back: the kinds come from the panel's team-kind table, the
// host's depot folders lead depot files, a web entry is named by the first
// line of its text, desktops and cameras name their source by id.
// Window-free.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "console/multi/cases/cycle_teams.h"

namespace console {

struct REditorEntry {
    uint8_t ItemKind_u8 = 0;   // the panel's entry kinds: 0 video ... 7 camera
    uint8_t SubKind_u8 = 0;    // browser kernel of a web entry
    uint32_t PlayTime_u32 = 10;
    uint8_t Volume_u8 = 50;
    bool Sound_b8 = false;
    bool TimedUpdate_b8 = false;
    uint32_t UpdateTime_u32 = 30;
    std::u16string Content_s16;  // as shown: a file name, "name\r\naddress", an alias, a camera text
    std::u16string Context_s16;  // a depot file name or a web address
    // The bound source of a desktop or camera entry; unbound: none listed.
    std::optional<RDesktopSharer> Sharer;
    std::optional<RCameraChannel> Camera;
    // A reopened team's item as the host keeps it: an entry whose source is
    // not listed now goes back as it was, so an edit elsewhere in the team
    // does not lose it.
    std::optional<RViewerCycleTeam_ItemInfo> Stored;
    bool operator==(const REditorEntry&) const = default;
};

// The host's depot folder of a file type (0 video ... 4 Excel), with its
// separator at the end.
using HostDepotFolder = std::function<std::u16string(uint8_t fileType)>;

// nullopt for an entry of no known kind, or a desktop or camera entry
// without its source that was never stored.
std::optional<RViewerCycleTeam_ItemInfo> teamItemOfEntry(const REditorEntry& entry, const HostDepotFolder& depot);
// A stored item as the editor reopens it; nullopt for a kind it does not make.
std::optional<REditorEntry> entryOfTeamItem(const RViewerCycleTeam_ItemInfo& item,
                                            std::span<const RDesktopSharer> sharers,
                                            std::span<const RCameraChannel> cameras);

// Rows added from the editor's source lists.
REditorEntry depotEntry(uint8_t fileType, const std::u16string& fileName);
// kernel: the browser kernel (0 Edge); interval 30 when the text is no number.
REditorEntry webEntry(const std::u16string& name, const std::u16string& address, uint8_t kernel, bool timed,
                      const std::u16string& intervalText);
REditorEntry desktopEntry(const RDesktopSharer& sharer);
REditorEntry cameraEntry(const RCameraChannel& camera);

}  // namespace console
