#include "console/multi/cases/cycle_team_entries.h"

#include <charconv>
#include <string>

#include "console/multi/host_paths.h"
#include "host/panel/pages/cycle_team_kinds.h"

namespace console {
namespace {

constexpr uint8_t kDepotKinds[5] = {0, 1, 3, 4, 5};  // entry kind per depot file type
constexpr uint32_t kDefaultInterval = 30;

std::u16string decimal(uint64_t v) {
    const auto s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::optional<uint32_t> numberOf(std::u16string_view text) {
    std::string digits;
    for (char16_t c : text) {
        if (c > 0x7F) return std::nullopt;
        digits.push_back(static_cast<char>(c));
    }
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<RViewerCycleTeam_ItemInfo> teamItemOfEntry(const REditorEntry& entry, const HostDepotFolder& depot) {
    const panel::CycleTeamKind* kind = panel::cycleTeamKind(entry.ItemKind_u8);
    if (!kind) return std::nullopt;
    const bool unbound = (entry.ItemKind_u8 == panel::kDesktopItemKind && !entry.Sharer) ||
                         (entry.ItemKind_u8 == panel::kCameraItemKind && !entry.Camera);
    if (unbound) {
        if (!entry.Stored) return std::nullopt;
        RViewerCycleTeam_ItemInfo kept = *entry.Stored;
        kept.Head_r.PlaySeconds_u32 = entry.PlayTime_u32;
        return kept;
    }
    RViewerCycleTeam_ItemInfo item;
    auto& head = item.Head_r;
    head.PlayKind_r.MainKind_u8 = kind->mainKind;
    head.PlaySeconds_u32 = entry.PlayTime_u32;
    head.Volume_u8 = entry.Volume_u8;
    head.Sound_b8 = entry.Sound_b8;
    uint16_t subKind = kind->subKind == panel::kEntrySubKind ? entry.SubKind_u8 : static_cast<uint16_t>(kind->subKind);
    if (kind->depotType >= 0) {
        const std::u16string folder = depot ? depot(static_cast<uint8_t>(kind->depotType)) : std::u16string();
        item.Host_pc16 = folder + bareFileName(entry.Context_s16);
    } else if (entry.ItemKind_u8 == panel::kWebItemKind) {
        item.Host_pc16 = entry.Context_s16;
        item.Name_pc16 = firstLineOf(entry.Content_s16);
        head.BakBool_b8 = entry.TimedUpdate_b8;
        head.BakValue_u16 = static_cast<uint16_t>(std::min<uint32_t>(entry.UpdateTime_u32, UINT16_MAX));
    } else if (entry.ItemKind_u8 == panel::kDesktopItemKind) {
        if (!entry.Sharer) return std::nullopt;
        item.Host_pc16 = entry.Sharer->ID_s16;
        item.Name_pc16 = entry.Sharer->Alias_s16;
    } else if (entry.ItemKind_u8 == panel::kCameraItemKind) {
        if (!entry.Camera) return std::nullopt;
        item.Host_pc16 = decimal(entry.Camera->DeviceID_u64);
        subKind = entry.Camera->DeviceKind_u16;
        head.Port_u16 = entry.Camera->Channel_u16;
    }
    head.PlayKind_r.SubKind_u16 = subKind;
    return item;
}

std::optional<REditorEntry> entryOfTeamItem(const RViewerCycleTeam_ItemInfo& item,
                                            std::span<const RDesktopSharer> sharers,
                                            std::span<const RCameraChannel> cameras) {
    const auto kind = panel::entryKindOf(item);
    if (!kind) return std::nullopt;
    REditorEntry e;
    e.ItemKind_u8 = *kind;
    e.Stored = item;
    e.PlayTime_u32 = item.Head_r.PlaySeconds_u32;
    e.Volume_u8 = item.Head_r.Volume_u8;
    e.Sound_b8 = item.Head_r.Sound_b8;
    switch (*kind) {
        case panel::kWebItemKind:
            e.SubKind_u8 = static_cast<uint8_t>(item.Head_r.PlayKind_r.SubKind_u16 & 0xFF);
            e.TimedUpdate_b8 = item.Head_r.BakBool_b8;
            e.UpdateTime_u32 = item.Head_r.BakValue_u16;
            e.Context_s16 = item.Host_pc16;
            e.Content_s16 = item.Name_pc16 + u"\r\n" + item.Host_pc16;
            break;
        case panel::kDesktopItemKind:
            if (const auto* s = sharerOfItem(item, sharers)) {
                e.Sharer = *s;
                e.Content_s16 = s->Alias_s16;
            }
            break;
        case panel::kCameraItemKind:
            if (const auto* c = cameraOfItem(item, cameras)) {
                e.Camera = *c;
                e.Content_s16 = cameraText(*c);
            }
            break;
        default:
            e.Context_s16 = bareFileName(item.Host_pc16);
            e.Content_s16 = e.Context_s16;
            break;
    }
    return e;
}

REditorEntry depotEntry(uint8_t fileType, const std::u16string& fileName) {
    REditorEntry e;
    e.ItemKind_u8 = kDepotKinds[std::min<uint8_t>(fileType, 4)];
    e.Sound_b8 = e.ItemKind_u8 == panel::kMediaItemKind;
    e.Context_s16 = fileName;
    e.Content_s16 = fileName;
    return e;
}

REditorEntry webEntry(const std::u16string& name, const std::u16string& address, uint8_t kernel, bool timed,
                      const std::u16string& intervalText) {
    REditorEntry e;
    e.ItemKind_u8 = panel::kWebItemKind;
    e.SubKind_u8 = kernel;
    e.TimedUpdate_b8 = timed;
    e.UpdateTime_u32 = numberOf(intervalText).value_or(kDefaultInterval);
    e.Context_s16 = address;
    e.Content_s16 = name + u"\r\n" + address;
    return e;
}

REditorEntry desktopEntry(const RDesktopSharer& sharer) {
    REditorEntry e;
    e.ItemKind_u8 = panel::kDesktopItemKind;
    e.Sharer = sharer;
    e.Content_s16 = sharer.Alias_s16;
    return e;
}

REditorEntry cameraEntry(const RCameraChannel& camera) {
    REditorEntry e;
    e.ItemKind_u8 = panel::kCameraItemKind;
    e.Camera = camera;
    e.Content_s16 = cameraText(camera);
    return e;
}

}  // namespace console
