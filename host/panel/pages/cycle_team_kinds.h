#pragma once
// How an entry of the team editor becomes an item of a stored cycle team: one
// row per entry kind, the only place that knows the stored kinds.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/viewers/cases/cycle_team_file.h"

namespace panel {

class TViewerCycleItem;

struct CycleTeamKind {
    uint8_t itemKind;    // TViewerCycleItem::ItemKind_u8p; stored in team files: never renumber
    uint8_t mainKind;    // RPlayKind.MainKind_u8
    int32_t subKind;     // RPlayKind.SubKind_u16; kEntrySubKind: the entry's own
    int32_t depotType;   // the depot file type whose folder leads the host; -1: the entry's context alone
    bool namedBySite;    // the name is the content's first line
};
constexpr int32_t kEntrySubKind = -1;
constexpr uint16_t kDesktopSharerKind = 30004;
inline constexpr std::array<CycleTeamKind, 8> kCycleTeamKinds{{
    {0, 0, 0, 0, false},
    {1, 1, 0, 1, false},
    {2, 2, kEntrySubKind, -1, true},
    {3, 3, 0, 2, false},
    {4, 3, 1, 3, false},
    {5, 3, 2, 4, false},
    {6, 4, kDesktopSharerKind, -1, false},
    {7, 6, kEntrySubKind, -1, false},
}};
constexpr uint8_t kMediaItemKind = 0;
constexpr uint8_t kDesktopItemKind = 6;
constexpr uint8_t kCameraItemKind = 7;
constexpr uint8_t kWebItemKind = 2;

const CycleTeamKind* cycleTeamKind(uint8_t itemKind);
// The folder of a depot file type, ending in its separator.
using DepotFolderFn = std::function<QString(int32_t fileType)>;
// nullopt for an entry of no known kind. A camera entry keeps its channel in
// Tag_n32c.
std::optional<viewers::RViewerCycleTeam_ItemInfo> teamItemOf(const TViewerCycleItem& entry,
                                                             const DepotFolderFn& depotFolder);
// The entry kind of a stored item; nullopt for a kind the editor does not make.
std::optional<uint8_t> entryKindOf(const viewers::RViewerCycleTeam_ItemInfo& item);
// Shows a stored item in an entry, the way teamItemOf reads it back.
bool fillEntry(TViewerCycleItem& entry, const viewers::RViewerCycleTeam_ItemInfo& item,
               const DepotFolderFn& depotFolder);

}  // namespace panel
