#pragma once
// A saved wall scene (a case) and its encoding in the case file: the 56-byte
// head, two texts, the scroll-title IDs and one 160-byte block with three texts
// per viewer. The whole case is preceded by its own length, so a reader can
// step over a damaged case and keep the ones after it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "host/viewers/geometry/coordinate_rect.h"
#include "host/viewers/viewer/play_context.h"
#include "host/viewers/geometry/rect.h"
#include "platform/log.h"

namespace viewers {

constexpr size_t kPreviewCaseHeadSize = 56;
constexpr size_t kCaseViewerBlockSize = 160;
constexpr size_t kPlanDays = 7;
constexpr size_t kPlanTimes = 8;          // the eighth is stored but never used
constexpr uint32_t kSecondsPerDay = 86400;

struct RPreviewCaseInfo_Head {
    uint64_t ID_u64 = 0;
    bool Checked_b8 = false;        // takes part in case cycling
    uint8_t TitleCount_u8 = 0;      // rewritten from TitleIDs_pu8 on encoding
    uint16_t ViewerCount_u16 = 0;   // rewritten from ViewerList_t on encoding
    uint16_t CycleTime_u16 = 0;     // seconds on the wall while cycling
    std::array<bool, kPlanDays> PlanEnabled_ab8{};        // Sunday first
    std::array<uint32_t, kPlanTimes> Plans_au32{};        // second of the day
    bool operator==(const RPreviewCaseInfo_Head&) const = default;
};

// One viewer of a case: its place relative to the background's client area,
// its kind and what it plays.
struct RPreviewCaseViewer {
    uint64_t ParentID_u64 = 0;  // 0 or all ones: top-level
    uint64_t ID_u64 = 0;
    uint64_t TeamID_u64 = 0;    // cycle team; 0 or all ones: none
    bool ManualCreate_b8 = false;
    bool Playing_b8 = false;
    uint8_t State_u8 = 0;
    bool Floating_b8 = false;
    int32_t ZOrder_n32 = 0;
    RCoordinateRect FRect_Split_r;
    RCoordinateRect FRect_Bounds_r;
    TRect Rect_Split_r;
    TRect Rect_Bounds_r;
    RPlayContext PlayContext_r;  // head in the block, the three texts after it
    bool operator==(const RPreviewCaseViewer&) const = default;
};

struct RPreviewCaseInfo {
    RPreviewCaseInfo_Head Head_r;
    std::u16string CaseName_pc16;
    std::u16string BackgroundImageFile_pc16;
    std::vector<uint32_t> TitleIDs_pu8;
    std::vector<RPreviewCaseViewer> ViewerList_t;
    bool Showing_b8 = false;  // on the wall; never stored
    bool operator==(const RPreviewCaseInfo&) const = default;
};

// Bytes of the encoded case without its leading length field.
size_t GetEncodeCaseInfoSize(const RPreviewCaseInfo& info);
// Appends the leading length and the case; returns the bytes written. More than
// 255 titles or 65535 viewers are cut, as the head's counts cannot say more.
size_t EncodeCaseInfo(const RPreviewCaseInfo& info, common::ByteWriter& out);
// One encoded case starting at its length field. nullopt when the length or
// anything inside runs past the data or the case's own length.
std::optional<RPreviewCaseInfo> DecodeCaseInfoData(std::span<const uint8_t> encoded);

// The whole case file: record-file head, then the cases.
std::vector<uint8_t> encodeCaseFile(std::span<const RPreviewCaseInfo> cases);
// The cases a case file holds. A case that does not decode is dropped with a
// warning naming the file; a file cut short keeps the cases before the cut.
std::vector<RPreviewCaseInfo> decodeCaseFile(std::span<const uint8_t> file, const std::string& name,
                                             const platform::Log& log);

}  // namespace viewers
