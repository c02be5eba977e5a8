#pragma once
// The viewer set as the local peers see it: one 120-byte record per viewer and
// the all-viewer message (MainType 1, SubType 212) that carries them, each
// record followed by the viewer's content text as a counted string.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/geometry/coordinate_rect.h"

namespace viewers {

struct RWindowViwerInfo {
    uint64_t ParentID_u64 = 0;
    uint64_t ID_u64 = 0;
    uint64_t CycleTeamID_u64 = ~0ULL;
    int32_t Index_n32 = 0;
    bool Active_b8 = false;
    bool ManualCreate_b8 = false;
    uint8_t ViewerState_u8 = 0;
    bool Floating_b8 = false;
    bool Playing_b8 = false;
    bool Editing_b8 = false;  // always written as 0
    bool Cycling_b8 = false;
    uint8_t PlayKind_Main_u8 = 255;
    uint16_t PlayKind_Sub_u16 = 0;
    bool Sound_b8 = false;
    uint8_t Volume_u8 = 0;
    RCoordinateRect FRect_Bounds_r;
    RCoordinateRect FRect_Split_r;
    int32_t ZOrder_n32 = 0;
    uint8_t DevKind_u8 = 0;
    bool operator==(const RWindowViwerInfo&) const = default;
};

constexpr size_t kWindowViwerInfoSize = 120;
constexpr uint16_t kSubAllViewerInfo = 212;

void writeWindowViwerInfo(common::ByteWriter& w, const RWindowViwerInfo& info);
std::optional<RWindowViwerInfo> readWindowViwerInfo(common::ByteReader& r);

struct ViewerInfoEntry {
    RWindowViwerInfo info;
    std::u16string host;  // the play context's text
    bool operator==(const ViewerInfoEntry&) const = default;
};

struct AllViewerInfo {
    bool autoAlign = false;  // Value_n16 of the head
    std::vector<ViewerInfoEntry> viewers;
};

// With head: 24 bytes (sender 30006, the receiver given, Value_n32 = count),
// then per viewer its record and counted string.
std::vector<uint8_t> allViewerInfoMessage(const AllViewerInfo& all, bool includeHead, uint16_t receiver);
// The active-viewer notice (MainType 2, SubType 501, 36 bytes): the active
// list index at 24 (-1 when none) and its viewer id at 28 (0 when none).
constexpr uint16_t kSubActiveViewer = 501;
constexpr size_t kActiveViewerNoticeSize = 36;
std::vector<uint8_t> activeViewerNotice(int32_t index, uint64_t id, uint16_t receiver);

// Reads a message with head; the count is bounded by what the data can hold.
// nullopt for a wrong head, a short record or string, or trailing bytes.
std::optional<AllViewerInfo> readAllViewerInfoMessage(std::span<const uint8_t> message);

}  // namespace viewers
