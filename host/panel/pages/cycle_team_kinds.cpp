/*
 * Turns editor entries into stored team items and back, both ways by the rows of kCycleTeamKinds.
 * teamItemOf finds its row by entry kind, while fillEntry gets the entry kind from entryKindOf
 * first. The depot folder is put before a file name on the way to storage and taken off on the way
 * back.
 */
#include "host/panel/pages/cycle_team_kinds.h"

#include "host/panel/pages/viewer_cycle_item.h"

namespace panel {

const CycleTeamKind* cycleTeamKind(uint8_t itemKind) {
    for (const CycleTeamKind& k : kCycleTeamKinds)
        if (k.itemKind == itemKind) return &k;
    return nullptr;
}

std::optional<viewers::RViewerCycleTeam_ItemInfo> teamItemOf(const TViewerCycleItem& entry,
                                                             const DepotFolderFn& depotFolder) {
    const CycleTeamKind* kind = cycleTeamKind(entry.ItemKind_u8p());
    if (kind == nullptr) return std::nullopt;
    viewers::RViewerCycleTeam_ItemInfo item;
    auto& head = item.Head_r;
    head.PlayKind_r.MainKind_u8 = kind->mainKind;
    // Entry kind 4 is stored as main kind 3, sub kind 1; entry kind 2 with sub kind 1 becomes main
    // kind 2, sub kind 1.
    head.PlayKind_r.SubKind_u16 =
        static_cast<uint16_t>(kind->subKind == kEntrySubKind ? entry.ItemSubKind_u8p() : kind->subKind);
    head.PlaySeconds_u32 = entry.PlayTime_u32p();
    head.Volume_u8 = entry.Volume_u8p();
    head.Sound_b8 = entry.Sound_b8p();
    if (entry.ItemKind_u8p() == kCameraItemKind) head.Port_u16 = static_cast<uint16_t>(entry.Tag_n32c);
    if (entry.ItemKind_u8p() == kWebItemKind) {
        head.BakBool_b8 = entry.TimedUpdate_b8p();
        // The stored field has 16 bits: 70000 is kept as 65535, where a bare cast would give 4464.
        head.BakValue_u16 = static_cast<uint16_t>(std::min<uint32_t>(entry.UpdateTime_u32p(), UINT16_MAX));
    }
    QString host = entry.Context_s16p();
    // A team made elsewhere may name a file outside the depot: kept as it is.
    if (kind->depotType >= 0 && depotFolder && !host.startsWith(QLatin1Char('/')))
        host = depotFolder(kind->depotType) + host;
    item.Host_pc16 = host.toStdU16String();
    if (kind->namedBySite) item.Name_pc16 = entry.Content_s16p().section(QLatin1Char('\n'), 0, 0).toStdU16String();
    return item;
}

std::optional<uint8_t> entryKindOf(const viewers::RViewerCycleTeam_ItemInfo& item) {
    const auto& kind = item.Head_r.PlayKind_r;
    // A row with kEntrySubKind takes whatever sub kind is stored, the others need an exact match:
    // main kind 3 with sub kind 1 gives entry kind 4, with sub kind 7 nothing.
    for (const CycleTeamKind& k : kCycleTeamKinds)
        if (k.mainKind == kind.MainKind_u8 && (k.subKind == kEntrySubKind || k.subKind == kind.SubKind_u16))
            return k.itemKind;
    return std::nullopt;
}

bool fillEntry(TViewerCycleItem& entry, const viewers::RViewerCycleTeam_ItemInfo& item,
               const DepotFolderFn& depotFolder) {
    const auto itemKind = entryKindOf(item);
    // Leaves the entry untouched, so the caller has to remove the one it made for this item.
    if (!itemKind) return false;
    const CycleTeamKind& kind = *cycleTeamKind(*itemKind);
    const auto& head = item.Head_r;
    entry.SetItemKind_u8p(*itemKind);
    if (kind.subKind == kEntrySubKind) entry.SetItemSubKind_u8p(static_cast<uint8_t>(head.PlayKind_r.SubKind_u16));
    entry.SetPlayTime_u32p(head.PlaySeconds_u32);
    entry.SetVolume_u8p(head.Volume_u8);
    entry.SetSound_b8p(head.Sound_b8);
    entry.SetCanSound_b8p(*itemKind == kMediaItemKind);
    if (*itemKind == kCameraItemKind) entry.Tag_n32c = head.Port_u16;
    if (*itemKind == kWebItemKind) {
        entry.SetTimedUpdate_b8p(head.BakBool_b8);
        entry.SetUpdateTime_u32p(head.BakValue_u16);
    }
    QString host = QString::fromStdU16String(item.Host_pc16);
    if (kind.depotType >= 0 && depotFolder) {
        const QString folder = depotFolder(kind.depotType);
        // A file outside the folder keeps its full path, which teamItemOf recognises by the
        // leading slash.
        if (host.startsWith(folder)) host = host.mid(folder.size());
    }
    entry.SetContext_s16p(host);
    const QString name = QString::fromStdU16String(item.Name_pc16);
    // The name goes on the first line, where teamItemOf looks for it when the kind is named by its
    // site.
    entry.SetContent_s16p(name.isEmpty() ? host : name + QLatin1Char('\n') + host);
    return true;
}

}  // namespace panel
